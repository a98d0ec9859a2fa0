/*
 * Pins the three task colour tables entry by entry: name, position and colour. Each test writes
 * its expected table as a list of Entry values and hands it to expectTable, which picks the
 * comparison by which field of the entry is filled. Further tests check the periwinkle colour at
 * finer than 8-bit precision, and the opacity and shades of the entries. A name may occur in more
 * than one table, such as Pink, Blue and Periwinkle, so a colour is looked up within a given
 * palette.
 */
#include "task_palette.h"

#include "look_fixture.h"

#include <gtest/gtest.h>

namespace {

// One expected row. Fill rgb for a fixed colour or system for a system colour; with neither, the
// row is expected to be clear, as for None.
struct Entry {
    const char *name;
    std::optional<QColor> rgb; // explicit colour
    std::optional<SystemColor> system;
    bool clear = false;
};

// Leaves alpha at its default of 255, so the explicit colours in the tables are opaque.
QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// Compares by index, so moving an entry fails just as a wrong colour does. It returns void because
// the ASSERT macros need that.
void expectTable(const Palette &palette, const QList<Entry> &expected)
{
    // Must be an ASSERT: the loop indexes the palette by the expected length, and a shorter
    // palette would be read past its end. It leaves only this function, which is enough as the
    // callers do nothing afterwards.
    ASSERT_EQ(palette.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Entry &e = expected[i];
        // Adds the entry's name to a failure message, which would otherwise point at the same line
        // for every row.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(palette[i].name, QString::fromLatin1(e.name));
        if (e.rgb) {
            // A fixed colour does not react to the appearance, so both shades must be equal;
            // checking the light one against the table then covers the dark one too.
            EXPECT_EQ(palette[i].color.light(), palette[i].color.dark());
            EXPECT_TRUE(colorNear(palette[i].color.light(), *e.rgb, 0));
        } else if (e.system) {
            // Compares the whole colour with the system one, so an entry that merely copied the
            // light shade's numbers would fail.
            EXPECT_EQ(palette[i].color, Color::system(*e.system));
        } else {
            EXPECT_TRUE(palette[i].color.isClear());
        }
    }
}

TEST(TaskPalette, CompletedTableInOrder)
{
    // A new colour needs its row at the same position here as in the palette. None comes last in
    // all three tables.
    expectTable(TaskPalette::completed(), {
                                              {"Forest", rgb(23, 112, 73), {}},
                                              {"Jade", rgb(0, 153, 116), {}},
                                              {"Emerald", rgb(19, 191, 118), {}},
                                              {"Green", {}, SystemColor::green},
                                              {"Mint", {}, SystemColor::mint},
                                              {"Sage", rgb(136, 171, 114), {}},
                                              {"Lime", rgb(167, 210, 66), {}},
                                              {"Periwinkle", rgb(120, 143, 224), {}},
                                              {"Lavender", rgb(163, 128, 245), {}},
                                              {"Yellow", {}, SystemColor::yellow},
                                              {"Blue", {}, SystemColor::blue},
                                              {"Pink", {}, SystemColor::pink},
                                              {"None", {}, {}, true},
                                          });
}

TEST(TaskPalette, RejectedTableInOrder)
{
    expectTable(TaskPalette::rejected(), {
                                             {"Wine", rgb(147, 22, 67), {}},
                                             {"Ruby", rgb(206, 22, 69), {}},
                                             {"Cherry", rgb(230, 35, 54), {}},
                                             {"Red", {}, SystemColor::red},
                                             {"Tomato", rgb(245, 85, 48), {}},
                                             {"Coral", rgb(255, 116, 92), {}},
                                             {"Salmon", rgb(250, 144, 135), {}},
                                             {"Rose", rgb(243, 87, 130), {}},
                                             {"Pink", {}, SystemColor::pink},
                                             {"None", {}, {}, true},
                                         });
}

TEST(TaskPalette, MovedTableInOrder)
{
    expectTable(TaskPalette::moved(), {
                                          {"Navy", rgb(42, 65, 129), {}},
                                          {"Indigo", {}, SystemColor::indigo},
                                          {"Cobalt", rgb(52, 83, 234), {}},
                                          {"Blue", {}, SystemColor::blue},
                                          {"Azure", rgb(22, 141, 227), {}},
                                          {"Sky", rgb(86, 188, 244), {}},
                                          {"Cyan", {}, SystemColor::cyan},
                                          {"Turquoise", rgb(24, 188, 191), {}},
                                          {"Periwinkle", rgb(120, 143, 224), {}},
                                          {"None", {}, {}, true},
                                      });
}

TEST(TaskPalette, PeriwinkleIsTheRingColour)
{
    const QColor p = TaskPalette::periwinkle();
    // The tolerance is tighter than 8-bit steps: the table's 120 is 120 / 255 = 0.4706, which is
    // 0.0006 off and would fail. The colour therefore has to be built from the fractions 0.47,
    // 0.56 and 0.88, which round to the table's 120, 143 and 224.
    EXPECT_NEAR(p.redF(), 0.47, 1e-4);
    EXPECT_NEAR(p.greenF(), 0.56, 1e-4);
    EXPECT_NEAR(p.blueF(), 0.88, 1e-4);
    EXPECT_EQ(p.alpha(), 255);
}

TEST(TaskPalette, SystemEntriesHaveDistinctLightAndDarkShades)
{
    // Walks pointers to the palettes themselves, so no table is copied into the list.
    for (const Palette *palette : {&TaskPalette::completed(), &TaskPalette::rejected(), &TaskPalette::moved()}) {
        for (const NamedColor &entry : *palette) {
            // None is clear and cannot meet the opacity checks below.
            if (entry.name == QLatin1String("None"))
                continue;
            EXPECT_EQ(entry.color.light().alpha(), 255) << entry.name.toStdString();
            EXPECT_EQ(entry.color.dark().alpha(), 255) << entry.name.toStdString();
        }
    }
    // Red is a system entry, so its two shades must differ, whereas the fixed colours have equal
    // ones.
    EXPECT_NE(paletteColor(TaskPalette::rejected(), QStringLiteral("Red"))->light(),
              paletteColor(TaskPalette::rejected(), QStringLiteral("Red"))->dark());
}

} // namespace
