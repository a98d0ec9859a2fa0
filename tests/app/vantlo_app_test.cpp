/*
 * Checks the texts, mood and scheme that VantloApp derives from the store, the settings and the
 * session clock, with no tray or window involved. The tests build a scene, construct the app over
 * its services and then change the store or the defaults and read the result. Time comes from the
 * scene's clock, but the title shows it as of the ticker's last date, so a test moves the clock,
 * calls tick() and then reads.
 */
#include "vantlo_app.h"

#include "app_fixture.h"
#include "menu_ticker.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString dot = QStringLiteral("  \u00B7  ");

// 10:00:00 UTC on 2023-03-09.
constexpr Instant tenOClock = 700135200;

} // namespace

TEST(Migration, LegacyProgressSwitch)
{
    struct Case {
        QVariant legacy;   // showMenuProgress; invalid: absent
        QVariant progress; // menuProgress; invalid: absent
        QVariant after;    // menuProgress afterwards
    };
    // A stored false, as a bool or as the text "false", becomes the style "none" when no style is
    // stored yet. Other old values write nothing, not even 0 or "no". A style already present is
    // kept even if it names no known style, like "Bogus".
    const Case cases[] = {
        {false, {}, QStringLiteral("none")},
        {QStringLiteral("false"), {}, QStringLiteral("none")}, // as the INI file holds it
        {true, {}, {}},
        {{}, {}, {}},
        {QStringLiteral("no"), {}, {}},
        {0, {}, {}},
        {false, QStringLiteral("percent"), QStringLiteral("percent")},
        {false, QStringLiteral("Bogus"), QStringLiteral("Bogus")},
    };
    for (const Case &c : cases) {
        // A new directory for each case, so no key from an earlier one is still in the settings
        // file.
        QTemporaryDir dir;
        Defaults defaults(dir.path() + QStringLiteral("/Vantlo.conf"));
        if (c.legacy.isValid())
            defaults.set(QStringLiteral("showMenuProgress"), c.legacy);
        if (c.progress.isValid())
            defaults.set(QStringLiteral("menuProgress"), c.progress);
        // Set up after the case's own values are stored, so it counts what migrate() writes and
        // nothing else.
        QSignalSpy writes(&defaults, &Defaults::changed);
        VantloApp::migrate(defaults);
        const std::string label = (c.legacy.toString() + QLatin1Char('/') + c.progress.toString()).toStdString();
        EXPECT_EQ(defaults.raw(QStringLiteral("menuProgress")), c.after) << label;
        // One write is due exactly when a style exists afterwards that was absent before: false
        // with no style gives 1, false with "percent" gives 0.
        EXPECT_EQ(writes.size(), c.after.isValid() && !c.progress.isValid() ? 1 : 0) << label;
        // The old key stays where it is; migration reads it without removing it.
        EXPECT_EQ(defaults.contains(QStringLiteral("showMenuProgress")), c.legacy.isValid()) << label;
    }
}

TEST(VantloApp, MigratesBeforeTheTitleReadsTheStyle)
{
    AppScene scene(libraryOf({projectWith(QStringLiteral("Garden"), 2, 3)}));
    scene.defaults->set(QStringLiteral("showMenuProgress"), false);
    // Migration happens during construction, so the old key has to be stored before this line.
    // With an empty title the accessible one is the bare name, without a trailing comma.
    VantloApp app(*scene.services);
    EXPECT_EQ(scene.defaults->text(QStringLiteral("menuProgress")), QStringLiteral("none"));
    EXPECT_EQ(app.kelvorTitle(), QString());
    EXPECT_EQ(app.accessibleTitle(), QStringLiteral("Vantlo"));
}

