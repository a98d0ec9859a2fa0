/*
 * Tests how the store logs, assigns, edits and adds up working time. Each test starts with two
 * projects, one logged session and two unassigned ones, committed at 9:00 Berlin time on 8 March.
 * The tests then move the clock by hand between timer calls, or commit a changed copy of the
 * library, and check sessions, undo labels, notices and the saved file. The later ones check how
 * much of a session falls on a given local day.
 */
#include "store_fixture.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

using Access = StoreTestAccess;

const QTimeZone berlin("Europe/Berlin");

// Turns a Berlin wall-clock time into the store's seconds: 9:00 on 8 March is 8:00 UTC, and
// subtracting the offset moves it from the Unix epoch to the store's own. Dividing by 1000.0 keeps
// fractions.
Instant at(QDate day, int hour, int minute)
{
    const QDateTime date(day, QTime(hour, minute), berlin);
    return double(date.toMSecsSinceEpoch()) / 1000.0 - unixEpochOffset;
}

const QDate march7(2023, 3, 7);
const QDate march8(2023, 3, 8);

WorkSession session(Instant start, Seconds seconds)
{
    return WorkSession{QUuid::createUuid(), start, seconds};
}

class TimeTest : public StoreTest {
protected:
    void SetUp() override
    {
        now = at(march8, 9, 0);
        Project a = makeProject(QStringLiteral("A"), {makeList(QStringLiteral("To Do"))});
        a.sessions = {s0};
        Project b = makeProject(QStringLiteral("B"), {makeList(QStringLiteral("To Do"))});
        Store::Library initial;
        initial.projects = {a, b};
        initial.unassigned = {u1, u2};
        Store &s = open();
        // Pinning the zone keeps day boundaries independent of the machine that runs the tests.
        s.setTimeZone(berlin);
        // Committing directly leaves no undo step behind, so the labels and stack sizes checked
        // later come from the test's own edits.
        ASSERT_TRUE(Access::commit(s, initial));
    }

    const Store::Library &library() { return store().committed(); }
    QUuid projectID(qsizetype i) { return library().projects[i].id; }
    const QList<WorkSession> &sessions(qsizetype i) { return library().projects[i].sessions; }
    std::optional<QString> noticeText()
    {
        if (!store().notice())
            return std::nullopt;
        return store().notice()->text;
    }
    // Logs `seconds` of Today with no completions into the unassigned time.
    void logToday(Seconds seconds)
    {
        // Time run under the Today id belongs to no project, so stopping puts it into the
        // unassigned list. The clock must move between start and stop, as the difference is what
        // gets logged.
        store().startTimer(Store::todayID);
        now += seconds;
        store().stopTimer();
    }

    // These are kept as members so that tests can compare against the very sessions that were
    // committed, ids included. The two unassigned ones add up to 900 s.
    const WorkSession s0 = session(at(march8, 7, 0), 900);
    const WorkSession u1 = session(at(march8, 8, 0), 600);
    const WorkSession u2 = session(at(march8, 8, 20), 300);
};

TEST_F(TimeTest, AProjectSessionIsLoggedAtItsStartWithItsCountedTime)
{
    Store &s = store();
    s.startTimer(projectID(1));
    now = at(march8, 9, 20);
    s.pauseTimer();
    now = at(march8, 9, 40);
    s.startTimer(projectID(1));
    now = at(march8, 9, 50);
    // The running stretches are 9:00 to 9:20 and 9:40 to 9:50, so 1200 + 600 = 1800 s are counted.
    // The pause is left out, yet the session still starts at 9:00.
    s.stopTimer();
    ASSERT_EQ(sessions(1).size(), 1);
    EXPECT_EQ(sessions(1)[0].start, at(march8, 9, 0));
    EXPECT_EQ(sessions(1)[0].seconds, 1800);
    EXPECT_EQ(fileLibrary().projects[1].sessions, sessions(1));
}

TEST_F(TimeTest, ATimeWhoseProjectIsGoneIsDropped)
{
    Store &s = store();
    s.startTimer(projectID(1));
    Store::Library copy = library();
    // The project disappears while its timer runs. The 600 s that follow must not end up in the
    // other project or in the unassigned time.
    copy.projects.removeAt(1);
    ASSERT_TRUE(Access::commit(s, copy));
    now += 600;
    s.stopTimer();
    EXPECT_FALSE(library().session);
    EXPECT_EQ(sessions(0), QList<WorkSession>{s0});
    EXPECT_EQ(library().unassigned, (QList<WorkSession>{u1, u2}));
}

