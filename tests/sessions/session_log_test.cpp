/*
 * Puts a real SessionLog widget over a test store and checks its rows, buttons and forms. A test
 * builds a Project and passes it to show(), which commits it to the store and brings a log on
 * screen. The test then acts through mouse, keys or direct store calls, and reads back both the
 * widget and the stored sessions. The log follows store changes by itself, so a test can call
 * saveSession or undo and look at the rows straight after. Showing the log matters, since Qt
 * reports a child of a hidden parent as not visible.
 */
#include "session_log.h"

#include "duration_fields.h"
#include "screenshots.h"
#include "sessions_fixture.h"
#include "store.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Joins title, detail and duration of each row into one string, in row order, so a single list
// comparison checks both texts and sorting.
QStringList titles(const SessionLog &log)
{
    QStringList result;
    for (LogRow *row : log.rows())
        result << row->title() + QStringLiteral(" ") + row->detail() + QStringLiteral(" ") + row->durationText();
    return result;
}

} // namespace

class SessionLogTest : public SessionsTest {
protected:
    // Can be called more than once in a test. The new log replaces the old one, so a reference
    // from an earlier call must not be used afterwards.
    SessionLog &show(Project project)
    {
        make(std::move(project));
        // Needs make() to have run, because that sets projectID and fills the store the log reads.
        log = std::make_unique<SessionLog>(&store(), projectID);
        log->resize(300, 500);
        log->show();
        // Lets pending show and layout events run, so visibility and mouse positions are settled
        // before the test goes on.
        QCoreApplication::processEvents();
        return *log;
    }
    void TearDown() override
    {
        // The log was given a pointer to the store, so it goes before the base class cleans up.
        log.reset();
        SessionsTest::TearDown();
    }
    std::unique_ptr<SessionLog> log;
};

TEST_F(SessionLogTest, EmptyTextOnlyWithoutSessionsAndEarlierTime)
{
    SessionLog &empty = show(makeProject(QStringLiteral("Home")));
    EXPECT_TRUE(empty.emptyText()->isVisible());
    EXPECT_FALSE(empty.earlierRow()->isVisible());
    EXPECT_FALSE(empty.showAllButton()->isVisible());
    EXPECT_EQ(empty.addButton()->toolTip(), QStringLiteral("Add a session"));

    Project earlier = makeProject(QStringLiteral("Old"));
    // Time without a session behind it is enough to replace the empty text with a row of its own.
    earlier.earlierSeconds = 45;
    SessionLog &withEarlier = show(earlier);
    EXPECT_FALSE(withEarlier.emptyText()->isVisible());
    EXPECT_TRUE(withEarlier.earlierRow()->isVisible());
    EXPECT_EQ(withEarlier.earlierRow()->durationText(), QStringLiteral("45 sec"));
    EXPECT_EQ(withEarlier.earlierRow()->detail(), QStringLiteral("Before sessions were kept"));
}

TEST_F(SessionLogTest, DaysTimesAndOrder)
{
    // now is Wednesday 2023-03-08 20:26:40 UTC.
    const Instant midnight = now - 73600;
    Project project = makeProject(QStringLiteral("Home"));
    // The fraction is dropped in the text: 5400.7 seconds shows as 1 hr 30 min.
    const WorkSession first = session(now - 600, 5400.7);
    // Same start as first but another id and length, which makes the order of equal starts
    // visible.
    const WorkSession twin = session(now - 600, 45);
    // now is 20:26:40, or 73600 seconds past midnight, so 200 seconds before midnight is 23:56:40
    // on the day before.
    const WorkSession lateYesterday = session(midnight - 200, 3600); // logged after midnight
    const WorkSession older = session(now - 5 * 86400, 60 * 90);
    // Stored out of order on purpose. Rows come newest start first, and the two equal starts keep
    // their stored order, first before twin.
    project.sessions = {older, first, lateYesterday, twin};
    SessionLog &l = show(project);
    EXPECT_EQ(titles(l), (QStringList{
                             QStringLiteral("Today 8:16\u202FPM 1 hr 30 min"),
                             QStringLiteral("Today 8:16\u202FPM 45 sec"),
                             QStringLiteral("Yesterday 11:56\u202FPM 1 hr"),
                             QStringLiteral("Fri, Mar 3 8:26\u202FPM 1 hr 30 min"),
                         }));
    EXPECT_EQ(l.rows()[0]->toolTip(), QStringLiteral("Edit"));
}

TEST_F(SessionLogTest, ShowAllPastFiveSessions)
{
    Project project = makeProject(QStringLiteral("Home"));
    // Starts run from one to five hours before now, which fills the short list exactly without
    // going past it.
    for (int i = 0; i < 5; ++i)
        project.sessions.append(session(now - 3600 * (i + 1), 600));
    SessionLog &five = show(project);
    EXPECT_EQ(five.rows().size(), 5);
    EXPECT_FALSE(five.showAllButton()->isVisible());

    // The sixth session is the oldest, so it is the one left out until the list is expanded.
    project.sessions.append(session(now - 86400 * 3, 600));
    SessionLog &six = show(project);
    EXPECT_EQ(six.rows().size(), 5);
    ASSERT_TRUE(six.showAllButton()->isVisible());
    EXPECT_EQ(six.showAllButton()->text(), QStringLiteral("Show All 6"));
    // One click expands the list and turns the same button into the way back.
    QTest::mouseClick(six.showAllButton(), Qt::LeftButton);
    EXPECT_EQ(six.rows().size(), 6);
    EXPECT_EQ(six.showAllButton()->text(), QStringLiteral("Show Fewer"));
    saveScreenshots(&six, QStringLiteral("session-log"), QStringLiteral("all"));
}