TEST(VantloApp, MoodFollowsTheShareOfDoneTasks)
{
    struct Case {
        int done, open;
        bool moods;
        GhostMood mood;
    };
    // Above 0.5 is happy, below 0.3 is sad, and both limits themselves are calm. No tasks at all
    // is calm because there is no share to judge, while 0 of 4 is a real share of 0 and sad. With
    // menuMoods off the result is calm whatever the share.
    const Case cases[] = {
        {3, 2, true, GhostMood::happy}, {3, 7, true, GhostMood::calm}, // exactly 0.3
        {2, 8, true, GhostMood::sad},   {1, 1, true, GhostMood::calm}, // exactly 0.5
        {0, 0, true, GhostMood::calm},  {3, 2, false, GhostMood::calm},
        {2, 8, false, GhostMood::calm}, {0, 4, true, GhostMood::sad},
    };
    for (const Case &c : cases) {
        AppScene scene(libraryOf({projectWith(QStringLiteral("A"), c.done, c.open)}));
        scene.defaults->set(QStringLiteral("menuMoods"), c.moods);
        VantloApp app(*scene.services);
        EXPECT_EQ(app.mood(), c.mood) << c.done << "/" << c.open << " moods " << c.moods;
    }
}

TEST(VantloApp, CountsOnlyTasksOfProjectsThatAreNotCompleted)
{
    Project ideasToo = projectWith(QStringLiteral("Garden"), 1, 1);
    ideasToo.ideas = {doneItem(QStringLiteral("idea")), openItem(QStringLiteral("idea"))};
    TodoItem rejected = openItem(QStringLiteral("no"));
    rejected.isRejected = true;
    TodoItem placeholder = openItem(QStringLiteral("moved"));
    placeholder.movedTo = QUuid::createUuid();
    // Each kind of entry would shift the count if it were included: the two ideas would make it 2
    // of 4, the rejected task or the moved placeholder 1 of 3, and the completed project 6 of 12.
    // The expected 1 of 2 leaves them all out.
    ideasToo.lists[0].items << rejected << placeholder;
    AppScene scene(libraryOf({ideasToo, projectWith(QStringLiteral("Shed"), 5, 5, true)}));
    VantloApp app(*scene.services);
    EXPECT_EQ(app.openDone(), 1);
    EXPECT_EQ(app.kelvorTitle(), QStringLiteral("1 of 2 done"));
    EXPECT_EQ(app.mood(), GhostMood::calm);
}

TEST(VantloApp, ProgressStyleOfTheTitle)
{
    const std::pair<QVariant, const char *> cases[] = {
        {{}, "2 of 5 done"},
        {QStringLiteral("full"), "2 of 5 done"},
        {QStringLiteral("fraction"), "2/5"},
        {QStringLiteral("percent"), "40%"},
        {QStringLiteral("left"), "3 left"},
        {QStringLiteral("none"), ""},
        {QStringLiteral("Full"), "2 of 5 done"}, // names no style: the default
        {7, "2 of 5 done"},
    };
    AppScene scene(libraryOf({projectWith(QStringLiteral("A"), 2, 3)}));
    VantloApp app(*scene.services);
    for (const auto &[stored, text] : cases) {
        // The first case stores nothing and so tests the absent key. It has to stay first: the
        // scene is shared, and later values remain stored from one case to the next.
        if (stored.isValid())
            scene.defaults->set(QStringLiteral("menuProgress"), stored);
        EXPECT_EQ(app.kelvorTitle(), QString::fromUtf8(text)) << stored.toString().toStdString();
    }

    AppScene thirds(libraryOf({projectWith(QStringLiteral("A"), 2, 1)}));
    thirds.defaults->set(QStringLiteral("menuProgress"), QStringLiteral("percent"));
    // Two of three is 66.67 percent; the fraction is cut off, not rounded up to 67.
    EXPECT_EQ(VantloApp(*thirds.services).kelvorTitle(), QStringLiteral("66%"));
}

