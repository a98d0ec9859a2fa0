/*
 * Checks the session timer by moving a hand-set clock, `now`, and asking the store what it
 * counted. The fixture opens a store, fixes its time zone and commits projects A, B and the
 * completed Done. The tests then set `now`, call a timer or task operation and read the outcome
 * from the committed library, at times from the saved file as well. `now` has to be set before the
 * call, because most operations take no time and use the current one. The later tests cover a
 * Today session, whose marks decide how its time is split among projects when it stops.
 */
#include "store_fixture.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <functional>

namespace {

using Access = StoreTestAccess;

// Shared by clock() and the store under test, so the expected wall-clock times do not depend on
// the time zone of the machine running the tests.
const QTimeZone berlin("Europe/Berlin");

// 2023-03-08 at the given wall-clock time in Berlin.
Instant clock(int hour, int minute, int second = 0)
{
    // Berlin is one hour ahead of UTC on this date, so clock(9, 0) is 08:00 UTC. No clock change
    // falls on this day, so differences between two results are plain elapsed seconds: clock(9,
    // 10) - clock(9, 0) is 600.
    const QDateTime date(QDate(2023, 3, 8), QTime(hour, minute, second), berlin);
    // Dividing by 1000.0 keeps the result in floating-point seconds, and the subtraction moves it
    // from the Unix epoch to the one that Instant values count from.
    return double(date.toMSecsSinceEpoch()) / 1000.0 - unixEpochOffset;
}

class TimerTest : public StoreTest {
protected:
    // Also called by hand inside loops to give a round a clean start. That works because `now`
    // goes back to 9:00 and the committed library holds no session, so nothing timed in the round
    // before carries over.
    void SetUp() override
    {
        now = clock(9, 0);
        auto item = [](const char *text) { return makeItem(QString::fromLatin1(text)); };
        Project a = makeProject(QStringLiteral("A"),
                                {makeList(QStringLiteral("A tasks"), {item("a1"), item("a2"), item("a3")}),
                                 makeList(QStringLiteral("A later"))});
        Project b = makeProject(QStringLiteral("B"), {makeList(QStringLiteral("B tasks"), {item("b1"), item("b2")})});
        Project done = makeProject(QStringLiteral("Done"));
        // Project index 2 is the one a timer must refuse to start on while it stays completed.
        done.isCompleted = true;
        Store::Library initial;
        initial.projects = {a, b, done};
        Store &s = open();
        s.setTimeZone(berlin);
        // A failed assertion here makes the framework skip the test body, but after a call by hand
        // it merely returns from SetUp and the calling test goes on.
        ASSERT_TRUE(Access::commit(s, initial));
    }

    // Reads the store anew at each call, so the helpers built on it show the state after the
    // latest operation. Tests that want to change something copy the library first.
    const Store::Library &library() { return store().committed(); }
    // Dereferences the optional without a check, so a session must exist; tests look at
    // library().session first where that is in doubt.
    const Store::Session &session() { return *library().session; }
    QUuid projectID(qsizetype i) { return library().projects[i].id; }
    const Project &project(qsizetype i) { return library().projects[i]; }
    // Task `index` of list `list` of project `p`.
    QUuid task(qsizetype p, qsizetype index, qsizetype list = 0) { return project(p).lists[list].items[index].id; }

