/*
 * Pins down the selection tints: their names and order, which colours they share with the project
 * palette, and what a lookup returns for a name that is not among them.
 */
#include "highlight_tint.h"

#include "project_palette.h"

#include <gtest/gtest.h>

namespace {

TEST(HighlightTint, ChoicesInOrder)
{
    QStringList names;
    for (const NamedColor &entry : HighlightTint::choices())
        names.append(entry.name);
    EXPECT_EQ(names, (QStringList{"Blue", "Violet", "Mint", "Green", "Yellow", "Peach", "Pink", "Slate"}));

    const Palette &choices = HighlightTint::choices();
    EXPECT_EQ(choices[0].color, Color::kelvorBlue()); // the accent, not the project blue
    EXPECT_EQ(choices[1].color, DynamicColor(Color::rgb(0.45, 0.35, 0.9)));
    // Starts at 2 because the first two tints have colours of their own, checked above; the rest
    // must match the project palette by name.
    for (qsizetype i = 2; i < choices.size(); ++i)
        EXPECT_EQ(choices[i].color, ProjectPalette::color(choices[i].name)) << choices[i].name.toStdString();
}

TEST(HighlightTint, UnknownNamesGiveTheAccent)
{
    // An unknown name, even an empty one, yields a usable colour and not an invalid one.
    for (const char *name : {"Lavender", "Default", "", "blue", "BLUE", "Nope"})
        EXPECT_EQ(HighlightTint::color(QString::fromLatin1(name)), Color::kelvorBlue()) << name;
    EXPECT_EQ(HighlightTint::color(QStringLiteral("Mint")), ProjectPalette::color(QStringLiteral("Mint")));
    EXPECT_EQ(HighlightTint::color(QStringLiteral("Violet")), DynamicColor(Color::rgb(0.45, 0.35, 0.9)));
}

} // namespace
