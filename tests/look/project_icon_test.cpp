/*
 * Checks how a project's icon is chosen, tinted, measured and painted. Project records go through
 * ProjectIcon::content() for the choice between logo, emoji and initial and for the tint, and
 * through draw() for real pixels on a transparent image. Tests of the tinted square leave the name
 * empty, and tests of the picture on it set the background to "Default", so that one part does not
 * hide or colour the other. The widget itself is driven through setProject(), and its state is
 * read back from the "symbol" property and the accessible name.
 */
#include "project_icon.h"

#include "logo_image.h"
#include "look_fixture.h"
#include "project_palette.h"
#include "records.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Sets just the id and the name, so that each test adds the logo, emoji or background it is about.
Project project(const QString &name)
{
    Project p;
    p.id = QUuid::createUuid();
    p.name = name;
    return p;
}

QImage draw(const Project &p, double size, Appearance appearance = Appearance::light)
{
    // The image has whole pixels while the icon gets the exact size: 28 gives 28 × 28, and 28.5
    // would give a 29 × 29 image holding a 28.5 wide icon.
    const int side = qRound(size);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the tests read alpha 0 as "nothing painted
    // here", so it must be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ProjectIcon::paint(&painter, QRectF(0, 0, size, size), p, appearance);
    return image;
}

using Kind = ProjectIcon::Content::Kind;