TEST(VantloApp, TitleCarriesTheSessionClockAtTheLastTick)
{
    AppScene scene(libraryOf({projectWith(QStringLiteral("A"), 2, 3)}));
    scene.now = tenOClock;
    VantloApp app(*scene.services);
    Store &store = scene.store();
    const QUuid project = store.committed().projects[0].id;
    EXPECT_FALSE(app.ticker().isRunning());

    store.startTimer(project);
    EXPECT_TRUE(app.ticker().isRunning());
    // The fraction of a second is dropped as well: 3725.9 shows as 1:02:05 after the tick.
    scene.now += 3725.9;
    EXPECT_EQ(app.kelvorTitle(), QStringLiteral("2 of 5 done") + dot + QStringLiteral("0:00:00")); // no tick yet
    app.ticker().tick();
    EXPECT_EQ(app.kelvorTitle(), QStringLiteral("2 of 5 done") + dot + QStringLiteral("1:02:05"));
    EXPECT_EQ(app.accessibleTitle(), QStringLiteral("Vantlo, 2 of 5 done") + dot + QStringLiteral("1:02:05"));

    store.pauseTimer();
    scene.defaults->set(QStringLiteral("menuProgress"), QStringLiteral("none"));
    // Fifty seconds pass during the pause and a tick follows, yet the time stays at 1:02:05,
    // because a paused session does not count on.
    scene.now += 50;
    app.ticker().tick();
    EXPECT_EQ(app.kelvorTitle(), QStringLiteral("Paused 1:02:05"));

    scene.defaults->set(QStringLiteral("showMenuTime"), false);
    EXPECT_EQ(app.kelvorTitle(), QString());
    scene.defaults->set(QStringLiteral("menuProgress"), QStringLiteral("fraction"));
    EXPECT_EQ(app.kelvorTitle(), QStringLiteral("2/5"));
    EXPECT_TRUE(app.ticker().isRunning()); // the time is hidden, the clock goes on

    store.stopTimer();
    EXPECT_FALSE(app.ticker().isRunning());
    // Showing the time again brings no clock back, since the session has ended.
    scene.defaults->set(QStringLiteral("showMenuTime"), true);
    EXPECT_EQ(app.kelvorTitle(), QStringLiteral("2/5"));
}

TEST(VantloApp, BreakCountsDownRoundedUp)
{
    AppScene scene(libraryOf({projectWith(QStringLiteral("A"), 0, 1)}));
    scene.defaults->set(QStringLiteral("menuProgress"), QStringLiteral("none"));
    // The session starts ten minutes before the break, which gives it 600 counted seconds when the
    // break begins.
    scene.now = tenOClock - 600;
    VantloApp app(*scene.services);
    Store &store = scene.store();
    store.startTimer(store.committed().projects[0].id);
    scene.now = tenOClock;
    store.takeBreak(5);
    // The break ends at 300 seconds, and what remains is rounded up. At 0.4 there are 299.6
    // seconds left, shown as 0:05:00; at 299.9 the last 0.1 shows as 0:00:01. Rounding down would
    // show zero while the break is still on.
    const std::pair<Instant, const char *> ticks[] = {
        {tenOClock + 0.4, "Break 0:05:00"},
        {tenOClock + 60, "Break 0:04:00"},
        {tenOClock + 299.9, "Break 0:00:01"},
    };
    for (const auto &[at, text] : ticks) {
        scene.now = at;
        app.ticker().tick();
        EXPECT_EQ(app.kelvorTitle(), QString::fromUtf8(text)) << at - tenOClock;
    }
    // The break is over: the session counts again from where it was.
    scene.now = tenOClock + 301;
    app.ticker().tick();
    // 600 seconds before the break and 1 after it make 601, or 0:10:01. The 300 seconds of the
    // break are not counted.
    EXPECT_EQ(app.kelvorTitle(), QStringLiteral("0:10:01"));
}

