/*
 * Checks how finished tasks look: the stored settings, the highlight behind an item and the text
 * colour that stays readable on it. TaskAppearance reads and writes a set of preferences, and each
 * test hands it a temporary one so that tests cannot affect each other. For an item it first
 * decides the kind, then looks up that kind's colour name in that kind's palette, applies the
 * intensity and derives the text colour from the luminance of the result. The small builders at
 * the top supply one item of each finished kind.
 */
#include "task_appearance.h"

#include "look_fixture.h"
#include "records.h"
#include "task_palette.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TodoItem done()
{
    TodoItem item;
    item.text = QStringLiteral("done");
    item.isDone = true;
    item.completedAt = 100;
    return item;
}

TodoItem rejected()
{
    TodoItem item;
    item.text = QStringLiteral("rejected");
    item.isRejected = true;
    return item;
}

// Meets the conditions for done and for moved at once, which is what lets the tests see which of
// the two takes precedence.
TodoItem movedAndDone()
{
    TodoItem item = done();
    item.movedTo = QUuid::createUuid();
    item.linkedItemID = QUuid::createUuid();
    return item;
}

// The dark text colour is black at 85 percent, not pure black, so comparing with Qt::black would
// fail.
QColor black85()
{
    QColor c(Qt::black);
    c.setAlphaF(0.85f);
    return c;
}

// Replaces the alpha and does not multiply it: a colour that was already translucent would end up
// at the given opacity too.
QColor at(const QColor &color, double opacity)
{
    QColor c = color;
    c.setAlphaF(float(opacity));
    return c;
}

TEST(TaskAppearance, DefaultsWithNothingStored)
{
    TempDefaults defaults;
    // Created after the preferences and so destroyed before them, which matters because it is
    // handed a reference to them.
    TaskAppearance appearance(*defaults);
    EXPECT_EQ(appearance.completed(), QStringLiteral("Jade"));
    EXPECT_EQ(appearance.rejected(), QStringLiteral("Red"));
    EXPECT_EQ(appearance.moved(), QStringLiteral("Blue"));
    EXPECT_DOUBLE_EQ(appearance.intensity(), 0.4);
    EXPECT_DOUBLE_EQ(appearance.size(), 15);
    EXPECT_FALSE(appearance.compact());
    EXPECT_TRUE(appearance.strike());
    EXPECT_FALSE(appearance.dividers());
    EXPECT_TRUE(appearance.sinkFinished());
}

TEST(TaskAppearance, FieldsWriteTheirKeys)
{
    TempDefaults defaults;
    TaskAppearance appearance(*defaults);
    // The values written here differ from the defaults in the test above. Several keys are not
    // named after their setter: setCompleted() writes "highlight" and setSinkFinished() writes
    // "finishedLast", so renaming a method must not touch the key.
    appearance.setCompleted(QStringLiteral("Forest"));
    appearance.setRejected(QStringLiteral("Wine"));
    appearance.setMoved(QStringLiteral("Navy"));
    appearance.setIntensity(0.7);
    appearance.setSize(18);
    appearance.setCompact(true);
    appearance.setStrike(false);
    appearance.setDividers(true);
    appearance.setSinkFinished(false);
    EXPECT_EQ(defaults->text(QStringLiteral("highlight")), QStringLiteral("Forest"));
    EXPECT_EQ(defaults->text(QStringLiteral("rejectedHighlight")), QStringLiteral("Wine"));
    EXPECT_EQ(defaults->text(QStringLiteral("movedHighlight")), QStringLiteral("Navy"));
    EXPECT_DOUBLE_EQ(defaults->number(QStringLiteral("taskIntensity")), 0.7);
    EXPECT_DOUBLE_EQ(defaults->number(QStringLiteral("taskSize")), 18);
    EXPECT_TRUE(defaults->boolean(QStringLiteral("compactTasks")));
    EXPECT_FALSE(defaults->boolean(QStringLiteral("strikeDone")));
    EXPECT_TRUE(defaults->boolean(QStringLiteral("showDividers")));
    EXPECT_FALSE(defaults->boolean(QStringLiteral("finishedLast")));

    // A second bundle over the same preferences sees the same values.
    TaskAppearance other(*defaults);
    EXPECT_EQ(other.completed(), QStringLiteral("Forest"));
    EXPECT_DOUBLE_EQ(other.intensity(), 0.7);
}