TEST_F(TimeTest, AssigningAppendsTheUnassignedSessionsUnchanged)
{
    Store &s = store();
    EXPECT_EQ(s.unassignedSeconds(), 900);
    s.settleUnassigned(projectID(0));
    EXPECT_EQ(sessions(0), (QList<WorkSession>{s0, u1, u2}));
    EXPECT_TRUE(library().unassigned.isEmpty());
    EXPECT_EQ(s.unassignedSeconds(), 0);
    EXPECT_EQ(s.undoLabel(), QStringLiteral("Assign Time"));
    EXPECT_EQ(noticeText(), QStringLiteral("Time added"));
    EXPECT_EQ(fileLibrary().projects[0].sessions, sessions(0));
    EXPECT_TRUE(fileLibrary().unassigned.isEmpty());
    // The flag marks this step as an edit of time.
    EXPECT_TRUE(StoreTestAccess::undoStack(s).last().editsTime);

    s.undo();
    EXPECT_EQ(sessions(0), QList<WorkSession>{s0});
    EXPECT_EQ(library().unassigned, (QList<WorkSession>{u1, u2}));
}

TEST_F(TimeTest, DiscardingEmptiesTheUnassignedTime)
{
    Store &s = store();
    s.settleUnassigned(std::nullopt);
    EXPECT_TRUE(library().unassigned.isEmpty());
    EXPECT_EQ(sessions(0), QList<WorkSession>{s0});
    EXPECT_EQ(s.undoLabel(), QStringLiteral("Discard Time"));
    EXPECT_EQ(noticeText(), QStringLiteral("Time discarded"));
    s.undo();
    EXPECT_EQ(library().unassigned, (QList<WorkSession>{u1, u2}));
}

TEST_F(TimeTest, AssigningToAMissingProjectChangesNothing)
{
    // Comparing the file's bytes shows that the call wrote no different content, beyond leaving
    // the library in memory alike.
    const QByteArray before = fileBytes();
    store().settleUnassigned(QUuid::createUuid());
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(library().unassigned, (QList<WorkSession>{u1, u2}));
    EXPECT_FALSE(store().notice());
    EXPECT_FALSE(store().undoLabel());
}

TEST_F(TimeTest, SettlingNothingAnnouncesNothing)
{
    Store &s = store();
    s.settleUnassigned(std::nullopt);
    s.setEarlierTime(projectID(1), 60);
    // Both ways of settling are tried, assigning and discarding. The stack stays at 2, the discard
    // and the earlier-time edit, so an empty settle adds no step.
    for (const auto &target : {std::optional<QUuid>(projectID(0)), std::optional<QUuid>()}) {
        s.settleUnassigned(target);
        EXPECT_FALSE(s.notice()) << "an Undo button here would undo an older edit";
        EXPECT_EQ(s.undoLabel(), QStringLiteral("Edit Earlier Time"));
        EXPECT_EQ(StoreTestAccess::undoStack(s).size(), 2);
    }
}

TEST_F(TimeTest, UndoingAnAssignmentGivesTheTimeBackAndKeepsNewerTime)
{
    Store &s = store();
    s.settleUnassigned(projectID(0));
    logToday(1200); // new unassigned time
    // value(0) gives a default session when the list is empty, so a failure shows up in the
    // comparisons below instead of as an out-of-range access.
    const WorkSession u3 = library().unassigned.value(0);
    s.startTimer(projectID(0));
    now += 300;
    s.stopTimer(); // new logged time in A
    const WorkSession s2 = sessions(0).last();
    ASSERT_EQ(sessions(0), (QList<WorkSession>{s0, u1, u2, s2}));

    // Undo moves back just u1 and u2 instead of restoring an old copy of both lists. The newer u3
    // and s2 therefore stay, and the returned sessions go behind u3.
    s.undo();
    EXPECT_EQ(library().unassigned, (QList<WorkSession>{u3, u1, u2}));
    EXPECT_EQ(sessions(0), (QList<WorkSession>{s0, s2}));
    EXPECT_EQ(s.redoLabel(), QStringLiteral("Assign Time"));

    // Redo appends again, so u1 and u2 now follow s2, although they stood before it the first
    // time.
    s.redo();
    EXPECT_EQ(library().unassigned, QList<WorkSession>{u3});
    EXPECT_EQ(sessions(0), (QList<WorkSession>{s0, s2, u1, u2}));
}