TEST(VantloApp, TickerFollowsTheSessionAndEveryTickAsksForTheLabel)
{
    AppScene scene(libraryOf({projectWith(QStringLiteral("A"), 0, 1), projectWith(QStringLiteral("B"), 0, 1)}));
    VantloApp app(*scene.services);
    Store &store = scene.store();
    QSignalSpy label(&app, &VantloApp::labelChanged);
    store.startTimer(Store::todayID);
    EXPECT_TRUE(app.ticker().isRunning());
    scene.now += 7;
    store.startTimer(store.committed().projects[1].id); // another session: the clock starts over
    // Starting another session sets the ticker's date at once, with no tick, so the new clock does
    // not begin from a stale time.
    EXPECT_EQ(app.ticker().date(), scene.now);
    // Taken after both starts, because they may have asked for the label already.
    const qsizetype before = label.size();
    app.ticker().tick();
    EXPECT_EQ(label.size(), before + 1);
    scene.defaults->set(QStringLiteral("menuGhost"), false);
    scene.defaults->set(QStringLiteral("taskSize"), 20.0); // not the tray's
    // One for the tick and one for menuGhost; taskSize adds nothing, as the label does not depend
    // on it.
    EXPECT_EQ(label.size(), before + 2);
}

TEST(VantloApp, SchemeFromTheAppearance)
{
    AppScene scene;
    VantloApp app(*scene.services);
    EXPECT_EQ(app.scheme(), std::nullopt);
    scene.defaults->set(QStringLiteral("appearance"), QStringLiteral("Dark"));
    EXPECT_EQ(app.scheme(), Appearance::dark);
    scene.defaults->set(QStringLiteral("appearance"), QStringLiteral("Light"));
    EXPECT_EQ(app.scheme(), Appearance::light);
    // The match is case-sensitive: "light" counts as no choice, the same as an absent key.
    scene.defaults->set(QStringLiteral("appearance"), QStringLiteral("light"));
    EXPECT_EQ(app.scheme(), std::nullopt);
}

TEST(VantloApp, TitleGuideIsTheWidestTextOfTheStyle)
{
    struct Case {
        const char *style;
        int done;
        int open;
        QString title;
        QString guide;
    };
    // Both numbers are given as many zeros as the total has digits: with 10 tasks "3 of 10"
    // reserves "00 of 00", and "7 left" reserves "00 left", so the count can reach 10 without
    // growing wider. Percent reserves three digits for 100%. Without tasks the percentage cannot
    // leave 0, and one digit is enough.
    const Case cases[] = {
        {"full", 3, 7, QStringLiteral("3 of 10 done"), QStringLiteral("00 of 00 done")},
        {"fraction", 3, 7, QStringLiteral("3/10"), QStringLiteral("00/00")},
        {"percent", 3, 7, QStringLiteral("30%"), QStringLiteral("000%")},
        {"left", 3, 7, QStringLiteral("7 left"), QStringLiteral("00 left")},
        {"none", 3, 7, QString(), QString()},
        {"percent", 0, 0, QStringLiteral("0%"), QStringLiteral("0%")},
        {"left", 0, 0, QStringLiteral("0 left"), QStringLiteral("0 left")},
    };
    for (const Case &c : cases) {
        AppScene scene(libraryOf({projectWith(QStringLiteral("Garden"), c.done, c.open)}));
        scene.defaults->set(QStringLiteral("menuProgress"), QString::fromLatin1(c.style));
        VantloApp app(*scene.services);
        EXPECT_EQ(app.kelvorTitle(), c.title) << c.style;
        EXPECT_EQ(app.titleGuide(), c.guide) << c.style;
    }

    // The clock's digits are zeros: a tick leaves the guide alone.
    AppScene scene(libraryOf({projectWith(QStringLiteral("Garden"), 3, 7)}));
    VantloApp app(*scene.services);
    scene.store().startTimer(scene.store().committed().projects[0].id);
    // Ten hours and 59 seconds, chosen to give the hours two digits. The guide follows with
    // 00:00:00, so it does change width when the hours gain a digit, but not from one second to
    // the next.
    scene.now += 36000 + 59;
    app.ticker().tick();
    EXPECT_EQ(app.kelvorTitle(), QStringLiteral("3 of 10 done") + dot + QStringLiteral("10:00:59"));
    EXPECT_EQ(app.titleGuide(), QStringLiteral("00 of 00 done") + dot + QStringLiteral("00:00:00"));
}
