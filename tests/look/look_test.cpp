/*
 * Checks the shared look helpers: the appearance read from a palette, colours, fonts, the rounded
 * shape, and user text in tips and views. The appearance tests change the application palette and
 * follow the effect through the change signal and through a label's own palette. That palette is
 * global, so they run on a fixture that sets light appearance before and after. The two text
 * helpers are checked together at the end, where a tool tip must stop at the same length as the
 * shown part.
 */
#include "look.h"

#include "look_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Inherits the reset to light, so a test that ends in dark, such as
// ForegroundFollowsTheAppearance, does not affect the next one.
class LookAppearance : public LookTest {};

TEST_F(LookAppearance, DarkBelowLightness128)
{
    QPalette p;
    // With hue and saturation 0 this is a grey of exactly the given lightness, so 127 is the last
    // dark value and 128 the first light one.
    p.setColor(QPalette::Window, QColor::fromHsl(0, 0, 127));
    EXPECT_EQ(Look::appearance(p), Appearance::dark);
    p.setColor(QPalette::Window, QColor::fromHsl(0, 0, 128));
    EXPECT_EQ(Look::appearance(p), Appearance::light);
    EXPECT_EQ(Look::appearance(Look::palette(Appearance::dark)), Appearance::dark);
    EXPECT_EQ(Look::appearance(Look::palette(Appearance::light)), Appearance::light);
}

TEST_F(LookAppearance, ReReadOnPaletteChange)
{
    Look &look = Look::instance();
    // The spy is made after the fixture's own switch to light, so it counts the changes of this
    // test alone.
    QSignalSpy spy(&look, &Look::appearanceChanged);
    QWidget widget;
    EXPECT_EQ(Look::appearance(), Appearance::light);

    useAppearance(Appearance::dark);
    EXPECT_EQ(Look::appearance(), Appearance::dark);
    EXPECT_EQ(Look::appearance(&widget), Appearance::dark);
    // Has to stop the test on failure, because the next line reads the first argument of the first
    // emission.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<Appearance>(), Appearance::dark);

    // Another dark palette: no change of appearance.
    QPalette other = Look::palette(Appearance::dark);
    // A lightness of 20 is still below 128, so the palette differs but the appearance does not.
    other.setColor(QPalette::Window, QColor(20, 20, 20));
    QApplication::setPalette(other);
    // Runs events the palette change may have posted, so that a late signal would still be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);

    useAppearance(Appearance::light);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(Look::appearance(&widget), Appearance::light);
}

TEST_F(LookAppearance, ForegroundFollowsTheAppearance)
{
    QLabel label(QStringLiteral("message"));
    // The colour handed over carries both shades, which lets the label take the dark one later
    // without a second call.
    Look::setForeground(&label, Color::system(SystemColor::secondaryLabel));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), Color::system(SystemColor::secondaryLabel, Appearance::light));
    useAppearance(Appearance::dark);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), Color::system(SystemColor::secondaryLabel, Appearance::dark));
    // Installing again replaces the colour.
    Look::setForeground(&label, Color::kelvorBlue());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), Color::kelvorBlue(Appearance::dark));
}

TEST(SystemColors, EveryColourHasBothShades)
{
    const auto &names = Color::systemNames();
    // Takes gray as the last enumerator: counting from 0, its value plus one is the number of
    // colours, and each must be listed. A colour added after gray needs this line changed.
    EXPECT_EQ(names.size(), int(SystemColor::gray) + 1);
    for (const auto &[color, name] : names) {
        SCOPED_TRACE(name.toStdString());
        const DynamicColor &c = Color::system(color);
        EXPECT_TRUE(c.light().isValid());
        EXPECT_TRUE(c.dark().isValid());
        // A translucent shade passes; one that could not be seen at all does not.
        EXPECT_GT(c.light().alpha(), 0);
        EXPECT_GT(c.dark().alpha(), 0);
    }
    // Labels read on their own backgrounds.
    EXPECT_LT(Color::system(SystemColor::label, Appearance::light).lightness(), 60);
    EXPECT_GT(Color::system(SystemColor::label, Appearance::dark).lightness(), 200);
    EXPECT_EQ(Color::system(SystemColor::textBackground, Appearance::light), QColor(Qt::white));
    EXPECT_LT(Color::system(SystemColor::textBackground, Appearance::dark).lightness(), 60);
}