TEST(TaskAppearance, FollowsPreferenceChanges)
{
    TempDefaults defaults;
    TaskAppearance appearance(*defaults);
    QSignalSpy spy(&appearance, &TaskAppearance::changed);
    const QColor before = appearance.highlight(done()).light();

    defaults->set(QStringLiteral("highlight"), QStringLiteral("Forest"));
    // No events are processed in between, so the signal must be sent during set() itself.
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the key that changed, which lets a listener tell one setting from
    // another.
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("highlight"));
    EXPECT_EQ(appearance.completed(), QStringLiteral("Forest"));
    EXPECT_NE(appearance.highlight(done()).light(), before);

    defaults->set(QStringLiteral("soundName"), QStringLiteral("Ping"));
    EXPECT_EQ(spy.count(), 1); // not one of its keys

    defaults->remove(QStringLiteral("highlight"));
    // Removing a key counts as a change as well, and the value goes back to the default instead of
    // turning empty.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(appearance.completed(), QStringLiteral("Jade"));
}

TEST(TaskAppearance, StoredValuesOfTheWrongKindReadAsDefaults)
{
    TempDefaults defaults;
    // Text is stored under keys that hold a number and a boolean; reading them must give the
    // defaults, not a failed conversion such as 0.
    defaults->set(QStringLiteral("taskIntensity"), QStringLiteral("strong"));
    defaults->set(QStringLiteral("strikeDone"), QStringLiteral("yes"));
    TaskAppearance appearance(*defaults);
    EXPECT_DOUBLE_EQ(appearance.intensity(), 0.4);
    EXPECT_TRUE(appearance.strike());
}