TEST(ProjectIcon, ContentInOrderOfPreference)
{
    struct Case {
        const char *what;
        Project project;
        Kind kind;
        QString text;
    };
    Project logoAndEmoji = project(QStringLiteral("Garden"));
    logoAndEmoji.logo = pngBytes(QSize(8, 8), Qt::green);
    logoAndEmoji.emoji = QStringLiteral("🌱");
    Project emoji = project(QStringLiteral("Garden"));
    emoji.emoji = QStringLiteral("🌱");
    Project emptyEmoji = project(QStringLiteral("Garden"));
    // Being set is what counts, not having text: this project reports Kind::emoji, while one whose
    // emoji was left alone falls through to the initial.
    emptyEmoji.emoji = QString();

    const QList<Case> cases = {
        {"logo over emoji", logoAndEmoji, Kind::logo, QString()},
        {"emoji", emoji, Kind::emoji, QStringLiteral("🌱")},
        {"empty emoji, not the initial", emptyEmoji, Kind::emoji, QString()},
        {"initial upper-cased", project(QStringLiteral("apple")), Kind::initial, QStringLiteral("A")},
        {"empty name", project(QString()), Kind::initial, QString()},
        {"combining accent stays with its letter", project(QStringLiteral("e\u0301clair")), Kind::initial,
         QStringLiteral("E\u0301")},
        {"a joined emoji is one character", project(QStringLiteral("👩‍💻 Work")), Kind::initial,
         QStringLiteral("👩‍💻")},
        {"flag is one character", project(QStringLiteral("🇫🇷 Trip")), Kind::initial, QStringLiteral("🇫🇷")},
        {"digit", project(QStringLiteral("2024 plans")), Kind::initial, QStringLiteral("2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ProjectIcon::Content content = ProjectIcon::content(c.project);
        EXPECT_EQ(content.kind, c.kind);
        EXPECT_EQ(content.text, c.text);
    }
    EXPECT_EQ(ProjectIcon::content(logoAndEmoji).logo, *logoAndEmoji.logo);
}

TEST(ProjectIcon, TintFromTheBackground)
{
    struct Case {
        const char *what;
        std::optional<QString> background;
        DynamicColor tint;
    };
    // A missing background and an unknown one differ: nullopt gives the accent, while "Turquoise"
    // gives the clear colour, just as "Default" does.
    const QList<Case> cases = {
        {"none: the accent", std::nullopt, Color::kelvorBlue()},
        {"Peach", QStringLiteral("Peach"), ProjectPalette::color(QStringLiteral("Peach"))},
        {"Default: no tint", QStringLiteral("Default"), Color::clear()},
        {"not in the table: no tint", QStringLiteral("Turquoise"), Color::clear()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Project p = project(QStringLiteral("x"));
        p.background = c.background;
        EXPECT_EQ(ProjectIcon::content(p).tint, c.tint);
    }
}

TEST(ProjectIcon, SizesAt28)
{
    const ProjectIcon::Metrics m = ProjectIcon::metrics(28);
    // At a side of 28 the three sizes are 0.29, 0.57 and 0.46 of it: 28 × 0.29 = 8.12, 28 × 0.57 =
    // 15.96 and 28 × 0.46 = 12.88.
    EXPECT_NEAR(m.cornerRadius, 8.12, 1e-9);
    EXPECT_NEAR(m.emojiSize, 15.96, 1e-9);
    EXPECT_NEAR(m.initialSize, 12.88, 1e-9);

    ProjectIcon icon(project(QStringLiteral("apple")), 28);
    EXPECT_EQ(icon.size(), QSize(28, 28));
    EXPECT_EQ(icon.sizeHint(), QSize(28, 28));
}

TEST(ProjectIcon, SquareTintedAtSixteenPercent)
{
    // An empty name: only the square shows.
    const QImage accent = draw(project(QString()), 28);
    QColor blue = Color::kelvorBlue(Appearance::light);
    blue.setAlphaF(0.16f);
    // An alpha of 0.16 is stored as 41 of 255, which leaves premultiplied channels just 42 levels,
    // so a colour read back can be off by about 3.
    EXPECT_TRUE(colorNear(accent.pixelColor(14, 14), blue, 3));
    // With a radius of 8.12 the arc's centre is at (8.12, 8.12), about 10 from the nearest point
    // of this pixel, so not even a soft edge reaches it.
    EXPECT_EQ(qAlpha(accent.pixel(0, 0)), 0); // rounded corner

    Project peach = project(QString());
    peach.background = QStringLiteral("Peach");
    QColor expected = ProjectPalette::color(QStringLiteral("Peach")).light();
    expected.setAlphaF(0.16f);
    EXPECT_TRUE(colorNear(draw(peach, 28).pixelColor(14, 14), expected, 3));

    Project plain = project(QString());
    plain.background = QStringLiteral("Default");
    const QImage none = draw(plain, 28);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x)
            ASSERT_EQ(qAlpha(none.pixel(x, y)), 0);
}

bool hasRedPixels(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Grey or black text has equal channels and cannot be above 150 in red and below 90 in
            // green at once, so a glyph from a plain font does not count.
            if (c.alpha() > 200 && c.red() > 150 && c.green() < 90 && c.blue() < 110)
                return true;
        }
    return false;
}

TEST(ProjectIcon, EmojiDrawInColour)
{
    // A heart the text font also has: it must still come from the colour emoji font.
    Project heart = project(QStringLiteral("Love"));
    heart.emoji = QStringLiteral("❤️");
    // Without a tinted square behind it, red can come from the glyph alone.
    heart.background = QStringLiteral("Default");
    EXPECT_TRUE(hasRedPixels(draw(heart, 56)));
}

TEST(ProjectIcon, LogoDrawnInsideItsPadding)
{
    Project p = project(QStringLiteral("Garden"));
    p.logo = pngBytes(QSize(16, 16), QColor(0, 200, 0));
    p.emoji = QStringLiteral("🌱");
    p.background = QStringLiteral("Default");
    const QImage image = draw(p, 28);
    EXPECT_TRUE(colorNear(image.pixelColor(14, 14), QColor(0, 200, 0)));
    // Column 2 is the first the logo covers and column 1 the last of the padding, which stays at
    // alpha 0 because "Default" paints no square.
    EXPECT_TRUE(colorNear(image.pixelColor(2, 14), QColor(0, 200, 0)));
    EXPECT_EQ(qAlpha(image.pixel(1, 14)), 0); // 2 points of padding
}

TEST(ProjectIcon, WidgetShowsFolderForALogoThatIsNoImage)
{
    Project p = project(QStringLiteral("Broken"));
    p.logo = QByteArray("not an image at all");
    ProjectIcon icon(p, 28);
    // The widget falls back to a folder when the bytes do not decode, but content() goes by the
    // record and still answers logo.
    EXPECT_EQ(icon.property("symbol").toString(), QStringLiteral("folder"));
    EXPECT_EQ(icon.content().kind, Kind::logo);

    p.logo = pngBytes(QSize(8, 8), Qt::red);
    icon.setProject(p);
    // A logo that can be read has to take the earlier "symbol" away again, or the widget would go
    // on reporting a folder it no longer shows.
    EXPECT_FALSE(icon.property("symbol").isValid());
    EXPECT_EQ(icon.accessibleName(), QString());

    p.logo.reset();
    icon.setProject(p);
    EXPECT_EQ(icon.accessibleName(), QStringLiteral("B"));
}

} // namespace