TEST(LookFonts, PixelSizes)
{
    EXPECT_EQ(Look::font(15).pixelSize(), 15);
    // Fractions go to the nearest whole pixel: 15.96 becomes 16 and 12.88 becomes 13.
    EXPECT_EQ(Look::font(15.96).pixelSize(), 16);
    EXPECT_EQ(Look::font(12.88, QFont::DemiBold).pixelSize(), 13);
    EXPECT_EQ(Look::font(12.88, QFont::DemiBold).weight(), QFont::DemiBold);
    // QFont accepts no pixel size of 0, so the smallest result is 1.
    EXPECT_EQ(Look::font(0).pixelSize(), 1);
    const QFont emoji = Look::emojiFont(16);
    ASSERT_FALSE(emoji.families().isEmpty());
    EXPECT_EQ(emoji.families().first(), QStringLiteral("Noto Color Emoji"));
    EXPECT_EQ(emoji.pixelSize(), 16);
}

TEST(LookShapes, ContinuousRoundedRect)
{
    const QRectF rect(0, 0, 28, 28);
    const QPainterPath path = Look::continuousRoundedRect(rect, 8.12);
    // The hundredth of a pixel allows for rounding in the curve's coordinates.
    EXPECT_TRUE(rect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(path.boundingRect()));
    EXPECT_NEAR(path.boundingRect().width(), 28, 0.01);
    EXPECT_TRUE(path.contains(QPointF(14, 14)));
    EXPECT_TRUE(path.contains(QPointF(14, 0.5)));   // edge middles are straight
    // For a circular corner of radius 8.12, (1, 1) would be about 10.07 from the centre at (8.12,
    // 8.12), so clearly outside.
    EXPECT_FALSE(path.contains(QPointF(1, 1)));     // corners are cut
    EXPECT_FALSE(path.contains(QPointF(27, 27)));
    // A radius too large for the rectangle is reduced to fit.
    const QPainterPath small = Look::continuousRoundedRect(QRectF(0, 0, 10, 10), 50);
    EXPECT_TRUE(small.contains(QPointF(5, 5)));
    EXPECT_NEAR(small.boundingRect().width(), 10, 0.01);
    EXPECT_TRUE(Look::continuousRoundedRect(QRectF(), 4).isEmpty());
}

} // namespace

// A tool tip built from a user's text shows that text literally: what Qt would take for markup
// is escaped and marked rich, so the rendered document holds the text and nothing else.
TEST(LookToolTip, ShowsUserTextLiterally)
{
    // Covers tags, entities without a tag, a plain word, and a bare ampersand next to a tag. The
    // text &amp; must come back as those five characters, not as one.
    const QStringList texts = {QStringLiteral("<img src=\"/dev/zero\">zero"), QStringLiteral("<b>x</b>"),
                               QStringLiteral("<a href=\"x\">y</a>"), QStringLiteral("&amp;"),
                               QStringLiteral("a &lt; b"), QStringLiteral("Garden"), QStringLiteral("R&D <i>")};
    for (const QString &text : texts) {
        const QString tip = Look::plainToolTip(text);
        QTextDocument document;
        // Makes the same choice as Qt does for a tool tip with automatic format, so the document
        // holds what a user would read.
        if (Qt::mightBeRichText(tip))
            document.setHtml(tip);
        else
            document.setPlainText(tip);
        EXPECT_EQ(document.toPlainText(), text) << text.toStdString();
        EXPECT_FALSE(tip.contains(QStringLiteral("<img"))) << text.toStdString();
    }
    EXPECT_EQ(Look::plainToolTip(QStringLiteral("Garden")), QStringLiteral("Garden"));

    QLabel label;
    Look::setHelp(&label, QStringLiteral("<b>x</b>"));
    // The tip is escaped because Qt may read it as markup; the accessible name keeps the text as
    // typed.
    EXPECT_TRUE(label.toolTip().contains(QStringLiteral("&lt;b&gt;")));
    EXPECT_EQ(label.accessibleName(), QStringLiteral("<b>x</b>"));
}

// Views lay out at most the first few thousand characters of a text, never half a surrogate pair.
TEST(LookShownPart, KeepsTheFirstCharactersWhole)
{
    EXPECT_EQ(Look::shownPart(QStringLiteral("Garden")), QStringLiteral("Garden"));
    // Exactly at the limit nothing is cut.
    const QString fits(Look::shownCharacters, QLatin1Char('a'));
    EXPECT_EQ(Look::shownPart(fits), fits);
    // Five characters repeated 200000 times make a million.
    const QString huge = QStringLiteral("word ").repeated(200000);
    EXPECT_EQ(Look::shownPart(huge), huge.left(Look::shownCharacters));
    // An emoji (two UTF-16 units) straddling the cut is left out whole.
    const QString straddle = QString(Look::shownCharacters - 1, QLatin1Char('a')) + QStringLiteral("\U0001F331tail");
    const QString cut = Look::shownPart(straddle);
    EXPECT_EQ(cut.size(), Look::shownCharacters - 1);
    EXPECT_FALSE(cut.back().isHighSurrogate());
    // A tool tip of a huge text holds only its shown part.
    EXPECT_EQ(Look::plainToolTip(huge).size(), Look::shownCharacters);
}
