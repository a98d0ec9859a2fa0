/*
 * Pins down the colours a project can choose and the two shades of the accent. The palette is
 * checked as an ordered list and through look-up by name, where a name without an exact match
 * gives the clear colour. The accent is checked by value and then through Look::resolve(), which
 * picks the shade for the appearance a widget is drawn in.
 */
#include "project_palette.h"

#include "look.h"
#include "look_fixture.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ProjectPalette, ChoicesInOrder)
{
    struct Entry {
        const char *name;
        double r, g, b;
    };
    const QList<Entry> expected = {
        {"Blue", 0.32, 0.62, 0.95},  {"Mint", 0.18, 0.72, 0.65},  {"Green", 0.45, 0.68, 0.38},
        {"Yellow", 0.95, 0.72, 0.26}, {"Peach", 1.0, 0.54, 0.34}, {"Pink", 0.93, 0.44, 0.61},
        {"Lavender", 0.61, 0.47, 0.92}, {"Slate", 0.44, 0.51, 0.62},
    };
    const Palette &choices = ProjectPalette::choices();
    ASSERT_EQ(choices.size(), 9);
    EXPECT_EQ(choices[0].name, QStringLiteral("Default"));
    EXPECT_TRUE(choices[0].color.isClear());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // Entry 0 is "Default", so the colours sit one place later: expected[0], "Blue", is
        // compared with choices[1].
        const NamedColor &entry = choices[i + 1];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(entry.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(entry.color.light(), entry.color.dark());
        // QColor keeps 16 bits per channel, which holds 0.32 well within 1e-4. Rounded to 8 bits
        // it would be 82/255, about 0.3216, and fail.
        EXPECT_NEAR(entry.color.light().redF(), expected[i].r, 1e-4);
        EXPECT_NEAR(entry.color.light().greenF(), expected[i].g, 1e-4);
        EXPECT_NEAR(entry.color.light().blueF(), expected[i].b, 1e-4);
        EXPECT_EQ(entry.color.light().alpha(), 255);
    }
}

TEST(ProjectPalette, ColourLookUp)
{
    EXPECT_TRUE(ProjectPalette::color(std::nullopt).isClear());
    EXPECT_TRUE(ProjectPalette::color(QStringLiteral("Default")).isClear());
    // Look-up is case-sensitive: "slate" finds nothing, "Slate" does.
    EXPECT_TRUE(ProjectPalette::color(QStringLiteral("slate")).isClear());
    EXPECT_TRUE(ProjectPalette::color(QStringLiteral("Violet")).isClear());
    EXPECT_TRUE(ProjectPalette::color(QString()).isClear());
    EXPECT_EQ(ProjectPalette::color(QStringLiteral("Slate")), DynamicColor(Color::rgb(0.44, 0.51, 0.62)));
}

TEST(KelvorBlue, OneShadePerAppearance)
{
    EXPECT_EQ(Color::kelvorBlue(Appearance::light), Color::rgb(0.16, 0.38, 0.81));
    EXPECT_EQ(Color::kelvorBlue(Appearance::dark), Color::rgb(0.43, 0.69, 1.0));
    EXPECT_EQ(&Color::kelvorBlue(), &Color::kelvorBlue()); // made once
}

class KelvorBlueInWidgets : public LookTest {};

TEST_F(KelvorBlueInWidgets, ResolvesForTheAppearanceDrawnIn)
{
    QWidget widget;
    EXPECT_EQ(Look::resolve(Color::kelvorBlue(), &widget), Color::kelvorBlue(Appearance::light));
    useAppearance(Appearance::dark);
    // The same widget and the same colour now give the other shade, so the choice is made at the
    // time of the call.
    EXPECT_EQ(Look::resolve(Color::kelvorBlue(), &widget), Color::kelvorBlue(Appearance::dark));
}

} // namespace