TEST_F(SessionLogTest, DeleteFromTheMenuAndUndoKeepRowsInPlace)
{
    Project project = makeProject(QStringLiteral("Home"));
    const WorkSession a = session(now - 100, 600);
    const WorkSession b = session(now - 200, 700);
    project.sessions = {a, b};
    SessionLog &l = show(project);
    // Remembers the widget itself, not its text, to prove later that the log reuses the row
    // instead of building a new one.
    LogRow *kept = l.row(a.id);
    // The event is sent straight to the row, so it needs both the local point and the matching
    // global one.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), l.row(b.id)->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(l.row(b.id), &menuEvent);
    auto *menu = l.findChild<QMenu *>(QStringLiteral("sessionMenu"));
    ASSERT_TRUE(menu);
    QStringList items;
    for (QAction *action : menu->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Edit\u2026"), QStringLiteral("Delete")}));
    // Triggering the action runs the delete without a click on the popup.
    menu->findChild<QAction *>(QStringLiteral("deleteSessionAction"))->trigger();
    EXPECT_EQ(sessions().size(), 1);
    EXPECT_EQ(l.rows().size(), 1);
    EXPECT_EQ(l.row(a.id), kept);
    EXPECT_EQ(store().notice()->text, QStringLiteral("Session deleted"));
    store().undo();
    ASSERT_EQ(l.rows().size(), 2);
    // The surviving row is still the same widget, and the restored one returns below it because b
    // started earlier.
    EXPECT_EQ(l.rows()[0], kept);
    // 700 seconds is 11 minutes 40 seconds, and the text rounds down to whole minutes.
    EXPECT_EQ(l.rows()[1]->durationText(), QStringLiteral("11 min"));
}

TEST_F(SessionLogTest, AnOpenFormSurvivesOtherChangesAndClosesWhenItsSessionGoes)
{
    Project project = makeProject(QStringLiteral("Home"));
    const WorkSession a = session(now - 100, 600);
    project.sessions = {a};
    SessionLog &l = show(project);
    store().saveSession(projectID, session(now - 50, 300)); // added elsewhere
    // A newly saved session is appended to the stored list, so the last entry carries the new id.
    const QUuid added = sessions().last().id;
    QTest::mouseClick(l.row(added), Qt::LeftButton);
    ASSERT_TRUE(l.form());
    EXPECT_EQ(l.form()->sessionID(), added);
    saveScreenshots(l.form(), QStringLiteral("session-form"), QStringLiteral("edit"));
    // Differs from the stored 300 seconds, so a form that reloaded from the store would lose the
    // 20 and fail below.
    l.form()->fields()->minutesField()->setValue(20); // unsaved typing
    // Turns null if the form is deleted, which keeps the later checks from touching a dead object.
    QPointer<SessionForm> form = l.form();

    // Another session changes: the form stays open with its values.
    store().saveSession(projectID, {a.id, a.start, 900});
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->fields()->minutes(), 20);

    // An undo elsewhere takes the edited session away: its form closes unsaved.
    store().undo();
    // The first undo puts a back from 900 to 600 seconds, the second takes the added session out
    // again.
    store().undo();
    EXPECT_EQ(sessions(), QList<WorkSession>{a});
    QCoreApplication::processEvents();
    // Both outcomes count as closed: the form already deleted, or still there but hidden.
    EXPECT_TRUE(!form || !form->isVisible());
    EXPECT_FALSE(l.row(added));
    // Checked again after the events ran, to show that closing the form did not write its 20
    // minutes back.
    EXPECT_EQ(sessions(), QList<WorkSession>{a});
}

TEST_F(SessionLogTest, EarlierTimeSetToZeroLeavesTheLog)
{
    Project project = makeProject(QStringLiteral("Home"));
    // 7200 seconds is exactly 2 hours, so the minutes are already zero and changing the hours
    // alone brings the total to zero.
    project.earlierSeconds = 7200;
    SessionLog &l = show(project);
    QTest::mouseClick(l.earlierRow(), Qt::LeftButton);
    ASSERT_TRUE(l.earlierForm());
    auto *hours = l.earlierForm()->fields()->hoursField();
    hours->edit()->setFocus();
    // With the old number selected, the typed 0 replaces it instead of being added to its digits.
    hours->edit()->selectAll();
    QTest::keyClicks(hours->edit(), QStringLiteral("0"));
    QTest::keyClick(hours->edit(), Qt::Key_Return);
    EXPECT_EQ(stored().earlierSeconds, 0);
    QCoreApplication::processEvents();
    // The row object stays and is only hidden, so it can still be asked here.
    EXPECT_FALSE(l.earlierRow()->isVisible());
    EXPECT_TRUE(l.emptyText()->isVisible());
}

TEST_F(SessionLogTest, AddButtonOpensTheAddForm)
{
    SessionLog &l = show(makeProject(QStringLiteral("Home")));
    QTest::mouseClick(l.addButton(), Qt::LeftButton);
    ASSERT_TRUE(l.form());
    // No id means the form will create a session rather than change one.
    EXPECT_FALSE(l.form()->sessionID());
    // Return accepts the form untouched, so the row below shows its default length of 30 minutes.
    QTest::keyClick(l.form(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(l.rows().size(), 1);
    EXPECT_EQ(l.rows()[0]->title(), QStringLiteral("Today"));
    EXPECT_EQ(l.rows()[0]->durationText(), QStringLiteral("30 min"));
}
