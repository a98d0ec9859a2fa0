/*
 * Checks the drawings behind symbol names, mostly by counting or sampling pixels of rendered
 * images. The list of used names is compared with the table in Symbols in both directions, so
 * neither can grow alone. Without an icon theme the built-in drawings are tested; ThemeScope
 * switches a theme on for the tests where a themed icon may take the place of a drawing. The
 * remaining tests cover placement in a rectangle and the name carried by views and icons.
 */
#include "symbols.h"

#include "look_fixture.h"

#include <QDir>
#include <QIcon>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The names the list editor, rows, header, ideas board, icons, logos, project form and away card show.
const QStringList used = {
    "checklist", "ellipsis.circle", "plus", "pencil", "note.text", "calendar", "trash", "plus.circle.fill",
    "return", "xmark.circle.fill", "checkmark.circle.fill", "circle", "arrow.right.circle.fill", "ellipsis",
    "note.text.badge.plus", "sun.max.fill", "arrow.right.doc.on.clipboard", "folder",
    // main window
    "timer", "plus.circle", "trash.fill", "archivebox", "archivebox.fill", "gearshape", "lightbulb.fill",
    "chevron.right", "chevron.left", "sidebar.left", "list.bullet.rectangle", "rectangle.split.3x1",
    "rectangle.center.inset.filled", "square.and.pencil", "chart.bar", "chart.bar.fill",
    "checkmark", "nosign",
    // away card
    "cup.and.saucer.fill",
    // Recently Deleted, statistics panel and session log
    "lightbulb", "clock", "clock.arrow.circlepath",
    // window pinning
    "pin", "pin.fill",
    // Today page
    "play.fill", "pause.fill", "stop.fill", "cup.and.saucer", "minus",
    // tray panel
    "play.circle.fill", "pause.circle.fill", "arrow.up.arrow.down",
    // settings window
    "paintpalette", "menubar.rectangle", "bell.slash", "arrow.clockwise", "arrow.up.right",
};

// Counts pixels that are more than half covered, so faint antialiased edges do not make an empty
// drawing look filled.
int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

// Uses the given icon theme for one test, then none again.
class ThemeScope {
public:
    explicit ThemeScope(const QString &theme)
        : m_paths(QIcon::themeSearchPaths())
        , m_theme(QIcon::themeName())
    {
        // The member initialisers have already saved the old settings, so they can be overwritten
        // here. The system directory is added to the search paths, not put in their place.
        QIcon::setThemeSearchPaths(m_paths + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(theme);
    }
    // Runs on an early return from a failed ASSERT too, so the theme cannot leak into tests that
    // expect none.
    ~ThemeScope()
    {
        QIcon::setThemeName(m_theme);
        QIcon::setThemeSearchPaths(m_paths);
    }

private:
    QStringList m_paths;
    QString m_theme;
};

TEST(Symbols, EveryUsedNameHasADrawing)
{
    // With a theme active, an image could come from the theme and hide a missing drawing.
    ASSERT_TRUE(QIcon::themeName().isEmpty()); // our own drawings under test
    for (const QString &name : used) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(Symbols::contains(name));
        EXPECT_TRUE(Symbols::names().contains(name));
        EXPECT_FALSE(Symbols::fromTheme(name));
        const QImage image = Symbols::image(name, QSize(48, 48), Qt::black);
        // A low bar on purpose, 30 of 2304 pixels, since some symbols are no more than a thin
        // stroke.
        EXPECT_GT(opaquePixels(image), 30);
    }
    // The loop shows that each used name is in the table. Equal sizes then show that the table
    // holds nothing else, provided that no name is listed twice above.
    EXPECT_EQ(Symbols::names().size(), used.size());
}

TEST(Symbols, UnknownNameDrawsNothing)
{
    // Begins with the known name "play.fill", so a match on a mere prefix would be noticed.
    EXPECT_FALSE(Symbols::contains(QStringLiteral("play.fill.nope")));
    EXPECT_EQ(opaquePixels(Symbols::image(QStringLiteral("play.fill.nope"), QSize(24, 24), Qt::black)), 0);
}