    // Edits one task in a copy of the committed library and applies it as the editing operations do.
    void editTask(const QUuid &id, const QString &label, const std::function<void(TodoItem &)> &edit)
    {
        // The edit goes into a copy, leaving the committed state as the before side that the store
        // compares with. Only tasks in lists are searched, not ideas, and an unknown id would
        // still apply an unchanged copy.
        Store::Library copy = library();
        for (Project &p : copy.projects) {
            for (TodoList &list : p.lists) {
                for (TodoItem &item : list.items) {
                    if (item.id == id)
                        edit(item);
                }
            }
        }
        // Unlike Access::commit, apply takes a label and records an undo step. It also brings the
        // marks of a running Today session in line with the edit, which the mark tests rely on.
        ASSERT_TRUE(Access::apply(store(), copy, label));
    }
    void complete(const QUuid &id)
    {
        // Sets the flag and the time together. The time matters as much as the flag, since a mark
        // carries it and is compared by it.
        editTask(id, QStringLiteral("Complete"), [this](TodoItem &item) {
            item.isDone = true;
            item.completedAt = now;
        });
    }
    void reopen(const QUuid &id)
    {
        // Clears the completion time too, so a later complete() stamps a new one and counts as a
        // different completion.
        editTask(id, QStringLiteral("Reopen"), [](TodoItem &item) {
            item.isDone = false;
            item.completedAt.reset();
        });
    }
    // An absent list and an empty one look alike through this helper and the next. Tests that care
    // about the difference read session().marks directly.
    QList<Store::Mark> marks() { return session().marks.value_or(QList<Store::Mark>{}); }
    QList<Store::Mark> voided() { return session().voided.value_or(QList<Store::Mark>{}); }
};

TEST_F(TimerTest, StartingRunsANewSessionAndStampsTheProject)
{
    Store &s = store();
    EXPECT_FALSE(s.activeProjectID());
    EXPECT_FALSE(s.isPaused());
    // Without a session the elapsed time is zero, not an error.
    EXPECT_EQ(s.sessionElapsed(now), 0);

    s.startTimer(projectID(0));
    ASSERT_TRUE(library().session);
    EXPECT_EQ(s.activeProjectID(), projectID(0));
    EXPECT_EQ(session().startedAt, now);
    EXPECT_EQ(session().beganAt, now);
    // No earlier stretch exists yet, so the count comes from the running stretch alone: 90 seconds
    // after the start it is 90.
    EXPECT_FALSE(session().accumulated);
    EXPECT_FALSE(session().marks);
    EXPECT_EQ(project(0).lastWorkedAt, now);
    EXPECT_EQ(s.runningSince(), now);
    EXPECT_FALSE(s.isPaused());
    EXPECT_FALSE(s.isAway());
    EXPECT_EQ(s.sessionElapsed(now + 90), 90);
    EXPECT_EQ(s.sessionElapsed(now - 90), 0) << "a date before the stretch adds nothing";
    EXPECT_EQ(fileLibrary().session->projectID, projectID(0));
}

TEST_F(TimerTest, StartingWhatCannotRunChangesNothing)
{
    // Comparing the raw file shows that a refused start did not even save, which checking the
    // session alone would miss.
    const QByteArray before = fileBytes();
    store().startTimer(projectID(2)); // completed
    store().startTimer(QUuid::createUuid());
    EXPECT_FALSE(library().session);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(TimerTest, TodayStartsWithNoProjectsAtAll)
{
    Store &s = open();
    // Replaces the three projects of SetUp with an empty library. Today is addressed by a fixed id
    // and needs no project behind it.
    ASSERT_TRUE(Access::commit(s, Store::Library{}));
    s.startTimer(Store::todayID);
    EXPECT_EQ(s.activeProjectID(), Store::todayID);
    EXPECT_EQ(s.runningSince(), now);
}

TEST_F(TimerTest, StartingTheRunningProjectAgainSavesNothing)
{
    store().startTimer(projectID(0));
    const QByteArray before = fileBytes();
    // Ten minutes pass, so a second start that took effect would move startedAt and lastWorkedAt
    // to 9:10 and change the file.
    now += 600;
    store().startTimer(projectID(0));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(project(0).lastWorkedAt, clock(9, 0));
    EXPECT_EQ(session().startedAt, clock(9, 0));
}

TEST_F(TimerTest, PauseKeepsTheCountAndResumeCountsOnFromNow)
{
    Store &s = store();
    s.startTimer(projectID(0));
    now = clock(9, 10);
    // Pausing folds the running stretch into accumulated: 9:00 to 9:10 gives 600, and the count
    // stays there however late it is asked for.
    s.pauseTimer();
    EXPECT_TRUE(s.isPaused());
    EXPECT_FALSE(s.runningSince());
    EXPECT_EQ(session().accumulated, 600);
    EXPECT_EQ(s.sessionElapsed(clock(11, 0)), 600);

    now = clock(9, 30);
    // Resuming opens a new stretch at 9:30 on top of the 600 seconds kept. At 9:40 the count is
    // 600 + 600 = 1200; the twenty minutes of pause are left out.
    s.startTimer(projectID(0));
    EXPECT_FALSE(s.isPaused());
    EXPECT_EQ(s.runningSince(), clock(9, 30));
    EXPECT_EQ(project(0).lastWorkedAt, clock(9, 30)) << "resuming stamps the project";
    EXPECT_EQ(s.sessionElapsed(clock(9, 40)), 1200);
    // beganAt stays at the first start of the session, while runningSince() moves with each new
    // stretch.
    EXPECT_EQ(session().beganAt, clock(9, 0));
}

TEST_F(TimerTest, SwitchingLogsTheOldSessionAndStartsTheNewOneAtZero)
{
    Store &s = store();
    s.startTimer(projectID(0));
    now = clock(9, 10);
    // Starting another project ends the current session first. A gets an entry of 600 seconds from
    // 9:00, and B begins at zero at the same instant, so the two do not overlap.
    s.startTimer(projectID(1));
    ASSERT_EQ(project(0).sessions.size(), 1);
    EXPECT_EQ(project(0).sessions[0].start, clock(9, 0));
    EXPECT_EQ(project(0).sessions[0].seconds, 600);
    EXPECT_EQ(s.activeProjectID(), projectID(1));
    EXPECT_EQ(session().beganAt, clock(9, 10));
    EXPECT_EQ(s.sessionElapsed(now), 0);
    EXPECT_EQ(s.undoLabel(), std::nullopt) << "timer operations record no history";
}

TEST_F(TimerTest, ABreakEndsByTheClockAlone)
{
    Store &s = store();
    now = clock(11, 55);
    s.startTimer(projectID(0));
    now = clock(12, 0);
    // The end of the break, 12:05, is stored at once. Everything after that is worked out from
    // `now`, so the file is captured here and must still be the same at 12:06.
    s.takeBreak(5);
    const QByteArray saved = fileBytes();

    now = clock(12, 3);
    // Inside the break the count rests at the 300 seconds from 11:55 to 12:00. The break is told
    // apart from a pause, so isPaused() stays false.
    EXPECT_EQ(s.sessionElapsed(now), 300);
    EXPECT_FALSE(s.runningSince());
    EXPECT_EQ(s.breakUntil(), clock(12, 5));
    EXPECT_FALSE(s.isPaused());

    now = clock(12, 6);
    // One minute past the end of the break the count is 300 + 60 = 360, although no operation has
    // been called in between.
    EXPECT_EQ(s.sessionElapsed(now), 360);
    EXPECT_EQ(s.runningSince(), clock(12, 5));
    EXPECT_FALSE(s.breakUntil());
    EXPECT_EQ(fileBytes(), saved) << "nothing is saved while the break runs out";
}

TEST_F(TimerTest, BreaksNeedAMinuteAndWorkFromAPause)
{
    Store &s = store();
    // With no session there is nothing to interrupt, and the call must not create one.
    s.takeBreak(5);
    EXPECT_FALSE(library().session);

    s.startTimer(projectID(0));
    now = clock(9, 10);
    const QByteArray before = fileBytes();
    // Zero and negative lengths are refused without a save, and the timer keeps running.
    s.takeBreak(0);
    s.takeBreak(-3);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_FALSE(s.breakUntil());

    s.pauseTimer();
    // A break may follow a pause and then ends it by the clock: it is over at 9:11, so at 9:12 the
    // count is the 600 seconds kept plus 60.
    s.takeBreak(1);
    EXPECT_EQ(s.breakUntil(), clock(9, 11));
    EXPECT_EQ(s.sessionElapsed(clock(9, 12)), 660);

    // A second break restarts from now; pausing during a break keeps the count from before it.
    now = clock(9, 10, 30);
    // The first break would have lasted until 9:11, so at 9:10:30 nothing new has been counted.
    // The new end is two minutes from now, not from the old end.
    s.takeBreak(2);
    EXPECT_EQ(s.breakUntil(), clock(9, 12, 30));
    // Pausing drops the pending end of the break, so the timer no longer resumes by itself.
    s.pauseTimer();
    EXPECT_EQ(session().accumulated, 600);
    EXPECT_FALSE(s.breakUntil());
}

TEST_F(TimerTest, ResumingDuringABreakEndsItEarlyWithoutCountingIt)
{
    Store &s = store();
    s.startTimer(projectID(0));
    now = clock(9, 10);
    s.takeBreak(15);
    now = clock(9, 12);
    // The break would have run until 9:25. Starting at 9:12 ends it there, and the two minutes
    // already taken stay uncounted: at 9:13 the count is 600 + 60 = 660.
    s.startTimer(projectID(0));
    EXPECT_FALSE(s.breakUntil());
    EXPECT_EQ(s.runningSince(), clock(9, 12));
    EXPECT_EQ(s.sessionElapsed(clock(9, 13)), 660);
}

TEST_F(TimerTest, ToggleStopsARunningTimerAndResumesAStoppedOne)
{
    Store &s = store();
    // Running: the button stops and logs.
    s.toggleTimer(projectID(0));
    EXPECT_EQ(s.activeProjectID(), projectID(0));
    now = clock(9, 10);
    // The second press on a running project ends the session and logs its 600 seconds, as
    // stopTimer() does.
    s.toggleTimer(projectID(0));
    EXPECT_FALSE(s.activeProjectID());
    ASSERT_EQ(project(0).sessions.size(), 1);
    EXPECT_EQ(project(0).sessions[0].seconds, 600);

    // The three ways a session can stand still. The lambdas capture by reference, so markAway(now)
    // uses the time at which it is called, not the time at which the table was built.
    const std::pair<const char *, std::function<void()>> halts[] = {
        {"paused", [&] { s.pauseTimer(); }},
        {"on a break", [&] { s.takeBreak(5); }},
        {"away", [&] { s.markAway(now); }},
    };
    for (const auto &[name, halt] : halts) {
        s.startTimer(projectID(0));
        now += 60;
        halt();
        now += 30;
        // A halted session resumes rather than stops: 60 seconds ran, 30 passed while halted, and
        // the count is still 60 at the moment of resuming.
        s.toggleTimer(projectID(0));
        EXPECT_EQ(s.activeProjectID(), projectID(0)) << name;
        EXPECT_EQ(s.runningSince(), now) << name;
        EXPECT_EQ(s.sessionElapsed(now), 60) << name;
        // Ends the session so that the next case starts its count at zero.
        s.stopTimer();
    }

    s.startTimer(projectID(0));
    s.toggleTimer(projectID(1));
    EXPECT_EQ(s.activeProjectID(), projectID(1)) << "another project's button switches";
}

TEST_F(TimerTest, AwayNeverBeginsBeforeTheRunningStretch)
{
    Store &s = store();
    s.startTimer(projectID(0));
    now = clock(9, 30);
    // The last input is given as 8:00, before the timer started. It is moved up to the start of
    // the stretch at 9:00, so the counted time is 0 and not negative.
    s.markAway(clock(8, 0));
    EXPECT_TRUE(s.isAway());
    EXPECT_TRUE(s.isPaused()) << "away counts as paused";
    EXPECT_EQ(session().awayFrom, clock(9, 0));
    EXPECT_EQ(session().accumulated, 0);

    // Counting restarts at 9:30 with the first absence still undecided. The next absence begins at
    // 9:40, so the stretch between them adds 600 seconds.
    s.returnFromAway();
    now = clock(9, 50);
    s.markAway(clock(9, 40));
    EXPECT_EQ(session().awayFrom, clock(9, 40));
    EXPECT_EQ(session().accumulated, 600) << "counted up to the last input only";
    EXPECT_EQ(s.sessionElapsed(now), 600);

    const QByteArray before = fileBytes();
    // A second call while away must not move the beginning of the absence from 9:40 to 9:45.
    s.markAway(clock(9, 45));
    EXPECT_EQ(fileBytes(), before) << "an away session is not running";
}

TEST_F(TimerTest, OnlyARunningStretchCanGoAway)
{
    Store &s = store();
    s.markAway(now);
    EXPECT_FALSE(library().session);

    s.startTimer(projectID(0));
    now = clock(9, 10);
    // The order matters: the break interrupts the running stretch, and the pause then follows from
    // the break. In neither state is a stretch running that an absence could cut short.
    const std::pair<const char *, std::function<void()>> halts[] = {
        {"on a break", [&] { s.takeBreak(5); }},
        {"paused", [&] { s.pauseTimer(); }},
    };
    for (const auto &[name, halt] : halts) {
        halt();
        const QByteArray before = fileBytes();
        // The given time lies inside the stretch that ran until 9:10, so what makes the call a
        // no-op is the state, not the time.
        s.markAway(clock(9, 5));
        EXPECT_FALSE(s.isAway()) << name;
        EXPECT_EQ(fileBytes(), before) << name;
    }
}

TEST_F(TimerTest, AZeroLengthAbsenceIsNothingToDecide)
{
    Store &s = store();
    s.startTimer(projectID(0));
    now = clock(9, 10);
    // Leaving and returning fall on the same instant. Such an absence leaves no period to ask
    // about, and deciding on it saves nothing.
    s.markAway(now);
    s.returnFromAway();
    EXPECT_FALSE(s.awayPeriod());
    EXPECT_EQ(s.awaySeconds(), 0);
    const QByteArray before = fileBytes();
    s.resolveAway(true);
    EXPECT_EQ(fileBytes(), before);

    now = clock(9, 20);
    s.markAway(now);
    // The empty first absence must not be added up as an earlier one of zero seconds; the field
    // stays unset.
    EXPECT_FALSE(session().awayEarlier) << "nothing was pending to fold";
}

TEST_F(TimerTest, AbsencesFoldUntilTheUserDecides)
{
    for (const bool counting : {true, false}) {
        // Both answers are tried from the same start, since deciding clears the pending absence.
        SetUp();
        Store &s = store();
        s.startTimer(projectID(0));
        now = clock(10, 5);
        s.markAway(clock(10, 0));
        now = clock(10, 20);
        s.returnFromAway();
        EXPECT_EQ(s.awayPeriod(), std::pair(clock(10, 0), clock(10, 20)));
        EXPECT_EQ(s.runningSince(), clock(10, 20));

        now = clock(10, 35);
        // Going away again before deciding folds the first absence into one number, 10:00 to 10:20
        // = 1200 seconds, and frees awayFrom for the new one.
        s.markAway(clock(10, 30));
        EXPECT_EQ(session().awayEarlier, 1200);
        EXPECT_EQ(session().awayFrom, clock(10, 30));
        EXPECT_FALSE(s.awayPeriod()) << "no period while still away";
        now = clock(10, 40);
        s.returnFromAway();
        // The earlier 1200 seconds and the 600 from 10:30 to 10:40 are decided together: 1800.
        EXPECT_EQ(s.awaySeconds(), 1800);

        // The worked time is 3600 + 600 = 4200 seconds. Counting the absences adds 1800 and gives
        // 6000; discarding them leaves 4200. The stretch running since 10:40 goes on in both
        // cases.
        s.resolveAway(counting);
        // 9:00 to 10:00 and 10:20 to 10:30 are counted either way.
        EXPECT_EQ(session().accumulated, counting ? 3600 + 600 + 1800 : 3600 + 600) << counting;
        EXPECT_FALSE(session().awayFrom);
        EXPECT_FALSE(session().awayTo);
        EXPECT_FALSE(session().awayEarlier);
        EXPECT_EQ(s.awaySeconds(), 0);
        EXPECT_EQ(s.runningSince(), clock(10, 40));

        const QByteArray before = fileBytes();
        s.resolveAway(true);
        EXPECT_EQ(fileBytes(), before) << "nothing pending, nothing saved";
    }
}

TEST_F(TimerTest, ResumingWhileAwayLeavesTheAbsencePending)
{
    Store &s = store();
    s.startTimer(projectID(0));
    now = clock(9, 20);
    s.markAway(clock(9, 10));
    now = clock(9, 30);
    // Starting the same project while away acts as a return at 9:30. The absence from 9:10 stays
    // open for a decision, and until then the count leaves it out: 600 before it plus 600 after it
    // at 9:40.
    s.startTimer(projectID(0));
    EXPECT_FALSE(s.isAway());
    EXPECT_EQ(s.awayPeriod(), std::pair(clock(9, 10), clock(9, 30)));
    EXPECT_EQ(s.sessionElapsed(clock(9, 40)), 1200);
}

TEST_F(TimerTest, ReturningRestartsCountingAlsoAfterAPauseDuringTheAbsence)
{
    Store &s = store();
    s.startTimer(projectID(0));
    now = clock(9, 20);
    s.markAway(clock(9, 10));
    s.pauseTimer();
    EXPECT_TRUE(s.isAway()) << "pausing keeps the session away";
    now = clock(9, 40);
    // The return overrides the pause taken during the absence and starts a stretch at 9:40. With
    // the 600 seconds from before 9:10, the count at 9:50 is 1200.
    s.returnFromAway();
    EXPECT_EQ(s.runningSince(), clock(9, 40));
    EXPECT_EQ(s.sessionElapsed(clock(9, 50)), 1200);
}

TEST_F(TimerTest, ABreakTakenWhileAwayEndsWithTheReturn)
{
    Store &s = store();
    s.startTimer(projectID(0));
    now = clock(9, 20);
    s.markAway(clock(9, 10));
    s.takeBreak(30);
    now = clock(9, 25);
    // The break would have lasted until 9:50. If its end survived the return, the timer would
    // stand still until then; instead it runs from 9:25 and reaches 600 + 600 at 9:35.
    s.returnFromAway();
    EXPECT_FALSE(s.breakUntil());
    EXPECT_FALSE(session().resumesAt);
    EXPECT_EQ(s.runningSince(), clock(9, 25));
    EXPECT_EQ(s.sessionElapsed(clock(9, 35)), 1200);
}

TEST_F(TimerTest, StoppingWhileAwayLogsOnlyTheTimeBeforeTheAbsence)
{
    Store &s = store();
    s.startTimer(projectID(0));
    now = clock(9, 40);
    s.markAway(clock(9, 30));
    now = clock(10, 0);
    // Stopping leaves the undecided absence out: the entry covers 9:00 to 9:30, 1800 seconds,
    // although the stop comes at 10:00.
    s.stopTimer();
    EXPECT_FALSE(library().session);
    ASSERT_EQ(project(0).sessions.size(), 1);
    EXPECT_EQ(project(0).sessions[0].start, clock(9, 0));
    EXPECT_EQ(project(0).sessions[0].seconds, 1800);
    EXPECT_FALSE(fileLibrary().session);
}

TEST_F(TimerTest, SessionsUnderOneSecondAreNotLogged)
{
    // The limit is inclusive: 0.9 seconds leaves no entry, exactly 1.0 does. The session ends
    // either way.
    for (const Seconds length : {0.0, 0.9, 1.0}) {
        SetUp();
        store().startTimer(projectID(0));
        now += length;
        store().stopTimer();
        EXPECT_FALSE(library().session) << length;
        EXPECT_EQ(project(0).sessions.size(), length >= 1 ? 1 : 0) << length;
    }
    // The same limit holds for a Today session, whose entry goes into the unassigned list when it
    // has no marks.
    for (const Seconds length : {0.9, 1.0}) {
        SetUp();
        store().startTimer(Store::todayID);
        now += length;
        store().stopTimer();
        EXPECT_EQ(library().unassigned.size(), length >= 1 ? 1 : 0) << length;
    }
}

TEST_F(TimerTest, ElapsedAddsEarlierTimeLoggedSessionsAndTheLiveSession)
{
    Store::Library copy = library();
    copy.projects[0].earlierSeconds = 1000;
    copy.projects[0].sessions = {WorkSession{QUuid::createUuid(), clock(7, 0), 200},
                                 WorkSession{QUuid::createUuid(), clock(8, 0), 30}};
    ASSERT_TRUE(Access::commit(store(), copy));
    store().startTimer(projectID(0));
    // Three sources add up: 1000 earlier seconds, 200 + 30 from the logged sessions, and 60 from
    // the live session at 9:01, in all 1290.
    EXPECT_EQ(store().elapsed(projectID(0), clock(9, 1)), 1290);
    EXPECT_EQ(store().elapsed(projectID(1), clock(9, 1)), 0);
    EXPECT_EQ(store().elapsed(Store::todayID, clock(9, 1)), 0);
    // An id that belongs to no project has zero elapsed time.
    EXPECT_EQ(store().elapsed(QUuid::createUuid(), clock(9, 1)), 0);
}

TEST_F(TimerTest, ASessionSurvivesARestart)
{
    store().startTimer(projectID(0));
    now = clock(9, 30);
    // The reopened store takes the start time from the file, so the half hour before it opened
    // counts in full: 1800 seconds.
    Store &s = open();
    EXPECT_EQ(s.activeProjectID(), projectID(0));
    EXPECT_EQ(s.sessionElapsed(now), 1800);
}

// Today's marks

TEST_F(TimerTest, CompletionsDuringTodayLeaveMarksAndStoppingLogsOneSessionPerShare)
{
    // Marks note how far the session had counted at a completion. Here they come at 600 (A), 630
    // (B) and 2000 (A) seconds, and the session stops at 3000.
    Store &s = store();
    s.startTimer(Store::todayID);
    now = clock(9, 10);
    complete(task(0, 0));
    now = clock(9, 10, 30);
    complete(task(1, 0));
    now = clock(9, 33, 20);
    complete(task(0, 1));
    ASSERT_EQ(marks().size(), 3);
    EXPECT_EQ(marks()[0], (Store::Mark{projectID(0), task(0, 0), 600, clock(9, 10)}));
    EXPECT_EQ(marks()[1].elapsed, 630);
    EXPECT_EQ(marks()[2].elapsed, 2000);
    EXPECT_EQ(voided(), QList<Store::Mark>{});

    now = clock(9, 50);
    // The first two completions, half a minute apart, split the first 630 seconds evenly: 315
    // each. The rest, 3000 - 630 = 2370, goes to A, which ends with 315 + 2370 = 2685.
    const auto shares = s.todayShares(now);
    ASSERT_EQ(shares.size(), 2);
    EXPECT_EQ(shares[0].project.id, projectID(0));
    EXPECT_EQ(shares[0].seconds, 2685);
    EXPECT_EQ(shares[1].project.id, projectID(1));
    EXPECT_EQ(shares[1].seconds, 315);

    // The logged pieces lie end to end in the order of the marks: A from 9:00, B 315 seconds later
    // at 9:05:15, and A again from 9:10:30. Their lengths add up to the whole 3000 seconds.
    s.stopTimer();
    EXPECT_FALSE(library().session);
    ASSERT_EQ(project(0).sessions.size(), 2);
    ASSERT_EQ(project(1).sessions.size(), 1);
    EXPECT_EQ(project(0).sessions[0].start, clock(9, 0));
    EXPECT_EQ(project(0).sessions[0].seconds, 315);
    EXPECT_EQ(project(1).sessions[0].start, clock(9, 5, 15));
    EXPECT_EQ(project(1).sessions[0].seconds, 315);
    EXPECT_EQ(project(0).sessions[1].start, clock(9, 10, 30));
    EXPECT_EQ(project(0).sessions[1].seconds, 2370);
    EXPECT_NE(project(0).sessions[0].id, project(0).sessions[1].id);
    EXPECT_TRUE(library().unassigned.isEmpty());
}

TEST_F(TimerTest, OneSaveMarksItsCompletionsInLibraryOrder)
{
    store().startTimer(Store::todayID);
    now = clock(9, 10);
    Store::Library copy = library();
    // B is edited before A and all completions carry the same time, so neither can supply the
    // expected order; the marks must follow the order of projects and tasks in the library.
    for (qsizetype p : {1, 0}) {
        for (TodoItem &item : copy.projects[p].lists[0].items) {
            item.isDone = true;
            item.completedAt = now;
        }
    }
    ASSERT_TRUE(Access::apply(store(), copy, QStringLiteral("Complete")));
    QList<QUuid> marked;
    for (const Store::Mark &mark : marks())
        marked.append(mark.itemID);
    EXPECT_EQ(marked, (QList<QUuid>{task(0, 0), task(0, 1), task(0, 2), task(1, 0), task(1, 1)}));
}

TEST_F(TimerTest, ATodaySessionWithoutKeptMarksGoesWholeIntoUnassigned)
{
    Store &s = store();
    s.startTimer(Store::todayID);
    now = clock(9, 20);
    // The pause at 9:20 keeps 1200 seconds, which is all that the stop at 9:30 logs. With no mark
    // to name a project, the whole entry stays unassigned.
    s.pauseTimer();
    EXPECT_EQ(session().marks, std::nullopt) << "a save of the session alone writes no marks";
    EXPECT_EQ(s.todayShares(now).size(), 0);
    now = clock(9, 30);
    s.stopTimer();
    ASSERT_EQ(library().unassigned.size(), 1);
    EXPECT_EQ(library().unassigned[0].start, clock(9, 0));
    EXPECT_EQ(library().unassigned[0].seconds, 1200);
    EXPECT_EQ(s.unassignedSeconds(), 1200);

    // Marks whose project has gone for good keep nothing either.
    s.startTimer(Store::todayID);
    now = clock(9, 40);
    complete(task(1, 0));
    Store::Library copy = library();
    copy.projects.removeAt(1);
    // commit() takes B out without leaving a trash entry, so its mark at 600 seconds has nowhere
    // to log to. The full hour from 9:30 to 10:30 becomes unassigned instead of going to A.
    ASSERT_TRUE(Access::commit(s, copy));
    now = clock(10, 30);
    s.stopTimer();
    ASSERT_EQ(library().unassigned.size(), 2);
    EXPECT_EQ(library().unassigned[1].start, clock(9, 30));
    EXPECT_EQ(library().unassigned[1].seconds, 3600);
    EXPECT_EQ(project(0).sessions.size(), 0);
}

TEST_F(TimerTest, MarksOfATrashedProjectLogIntoItAndThoseOfAProjectGoneForGoodAreDropped)
{
    Store &s = store();
    s.startTimer(Store::todayID);
    now = clock(9, 10);
    complete(task(0, 0));
    now = clock(9, 10, 30);
    complete(task(1, 0));
    now = clock(9, 20);
    complete(task(0, 1)); // 1200 s

    // B waits in the trash: its piece still goes to it, and the live rows leave it out.
    Store::Library trashed = library();
    DeletedEntry entry;
    entry.id = QUuid::createUuid();
    entry.deletedAt = now;
    entry.projectID = trashed.projects[1].id;
    entry.projectName = trashed.projects[1].name;
    // Taken last, because takeAt() shifts the following project to index 1; reading the id or name
    // after it would describe Done instead of B.
    entry.project = trashed.projects.takeAt(1);
    trashed.trash.append(entry);
    ASSERT_TRUE(Access::commit(s, trashed));
    now = clock(9, 50);
    // B's mark still takes part in the split, so A keeps 315 + 2370 = 2685 seconds. The 315
    // seconds of the trashed project are simply not listed.
    const auto shares = s.todayShares(now);
    ASSERT_EQ(shares.size(), 1);
    EXPECT_EQ(shares[0].seconds, 2685);

    Store::Library stopped = library();
    // Logs into a copy that is not committed, so the session goes on and can be stopped again
    // below under different conditions.
    Access::logSession(s, stopped, now);
    ASSERT_EQ(stopped.trash[0].project->sessions.size(), 1);
    EXPECT_EQ(stopped.trash[0].project->sessions[0].start, clock(9, 5, 15));
    EXPECT_EQ(stopped.trash[0].project->sessions[0].seconds, 315);
    EXPECT_EQ(stopped.projects[0].sessions.size(), 2);

    // B gone for good: its mark is dropped before the split and A's two groups join.
    Store::Library gone = library();
    gone.trash.clear();
    ASSERT_TRUE(Access::commit(s, gone));
    // With B's mark dropped, the remaining marks all name A, so the 3000 seconds become one entry
    // instead of two with a gap for B.
    s.stopTimer();
    ASSERT_EQ(project(0).sessions.size(), 1);
    EXPECT_EQ(project(0).sessions[0].start, clock(9, 0));
    EXPECT_EQ(project(0).sessions[0].seconds, 3000);
}

TEST_F(TimerTest, UndoWithdrawsAMarkAndRedoBringsItBackWithItsElapsed)
{
    Store &s = store();
    s.startTimer(Store::todayID);
    now = clock(9, 5);
    complete(task(0, 0));
    const Store::Mark first = marks().value(0);
    EXPECT_EQ(first.elapsed, 300);

    now = clock(9, 8);
    // Undoing the completion moves its mark to the voided list instead of deleting it, which is
    // what lets redo find it again.
    s.undo();
    EXPECT_EQ(marks(), QList<Store::Mark>{});
    EXPECT_EQ(voided(), QList<Store::Mark>{first});

    now = clock(9, 12);
    // The mark returns with the 300 seconds it was made with. A newly made one would hold 720, the
    // count at 9:12, and would shift the split.
    s.redo();
    EXPECT_EQ(marks(), QList<Store::Mark>{first});
    EXPECT_EQ(voided(), QList<Store::Mark>{});

    // Reopened by hand and completed again: a new mark, and the withdrawn one stays withdrawn.
    reopen(task(0, 0));
    now = clock(9, 30);
    // The completion time differs from that of the withdrawn mark, so this counts as new work and
    // gets a mark of its own at 1800 seconds.
    complete(task(0, 0));
    ASSERT_EQ(marks().size(), 1);
    EXPECT_EQ(marks()[0].elapsed, 1800);
    EXPECT_EQ(marks()[0].completedAt, clock(9, 30));
    EXPECT_EQ(voided(), QList<Store::Mark>{first});

    // The file holds both lists exactly as committed.
    const Store::Library file = fileLibrary();
    ASSERT_TRUE(file.session);
    EXPECT_EQ(file.session->marks, session().marks);
    EXPECT_EQ(file.session->voided, session().voided);
    EXPECT_EQ(file.session->beganAt, clock(9, 0));
}

TEST_F(TimerTest, RejectingOrMovingADoneTaskKeepsItsMark)
{
    Store &s = store();
    s.startTimer(Store::todayID);
    now = clock(9, 5);
    complete(task(0, 0));
    complete(task(0, 1));
    complete(task(0, 2));
    ASSERT_EQ(marks().size(), 3);

    now = clock(9, 6);
    // The task stops being done but is closed as rejected rather than reopened, so the work behind
    // its mark still counts.
    editTask(task(0, 0), QStringLiteral("Reject or Restore"), [this](TodoItem &item) {
        item.isDone = false;
        item.completedAt.reset();
        item.isRejected = true;
        item.closedAt = now;
    });
    EXPECT_EQ(marks().size(), 3);

    // To another list: the task arrives open there and leaves a placeholder behind.
    Store::Library moved = library();
    TodoItem task1 = moved.projects[0].lists[0].items[1];
    TodoItem placeholder = makeItem(task1.text);
    placeholder.movedTo = moved.projects[0].lists[1].id;
    placeholder.linkedItemID = task1.id;
    placeholder.closedAt = now;
    // The placeholder takes over index 1, which leaves the third task at index 2 for the step
    // below.
    moved.projects[0].lists[0].items[1] = placeholder;
    task1.isDone = false;
    task1.completedAt.reset();
    moved.projects[0].lists[1].items.append(task1);
    // To the ideas: the task leaves the lists.
    TodoItem idea = moved.projects[0].lists[0].items.takeAt(2);
    idea.isDone = false;
    idea.completedAt.reset();
    moved.projects[0].ideas.append(idea);
    // Both moves are applied as one edit. The tasks are no longer done in their old place, yet
    // neither counts as reopened.
    ASSERT_TRUE(Access::apply(s, moved, QStringLiteral("Move Task")));
    EXPECT_EQ(marks().size(), 3);
    EXPECT_EQ(voided(), QList<Store::Mark>{});

    // Completing an idea marks nothing.
    Store::Library ideaDone = library();
    ideaDone.projects[0].ideas[0].isDone = true;
    ideaDone.projects[0].ideas[0].completedAt = now;
    ASSERT_TRUE(Access::apply(s, ideaDone, QStringLiteral("Complete")));
    EXPECT_EQ(marks().size(), 3);
}

TEST_F(TimerTest, CompletionsFromBeforeTheSessionOrOfProjectSessionsMakeNoMark)
{
    Store &s = store();
    now = clock(8, 0);
    complete(task(0, 0));
    now = clock(9, 0);
    s.startTimer(Store::todayID);
    reopen(task(0, 0));
    now = clock(9, 5);
    // Undo restores the completion time of 8:00 as well. It lies before the session began, so no
    // mark is made although the task turns done during the session.
    s.undo(); // the 8:00 completion comes back
    EXPECT_EQ(marks(), QList<Store::Mark>{});
    EXPECT_EQ(voided(), QList<Store::Mark>{}) << "written even though nothing changed";
    // An edit during a Today session writes the list even when it is empty, unlike a save of the
    // timer alone, which leaves it unset.
    ASSERT_TRUE(session().marks);

    s.startTimer(projectID(1));
    // Marks belong to Today. In a project's session the time already has an owner, so a completion
    // leaves the field unset.
    complete(task(1, 0));
    EXPECT_FALSE(session().marks);
}

TEST_F(TimerTest, TheTaskOperationsKeepMarksInStep)
{
    Store &s = store();
    s.startTimer(Store::todayID);
    now = clock(9, 5);
    s.toggleItem(task(0, 0));
    s.toggleItem(task(0, 1));
    s.toggleItem(task(0, 2));
    ASSERT_EQ(marks().size(), 3);
    EXPECT_EQ(marks()[0].elapsed, 300);

    now = clock(9, 6);
    s.toggleRejected(task(0, 0));
    s.move(task(0, 1), project(0).lists[1].id);
    s.moveToIdeas(task(0, 2));
    EXPECT_EQ(marks().size(), 3);
    EXPECT_EQ(voided(), QList<Store::Mark>{});

    // Undoing and redoing them brings the done tasks back without a second mark.
    const QList<Store::Mark> kept = marks();
    // Takes back the three moves in reverse, so the tasks are done again with the completion times
    // their marks hold. They match those marks and get no second one.
    for (int i = 0; i < 3; ++i)
        s.undo();
    EXPECT_EQ(marks(), kept);
    for (int i = 0; i < 3; ++i)
        s.redo();
    EXPECT_EQ(marks(), kept);
    EXPECT_EQ(voided(), QList<Store::Mark>{});

    s.toggleItem(task(1, 0));
    // A plain reopening, unlike rejecting or moving, withdraws the mark.
    s.toggleItem(task(1, 0)); // reopened
    ASSERT_EQ(voided().size(), 1);
    EXPECT_EQ(voided()[0].itemID, task(1, 0));
}

TEST_F(TimerTest, ReopeningWithdrawsOnlyTheTasksLatestMark)
{
    Store &s = store();
    s.startTimer(Store::todayID);
    now = clock(9, 5);
    s.toggleItem(task(0, 0));
    now = clock(9, 6);
    s.toggleRejected(task(0, 0));
    now = clock(9, 10);
    s.toggleItem(task(0, 0)); // done again, from rejected
    ASSERT_EQ(marks().size(), 2);
    const Store::Mark first = marks()[0];
    const Store::Mark second = marks()[1];
    EXPECT_EQ(second.elapsed, 600);

    now = clock(9, 12);
    s.toggleItem(task(0, 0));
    // The task has marks at 300 and 600 seconds. Reopening voids the one for the completion being
    // taken back; the first stays, since rejecting the task had not withdrawn it.
    EXPECT_EQ(marks(), QList<Store::Mark>{first});
    EXPECT_EQ(voided(), QList<Store::Mark>{second});
}

TEST_F(TimerTest, ADoneTaskBackFromTheTrashMakesNoMark)
{
    Store &s = store();
    s.startTimer(projectID(0));
    now = clock(9, 5);
    s.toggleItem(task(0, 0));
    s.deleteItem(task(0, 0));
    // The session begins at the very instant of the completion, so comparing times alone would not
    // rule out a mark. The task has to be recognised as coming from the trash.
    s.startTimer(Store::todayID); // begins when the task was completed
    ASSERT_EQ(library().trash.size(), 1);
    now = clock(9, 10);
    ASSERT_TRUE(s.restoreDeleted(library().trash[0].id));
    EXPECT_TRUE(project(0).lists[0].items[0].isDone);
    EXPECT_EQ(marks(), QList<Store::Mark>{});
}

TEST_F(TimerTest, UndoStopsAProjectTimerWhoseProjectItTakesAwayButNeverToday)
{
    struct Case {
        const char *name;
        std::function<void(Store &)> state;
        // Seconds expected in the project's log once undo has stopped its timer.
        Seconds logged;
    };
    const Case cases[] = {
        {"running", [](Store &) {}, 1200},
        {"paused", [](Store &s) { s.pauseTimer(); }, 600},
        {"on a break", [](Store &s) { s.takeBreak(30); }, 600},
    };
    for (const auto &[name, state, logged] : cases) {
        SetUp();
        Store &s = store();
        Store::Library added = library();
        added.projects.append(makeProject(QStringLiteral("C")));
        ASSERT_TRUE(Access::apply(s, added, QStringLiteral("New Project")));
        // Starting the timer records no undo step, so the undo below takes back the creation of C
        // while C is being timed.
        s.startTimer(projectID(3));
        now = clock(9, 10);
        state(s);
        now = clock(9, 20);
        // The session is logged into C before C disappears, so redo brings C back with its entry.
        // Running, that is 9:00 to 9:20; halted at 9:10, it is 600 seconds, as the 30-minute break
        // is not yet over.
        s.undo();
        EXPECT_FALSE(library().session) << name;
        EXPECT_EQ(library().projects.size(), 3) << name;
        s.redo();
        ASSERT_EQ(library().projects.size(), 4) << name;
        ASSERT_EQ(project(3).sessions.size(), 1) << name;
        EXPECT_EQ(project(3).sessions[0].seconds, logged) << name;
    }

    // The before side holds the project completed.
    SetUp();
    Store &s = store();
    Store::Library reopened = library();
    reopened.projects[2].isCompleted = false;
    ASSERT_TRUE(Access::apply(s, reopened, QStringLiteral("Edit Project")));
    s.startTimer(projectID(2));
    now = clock(9, 10);
    // The project stays in the library but becomes completed again, and a completed project cannot
    // be timed. The 600 seconds are logged into it and the session ends.
    s.undo();
    EXPECT_FALSE(library().session);
    EXPECT_TRUE(project(2).isCompleted);
    ASSERT_EQ(project(2).sessions.size(), 1);
    EXPECT_EQ(project(2).sessions[0].seconds, 600);

    // Today's session stays through undo and redo.
    Store::Library added = library();
    added.projects.append(makeProject(QStringLiteral("D")));
    ASSERT_TRUE(Access::apply(s, added, QStringLiteral("New Project")));
    s.startTimer(Store::todayID);
    // Takes away D while Today is being timed. That session names no project, so no change to the
    // projects can end it.
    s.undo();
    s.redo();
    EXPECT_EQ(s.activeProjectID(), Store::todayID);
}

TEST_F(TimerTest, TimerOnlySavesLeaveTheMarksAlone)
{
    Store &s = store();
    s.startTimer(Store::todayID);
    now = clock(9, 5);
    complete(task(0, 0));
    const auto before = session().marks;
    now = clock(9, 10);
    s.pauseTimer();
    s.takeBreak(5);
    now = clock(9, 20);
    // The break ran out at 9:15, so a stretch is running again at 9:20 and the absence takes
    // effect. The pause, the break and the absence each save the session and must carry the marks
    // along unchanged.
    s.markAway(clock(9, 19));
    EXPECT_EQ(session().marks, before);
}

} // namespace