TEST(TaskAppearance, TintLooksNamesUpExactly)
{
    TempDefaults defaults;
    TaskAppearance appearance(*defaults);
    const QColor jade = paletteColor(TaskPalette::completed(), QStringLiteral("Jade"))->light();
    struct Case {
        // Kept by address, so the TaskPalette functions must return references to tables that
        // last.
        const Palette *palette;
        const char *name;
        DynamicColor expected;
    };
    // The name must match in spelling, in case and in the right table: "Wine" is used for rejected
    // items and gives clear in the completed palette.
    const QList<Case> cases = {
        {&TaskPalette::completed(), "Jade", DynamicColor(at(jade, 0.4))},
        {&TaskPalette::moved(), "Blue", Color::system(SystemColor::blue).opacity(0.4)},
        {&TaskPalette::rejected(), "Red", Color::system(SystemColor::red).opacity(0.4)},
        {&TaskPalette::completed(), "jade", Color::clear()},
        {&TaskPalette::completed(), "Wine", Color::clear()},
        {&TaskPalette::completed(), "None", Color::clear()},
        {&TaskPalette::completed(), "", Color::clear()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DynamicColor tint = appearance.tint(*c.palette, QString::fromUtf8(c.name));
        // One step of tolerance per channel, because opacities and colours pass through different
        // roundings on the two sides.
        EXPECT_TRUE(colorNear(tint.light(), c.expected.light(), 1));
        EXPECT_TRUE(colorNear(tint.dark(), c.expected.dark(), 1));
    }
}

TEST(TaskAppearance, HighlightByKindOfItem)
{
    TempDefaults defaults;
    TaskAppearance appearance(*defaults);
    EXPECT_TRUE(appearance.highlight(TodoItem{}).isClear());
    EXPECT_EQ(appearance.highlight(done()), appearance.tint(TaskPalette::completed(), QStringLiteral("Jade")));
    EXPECT_EQ(appearance.highlight(rejected()), appearance.tint(TaskPalette::rejected(), QStringLiteral("Red")));
    // A placeholder that is also done is drawn as moved.
    EXPECT_EQ(appearance.highlight(movedAndDone()), appearance.tint(TaskPalette::moved(), QStringLiteral("Blue")));
    EXPECT_EQ(TaskAppearance::kind(movedAndDone()), TaskAppearance::Kind::moved);

    // Intensity 0: every highlight is invisible.
    appearance.setIntensity(0);
    // A highlight at zero strength must count as clear, not merely be faint, so that code asking
    // isClear() treats it as absent.
    EXPECT_TRUE(appearance.highlight(done()).isClear());
    EXPECT_TRUE(appearance.highlight(rejected()).isClear());
}

// The luminance figures and the text colour chosen from them.
TEST(TaskAppearance, ReadableTextOnHighlights)
{
    const QColor jade = paletteColor(TaskPalette::completed(), QStringLiteral("Jade"))->light();
    const QColor forest = paletteColor(TaskPalette::completed(), QStringLiteral("Forest"))->light();
    struct Case {
        const char *what;
        QColor color;
        double opacity;
        Appearance appearance;
        double luminance;
        bool black;
    };
    // The colour is mixed with the background first and the luminance taken afterwards. Mixing
    // luminances would give 0.4 × 0.240 + 0.6 × 1.0 = 0.696 for Jade in light, not 0.591. The
    // switch from white to black text lies between 0.123 and 0.240. A clear colour counts as the
    // bare background: taken as black at 0.4 on white, it would give about 0.32 instead of 1.0.
    const QList<Case> cases = {
        {"Jade 0.4 light", jade, 0.4, Appearance::light, 0.591, true},
        {"Jade 0.4 dark", jade, 0.4, Appearance::dark, 0.062, false},
        {"Jade 1.0 light", jade, 1.0, Appearance::light, 0.240, true},
        {"Jade 1.0 dark", jade, 1.0, Appearance::dark, 0.240, true},
        {"Forest 1.0 light", forest, 1.0, Appearance::light, 0.123, false},
        {"Forest 1.0 dark", forest, 1.0, Appearance::dark, 0.123, false},
        {"intensity 0 light", jade, 0.0, Appearance::light, 1.0, true},
        {"intensity 0 dark", jade, 0.0, Appearance::dark, 0.0137, false},
        {"clear light", QColor(0, 0, 0, 0), 0.4, Appearance::light, 1.0, true},
        {"clear dark", QColor(0, 0, 0, 0), 0.4, Appearance::dark, 0.0137, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(TaskAppearance::luminance(c.color, c.opacity, c.appearance), c.luminance, 0.004);
        // readable() returns a colour for both appearances, so the one under test has to be picked
        // out with resolved().
        const QColor text = TaskAppearance::readable(c.color, c.opacity).resolved(c.appearance);
        EXPECT_EQ(text, c.black ? black85() : QColor(Qt::white));
    }
}

TEST(TaskAppearance, TextColourOfItems)
{
    TempDefaults defaults;
    TaskAppearance appearance(*defaults);
    // Open: the primary colour whatever the settings.
    EXPECT_EQ(appearance.text(TodoItem{}), Color::system(SystemColor::label));
    appearance.setIntensity(1.0);
    appearance.setCompleted(QStringLiteral("Forest"));
    EXPECT_EQ(appearance.text(TodoItem{}), Color::system(SystemColor::label));

    // Forest at full strength: white in both appearances.
    EXPECT_EQ(appearance.text(done()), DynamicColor(Qt::white, Qt::white));

    // Default Jade at 0.4: black in light, white in dark.
    appearance.setIntensity(0.4);
    appearance.setCompleted(QStringLiteral("Jade"));
    // The same highlight needs two text colours: its luminance is 0.591 on the light background
    // but 0.062 on the dark one.
    EXPECT_EQ(appearance.text(done()), DynamicColor(black85(), Qt::white));

    // A name not in its table reads on the bare background, like "None".
    appearance.setCompleted(QStringLiteral("Wine"));
    // The bare backgrounds have luminances of 1.0 and 0.0137, which again give black in light and
    // white in dark.
    EXPECT_EQ(appearance.text(done()), DynamicColor(black85(), Qt::white));
    appearance.setCompleted(QStringLiteral("None"));
    EXPECT_EQ(appearance.text(done()), DynamicColor(black85(), Qt::white));

    // A moved placeholder that is done takes the moved text colour (Navy at 1.0: white).
    appearance.setIntensity(1.0);
    appearance.setMoved(QStringLiteral("Navy"));
    // Lime calls for black text where Navy calls for white, so the two checks below can tell which
    // setting was used for the item that is both moved and done.
    appearance.setCompleted(QStringLiteral("Lime"));
    EXPECT_EQ(appearance.text(movedAndDone()), DynamicColor(Qt::white, Qt::white));
    EXPECT_EQ(appearance.text(done()), DynamicColor(black85(), black85()));
}

TEST(TaskAppearance, IntensityOutsideZeroToOneIsClamped)
{
    TempDefaults defaults;
    TaskAppearance appearance(*defaults);
    appearance.setIntensity(3);
    // An intensity of 3 acts as 1, so the highlight is fully opaque.
    EXPECT_EQ(appearance.highlight(done()).light().alpha(), 255);
    appearance.setIntensity(-1);
    EXPECT_TRUE(appearance.highlight(done()).isClear());
    // An intensity of -1 acts as 0: no highlight is left, and the text is chosen for the bare
    // background.
    EXPECT_EQ(appearance.text(done()), DynamicColor(black85(), Qt::white));
}

} // namespace
