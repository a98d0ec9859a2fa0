#include "menu_label.h"

#include "screenshots.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The alpha at a point given in the ghost's own coordinates (y up).
int alphaAt(const QImage &image, double x, double yUp)
{
    const double r = image.devicePixelRatio();
    return qAlpha(image.pixel(int(x * r), int((MenuLabel::height - yUp) * r)));
}

// The first column holding a drawn pixel.
int firstInkColumn(const QImage &image)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0)
                return x;
    return -1;
}

int textWidth(const QString &title)
{
    return int(std::ceil(QFontMetricsF(MenuLabel::titleFont()).horizontalAdvance(title)));
}

} // namespace

TEST(MenuLabel, WidthsFollowTheTitleAndGhost)
{
    const QString title = QStringLiteral("2 of 5 done  \u00B7  0:12:05");
    const QImage ghostOnly = MenuLabel::image(QString(), false, GhostMood::calm);
    EXPECT_EQ(ghostOnly.size(), QSize(16, 18));
    EXPECT_GT(alphaAt(ghostOnly, 8, 15), 200); // the ghost is drawn all the same

    const QImage plain = MenuLabel::image(title, false, GhostMood::calm);
    EXPECT_EQ(plain.size(), QSize(textWidth(title), 18));
    EXPECT_LE(firstInkColumn(plain), 1); // the text starts at x 0

    const QImage withGhost = MenuLabel::image(title, true, GhostMood::calm);
    EXPECT_EQ(withGhost.size(), QSize(21 + textWidth(title), 18));
    EXPECT_EQ(MenuLabel::size(title, true), QSizeF(21 + textWidth(title), 18));
    // Nothing in the 5-point gap between ghost and text.
    for (int y = 0; y < 18; ++y)
        EXPECT_EQ(qAlpha(withGhost.pixel(17, y)), 0) << y;

    const QImage sharp = MenuLabel::image(title, true, GhostMood::calm, 2);
    EXPECT_EQ(sharp.size(), QSize(2 * (21 + textWidth(title)), 36));
    EXPECT_EQ(sharp.devicePixelRatio(), 2);
}

TEST(MenuLabel, TemplateImageIsBlackWithTheTitleAsDescription)
{
    const QString title = QStringLiteral("Paused 1:02:05");
    const QImage image = MenuLabel::image(title, true, GhostMood::happy);
    EXPECT_EQ(image.text(QStringLiteral("Description")), title);
    EXPECT_EQ(MenuLabel::image(QString(), true, GhostMood::happy).text(QStringLiteral("Description")), QString());
    int inked = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            ++inked;
            EXPECT_EQ(qRed(p) | qGreen(p) | qBlue(p), 0) << x << "," << y;
        }
    }
    EXPECT_GT(inked, 100);
}

TEST(MenuLabel, FacesAreCutOutOfTheSameBody)
{
    // At four pixels a point, so probes a few tenths apart fall in different pixels.
    const QImage happy = MenuLabel::image(QString(), true, GhostMood::happy, 4);
    const QImage calm = MenuLabel::image(QString(), true, GhostMood::calm, 4);
    const QImage sad = MenuLabel::image(QString(), true, GhostMood::sad, 4);
    struct Probe {
        const QImage *image;
        double x, y;
        bool hole;
    };
    const Probe probes[] = {
        // Body above the eyes and near the hem, in every mood.
        {&happy, 8, 16, false}, {&calm, 8, 16, false}, {&sad, 8, 16, false},
        {&happy, 2, 4, false},  {&calm, 2, 4, false},  {&sad, 2, 4, false},
        // Happy: the smile is a filled half-moon, the eyes are arcs.
        {&happy, 8, 6.5, true}, {&happy, 4.5, 11.6, true}, {&happy, 4.5, 9.2, false},
        // Calm: oval eyes from 9 to 13; sad: the same eyes 0.4 lower.
        {&calm, 4.6, 12.8, true}, {&sad, 4.6, 12.8, false},
        {&calm, 11.5, 11, true},  {&sad, 11.5, 11, true},
        // The calm smile sags to 5.5, the sad frown bulges to 6.3.
        {&calm, 8, 5.0, true},  {&sad, 8, 5.0, false},
        {&sad, 8, 6.2, true},
    };
    for (const Probe &p : probes) {
        const int a = alphaAt(*p.image, p.x, p.y);
        if (p.hole)
            EXPECT_LT(a, 90) << p.x << "," << p.y;
        else
            EXPECT_GT(a, 200) << p.x << "," << p.y;
    }
}

TEST(MenuLabel, TrayGhostScalesToEachSize)
{
    for (const int pixels : {16, 22, 32, 64}) {
        const QImage image = MenuLabel::ghost(GhostMood::calm, pixels, MenuLabel::trayBody(), MenuLabel::trayFace());
        ASSERT_EQ(image.size(), QSize(pixels, pixels));
        // The crown touches the top, the body is the tint and the eye is the face colour.
        const double s = pixels / 18.0;
        const int cx = pixels / 2;
        EXPECT_EQ(QColor(image.pixel(cx, int(3 * s))).rgb(), MenuLabel::trayBody().rgb()) << pixels;
        const QColor eye = image.pixelColor(int((pixels - 16 * s) / 2 + 4.5 * s), int((18 - 11) * s));
        EXPECT_GT(eye.lightness(), 220) << pixels;
        // Clear at the corners.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
    EXPECT_FALSE(MenuLabel::trayIcon(GhostMood::sad).isNull());
}

namespace {

// Panel-like strips: the tray ghost at several sizes in each mood, and the
// template label tinted as a panel would.
class MoodStrip final : public QWidget {
public:
    MoodStrip() { resize(420, 3 * 56); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        const QColor ink = palette().color(QPalette::WindowText);
        const GhostMood moods[] = {GhostMood::happy, GhostMood::calm, GhostMood::sad};
        const char *titles[] = {"3 of 5 done  \u00B7  1:02:05", "3/10", "20%  \u00B7  Break 0:05:00"};
        int y = 8;
        for (int i = 0; i < 3; ++i) {
            int x = 8;
            for (const int pixels : {16, 22, 32, 48}) {
                painter.drawImage(x, y + (48 - pixels) / 2,
                                  MenuLabel::ghost(moods[i], pixels, MenuLabel::trayBody(), MenuLabel::trayFace()));
                x += pixels + 8;
            }
            QImage label = MenuLabel::image(QString::fromUtf8(titles[i]), true, moods[i]);
            QPainter tint(&label);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(label.rect(), ink);
            tint.end();
            painter.drawImage(x + 8, y + 15, label);
            y += 56;
        }
    }
};

} // namespace

TEST(MenuLabel, MoodScreenshots)
{
    MoodStrip strip;
    saveScreenshots(&strip, QStringLiteral("tray"), QStringLiteral("moods"));
    saveScreenshots(&strip, QStringLiteral("tray"), QStringLiteral("moods"), 2);
}