TEST_F(TimeTest, DeletingASessionAnnouncesOnlyWhenOneWasDeleted)
{
    Store &s = store();
    const WorkSession s1 = session(at(march8, 7, 30), 120);
    s.saveSession(projectID(0), s1);
    s.deleteSession(projectID(0), s0.id);
    EXPECT_EQ(sessions(0), QList<WorkSession>{s1});
    EXPECT_EQ(s.undoLabel(), QStringLiteral("Delete Session"));
    EXPECT_EQ(noticeText(), QStringLiteral("Session deleted"));

    // The session is already gone, so this call must neither leave the previous notice showing nor
    // add a third step to the add and the delete.
    s.deleteSession(projectID(0), s0.id);
    EXPECT_FALSE(s.notice());
    EXPECT_EQ(StoreTestAccess::undoStack(s).size(), 2);

    const QByteArray before = fileBytes();
    s.deleteSession(QUuid::createUuid(), s1.id);
    EXPECT_EQ(fileBytes(), before);

    s.undo();
    EXPECT_EQ(sessions(0), (QList<WorkSession>{s1, s0})) << "the deleted session comes back at the end";
}

TEST_F(TimeTest, SavingASessionEditsInPlaceOrAppends)
{
    Store &s = store();
    const WorkSession s1 = session(at(march8, 7, 30), 120);
    s.saveSession(projectID(0), s1);
    EXPECT_EQ(sessions(0), (QList<WorkSession>{s0, s1}));
    EXPECT_EQ(s.undoLabel(), QStringLiteral("Add Session"));

    // The copy keeps the id of s0, which makes the save replace that entry in its place; a session
    // with an unknown id is appended.
    WorkSession edited = s0;
    edited.seconds = 1500;
    edited.start = at(march8, 6, 0);
    s.saveSession(projectID(0), edited);
    EXPECT_EQ(sessions(0), (QList<WorkSession>{edited, s1}));
    EXPECT_EQ(s.undoLabel(), QStringLiteral("Edit Session"));
    EXPECT_FALSE(s.notice());

    s.undo();
    EXPECT_EQ(sessions(0), (QList<WorkSession>{s0, s1}));
    s.undo();
    EXPECT_EQ(sessions(0), QList<WorkSession>{s0});

    const QByteArray before = fileBytes();
    // NaN is tried separately from zero and negatives because it compares false with everything: a
    // test for seconds <= 0 alone would let it through.
    for (const Seconds bad : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()})
        s.saveSession(projectID(0), session(now, bad));
    s.saveSession(QUuid::createUuid(), session(now, 60));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(sessions(0), QList<WorkSession>{s0});
}