TEST(Symbols, DrawnInTheGivenColourWithKnockouts)
{
    const QColor orange(250, 145, 10);
    const QImage check = Symbols::image(QStringLiteral("checkmark.circle.fill"), QSize(48, 48), orange);
    // The disc is filled, the tick through it is cut out.
    EXPECT_TRUE(colorNear(check.pixelColor(24, 8), orange));
    // About 7.6 px from the centre, while the disc is filled at least 16 px out at (24, 8), so the
    // transparency comes from the tick.
    EXPECT_EQ(qAlpha(check.pixel(21, 31)), 0);
    // Every drawn pixel has the colour (premultiplied edges aside).
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            if (qAlpha(check.pixel(x, y)) == 255) {
                ASSERT_TRUE(colorNear(check.pixelColor(x, y), orange)) << x << "," << y;
            }
        }
    }
    // The ring is open in the middle.
    const QImage ring = Symbols::image(QStringLiteral("circle"), QSize(48, 48), orange);
    EXPECT_EQ(qAlpha(ring.pixel(24, 24)), 0);
    EXPECT_GT(qAlpha(ring.pixel(24, 5)), 128);
}

TEST(Symbols, PaintFitsTheSquareInTheRect)
{
    QImage image(60, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The square is 30 wide and centred, so it covers x from 15 to 45: 30 is its middle and 5 lies
    // outside.
    Symbols::paint(&p, QRectF(0, 0, 60, 30), QStringLiteral("ellipsis"), Qt::black);
    p.end();
    EXPECT_GT(qAlpha(image.pixel(30, 15)), 128); // the middle dot
    EXPECT_EQ(qAlpha(image.pixel(5, 15)), 0);    // nothing outside the centred 30 × 30 square
}

TEST(Symbols, ViewsAndIconsCarryTheName)
{
    SymbolView view(QStringLiteral("trash"), 16);
    EXPECT_EQ(view.property("symbol").toString(), QStringLiteral("trash"));
    // The view asks for 20 pixels for a symbol of 16, so the hint is larger than the size passed
    // in.
    EXPECT_EQ(view.sizeHint(), QSize(20, 20));
    view.setName(QStringLiteral("pencil"));
    EXPECT_EQ(view.property("symbol").toString(), QStringLiteral("pencil"));

    const QIcon icon = Symbols::icon(QStringLiteral("plus"), Color::kelvorBlue());
    EXPECT_EQ(icon.name(), QStringLiteral("plus"));
    const QImage pixels = icon.pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(pixels.size(), QSize(32, 32));
    // The two strokes of the plus cross at the centre, so this pixel is fully covered. The icon
    // was given a colour for both appearances and resolves it to the light one here.
    EXPECT_TRUE(colorNear(pixels.pixelColor(16, 16), Color::kelvorBlue(Appearance::light)));
}

TEST(Symbols, ThemedSymbolicIconsWhereTheThemeHasThem)
{
    // The theme belongs to the system and may not be installed, so the test is skipped instead of
    // failing.
    if (!QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
        GTEST_SKIP() << "no Adwaita icon theme";
    ThemeScope theme(QStringLiteral("Adwaita"));
    EXPECT_TRUE(Symbols::fromTheme(QStringLiteral("trash")));
    EXPECT_TRUE(Symbols::fromTheme(QStringLiteral("folder")));
    EXPECT_FALSE(Symbols::fromTheme(QStringLiteral("checkmark.circle.fill"))); // ours: it must be exact
    const QColor red(220, 30, 30);
    // A symbolic theme icon serves as a shape alone: it must come out in the requested red, as the
    // built-in drawings do.
    const QImage trash = Symbols::image(QStringLiteral("trash"), QSize(32, 32), red);
    EXPECT_GT(opaquePixels(trash), 30);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (qAlpha(trash.pixel(x, y)) == 255) {
                ASSERT_TRUE(colorNear(trash.pixelColor(x, y), red)) << x << "," << y;
            }
        }
    }
}

TEST(Symbols, NoThemeMatchThroughNameFallback)
{
    if (!QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
        GTEST_SKIP() << "no Adwaita icon theme";
    // Icon theme look-up may shorten a name at its dashes until something matches, so "a-b" can
    // end up as "a". With the theme on, each name must still give a visible picture.
    ThemeScope theme(QStringLiteral("Adwaita"));
    // Every mapped name is either supplied exactly or drawn by us.
    for (const QString &name : used) {
        const QImage image = Symbols::image(name, QSize(24, 24), Qt::black);
        // EXPECT instead of ASSERT, so one run reports each name that comes out blank.
        EXPECT_GT(opaquePixels(image), 10) << name.toStdString();
    }
}

} // namespace