TEST_F(TimeTest, EarlierTimeIsNeverNegative)
{
    Store &s = store();
    s.setEarlierTime(projectID(0), 3600);
    EXPECT_EQ(library().projects[0].earlierSeconds, 3600);
    EXPECT_EQ(s.undoLabel(), QStringLiteral("Edit Earlier Time"));
    // A negative value is stored as 0 and still counts as an edit, so one undo returns to 3600.
    s.setEarlierTime(projectID(0), -5);
    EXPECT_EQ(library().projects[0].earlierSeconds, 0);
    s.undo();
    EXPECT_EQ(library().projects[0].earlierSeconds, 3600);

    const QByteArray before = fileBytes();
    s.setEarlierTime(QUuid::createUuid(), 60);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(TimeTest, TimeWorkedClipsEverySessionToTheLocalDay)
{
    Store::Library copy = library();
    copy.unassigned = {session(at(march8, 14, 0), 300)};
    // The first session runs from 23:30 to 0:30 and gives each day 1800 s. The one with -50 s must
    // add nothing rather than reduce the sum.
    copy.projects[0].sessions = {session(at(march7, 23, 30), 3600), session(at(march8, 12, 0), -50)};
    // Earlier time has no date, so none of these 10000 s may appear in a day's total.
    copy.projects[0].earlierSeconds = 10000;
    copy.projects[1].isCompleted = true;
    copy.projects[1].sessions = {session(at(march8, 10, 0), 600)};
    Project trashed = makeProject(QStringLiteral("Trashed"));
    trashed.sessions = {session(at(march8, 11, 0), 700)};
    DeletedEntry entry;
    entry.id = QUuid::createUuid();
    entry.projectID = trashed.id;
    entry.project = trashed;
    // A project in the trash does not count, so its 700 s are missing from the sum for 8 March,
    // while the completed project's 600 s are in it.
    copy.trash = {entry};
    ASSERT_TRUE(Access::commit(store(), copy));

    EXPECT_EQ(store().timeWorked(march7), 1800);
    EXPECT_EQ(store().timeWorked(march8), 1800 + 600 + 300);
    EXPECT_EQ(store().timeWorked(QDate(2023, 3, 9)), 0);

    // The days are those of the store's zone: in UTC the late session lies wholly on the 7th.
    store().setTimeZone(QTimeZone::utc());
    EXPECT_EQ(store().timeWorked(march7), 3600);
    EXPECT_EQ(store().timeWorked(march8), 600 + 300);
}

TEST_F(TimeTest, ADayWithAClockChangeIsAsLongAsItIs)
{
    Store::Library copy = library();
    copy.unassigned.clear();
    // Starting at noon the day before, 48 hours cover the whole of 26 March, when Berlin's clocks
    // skip an hour. The result must be 23 hours, which a fixed day length of 86400 s would miss.
    copy.projects[0].sessions = {session(at(QDate(2023, 3, 25), 12, 0), 48 * 3600)};
    ASSERT_TRUE(Access::commit(store(), copy));
    EXPECT_EQ(store().timeWorked(QDate(2023, 3, 26)), 23 * 3600);
}

TEST_F(TimeTest, TheLiveSessionCountsItsTimeAtItsStartAndItsRunningStretchWhereItRuns)
{
    Store::Library copy = library();
    copy.unassigned.clear();
    copy.projects[0].sessions.clear();
    ASSERT_TRUE(Access::commit(store(), copy));
    Store &s = store();

    // Running since before midnight: only the part after midnight is today's.
    now = at(march7, 23, 50);
    s.startTimer(projectID(0));
    now = at(march8, 0, 30);
    EXPECT_EQ(s.timeWorked(march8), 1800);
    EXPECT_EQ(s.timeWorked(march7), 600);
    s.stopTimer();

    // Counted time sits at the session's start; a pause counts nothing.
    copy = library();
    // Stopping logged the 2400 s of the first half in this project; they are removed so that the
    // sums below come from the live session alone.
    copy.projects[0].sessions.clear();
    ASSERT_TRUE(Access::commit(s, copy));
    now = at(march7, 23, 0);
    s.startTimer(Store::todayID);
    now = at(march7, 23, 50);
    s.pauseTimer();
    now = at(march8, 0, 10);
    s.startTimer(Store::todayID);
    now = at(march8, 0, 30);
    // The stretch from 23:00 to 23:50 gives 3000 s to the 7th, and the one from 0:10 to 0:30 gives
    // 1200 s to the 8th.
    EXPECT_EQ(s.timeWorked(march7), 3000);
    EXPECT_EQ(s.timeWorked(march8), 1200);
}

TEST_F(TimeTest, ASessionWithoutABeginningIsPlacedBackFromNow)
{
    Store::Library copy = library();
    copy.unassigned.clear();
    copy.projects[0].sessions.clear();
    // Only the counted time and the start of the running stretch are set, so nothing tells when
    // the session first began.
    Store::Session running;
    running.projectID = copy.projects[1].id;
    running.accumulated = 600;
    running.startedAt = at(march8, 0, 0);
    copy.session = running;
    ASSERT_TRUE(Access::commit(store(), copy));
    Store &s = store();

    // At 0:05 the counted 600 s are placed from 23:55 to 0:05, half on each day. The running
    // stretch since midnight adds its own 300 s to the 8th.
    now = at(march8, 0, 5);
    EXPECT_EQ(s.timeWorked(march7), 300) << "the counted 600 s sit just before now";
    EXPECT_EQ(s.timeWorked(march8), 300 + 300);

    s.stopTimer();
    ASSERT_EQ(sessions(1).size(), 1);
    // Once stopped, the whole 900 s are placed back from now: 0:05 less 15 minutes is 23:50.
    EXPECT_EQ(sessions(1)[0].start, at(march7, 23, 50));
    EXPECT_EQ(sessions(1)[0].seconds, 900);
}

} // namespace
