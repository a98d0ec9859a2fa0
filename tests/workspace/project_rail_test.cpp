#include "project_rail.h"

#include "screenshots.h"
#include "workspace_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

namespace {

class RailTest : public WorkspaceTest {
protected:
    ProjectRail *rail() { return workspace->rail(); }
    KeyedRowsModel *model() { return rail()->model(); }
    // Gives the rows in shown order, including rows that are not projects, such as the note "No
    // completed projects".
    QStringList names()
    {
        QStringList result;
        for (const KeyedRowsModel::Row &row : model()->rows())
            result << row.data.value(ProjectRowDelegate::nameRole).toString();
        return result;
    }
    // Takes the first row with a matching name, so projects within a test need distinct names. An
    // unknown name gives an invalid QVariant, which reads as false, 0 or an empty string.
    QVariant role(const QString &name, int role)
    {
        for (const KeyedRowsModel::Row &row : model()->rows()) {
            if (row.data.value(ProjectRowDelegate::nameRole).toString() == name)
                return row.data.value(role);
        }
        return {};
    }
    void clickRow(int row)
    {
        QListView *list = rail()->list();
        // The rectangle is in viewport coordinates, and the click lands 20 pixels left of its
        // center.
        const QRect rect = list->visualRect(model()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(20, 0));
    }
};

// Puts the open tasks first and the done ones after them, an order other tests rely on when they
// toggle items[0]. withTasks(3, 1) gives four items, three of them still to do.
TodoList withTasks(int open, int done)
{
    QList<TodoItem> items;
    for (int i = 0; i < open; ++i)
        items.append(makeItem(QStringLiteral("open %1").arg(i)));
    for (int i = 0; i < done; ++i) {
        TodoItem item = makeItem(QStringLiteral("done %1").arg(i));
        item.isDone = true;
        item.completedAt = 600000000;
        items.append(item);
    }
    return makeList(QStringLiteral("tasks"), items);
}

} // namespace

TEST_F(RailTest, TodayRowFollowsShowTodayAndTheDueCount)
{
    TodoList due = withTasks(3, 1);
    due.deadline = now - 3600; // due today or overdue
    make({makeProject(QStringLiteral("Garden"), {due})});
    show();
    TodayRow *today = rail()->todayRow();
    EXPECT_TRUE(today->isVisible());
#if __has_include("agenda.h")
    // The done task does not count, so four items give three. The text is checked only in builds
    // that have the agenda header.
    EXPECT_EQ(today->toolTip(), QStringLiteral("Today, 3 open tasks due"));
#endif
    QTest::mouseClick(today, Qt::LeftButton);
    EXPECT_EQ(route->page(), Route::Page::today);
    // No project row is selected while Today shows.
    EXPECT_FALSE(role(QStringLiteral("Garden"), ProjectRowDelegate::selectedRole).toBool());
    set("showToday", false);
    // Switching the row off while its page is showing must also move the route, or the window
    // would stay on a page with no entry in the rail.
    EXPECT_FALSE(today->isVisible());
    EXPECT_EQ(route->page(), Route::Page::project);
}

TEST_F(RailTest, NothingDueIsJustToday)
{
    make({makeProject(QStringLiteral("Garden"), {withTasks(2, 0)})});
    show();
    EXPECT_EQ(rail()->todayRow()->toolTip(), QStringLiteral("Today"));
    // The two open tasks sit in a list that gets no deadline, so they add nothing to the count and
    // the tooltip carries no number.
    EXPECT_EQ(rail()->todayRow()->count(), 0);
}

TEST_F(RailTest, ClickingTheShownProjectKeepsItsList)
{
    TodoList a1 = makeList(QStringLiteral("a1"));
    TodoList a2 = makeList(QStringLiteral("a2"));
    Project a = makeProject(QStringLiteral("A"), {a1, a2});
    Project b = makeProject(QStringLiteral("B"), {makeList(QStringLiteral("b1"))});
    make({a, b});
    show();
    // Watches the model during the clicks and aborts the test when its signals and its contents
    // disagree.
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    route->setList(a2.id);
    clickRow(0);
    // The project is already showing, so the click may not fall back to its first list, a1.
    EXPECT_EQ(route->list(), a2.id);
    clickRow(1);
    EXPECT_EQ(route->project(), b.id);
    route->setPage(Route::Page::today);
    // From the Today page the same click on the current project does act: it leads back to the
    // project page.
    clickRow(1);
    EXPECT_EQ(route->page(), Route::Page::project);
}

TEST_F(RailTest, CompletedSectionAndToggle)
{
    make({makeProject(QStringLiteral("A"))});
    show();
    QToolButton *toggle = rail()->completedButton();
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show completed projects"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(defaults->boolean(QStringLiteral("showCompleted")));
    // The tooltip names what the next click will do, so it flips along with the setting.
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide completed projects"));
    EXPECT_EQ(toggle->property("symbol").toString(), QStringLiteral("archivebox.fill"));
    // With no completed project, the opened section holds a single note row.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("A"), QStringLiteral("No completed projects")}));
    set("compactProjects", true);
    // Compact mode drops the note row even though completed projects are still switched on.
    EXPECT_EQ(names(), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(rail()->newProjectButton()->toolButtonStyle() == Qt::ToolButtonIconOnly);
    EXPECT_EQ(rail()->newProjectButton()->toolTip(), QStringLiteral("New project"));
}

TEST_F(RailTest, DraggingReordersActiveProjectsAroundHiddenCompletedOnes)
{
    Project a = makeProject(QStringLiteral("A"));
    Project b = completedProject(QStringLiteral("B"));
    Project c = makeProject(QStringLiteral("C"));
    Project d = makeProject(QStringLiteral("D"));
    make({a, b, c, d});
    show();
    // Both spies have to be in place before the drop, or its signals would be missed.
    QSignalSpy reset(model(), &QAbstractItemModel::modelReset);
    QSignalSpy moved(model(), &QAbstractItemModel::rowsMoved);
    // Rows count only what is shown. B is completed and hidden, so D is row 2 here but index 3 in
    // the store.
    QMimeData *data = model()->mimeData({model()->index(2)}); // D
    model()->dropMimeData(data, Qt::MoveAction, 0, 0, {});
    delete data;
    QStringList order;
    for (const Project &p : store().committed().projects)
        order << p.name;
    // The active projects take turns in the slots they held before, 0, 2 and 3, while the hidden B
    // keeps slot 1. The new active order D, A, C therefore becomes D, B, A, C.
    EXPECT_EQ(order, (QStringList{QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("C")}));
    // The rows must move and not be reset, since a reset makes the view drop its selection and
    // current row.
    EXPECT_EQ(reset.size(), 0);
    EXPECT_GE(moved.size(), 1);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Reorder Projects"));

    // Recency order: nothing can be picked up.
    set("recentProjects", true);
    EXPECT_FALSE(model()->flags(model()->index(0)) & Qt::ItemIsDragEnabled);
}

TEST_F(RailTest, RowsBadgesMarksAndHelp)
{
    QList<TodoItem> many;
    for (int i = 0; i < 100; ++i)
        many.append(makeItem(QStringLiteral("t")));
    Project garden = makeProject(QStringLiteral("Garden"), {withTasks(3, 2)});
    Project big = makeProject(QStringLiteral("Big"), {makeList(QStringLiteral("l"), many)});
    Project one = makeProject(QStringLiteral("One"), {withTasks(1, 0)});
    // Set before the window is shown, so the completed project is part of the first picture.
    Project done = completedProject(QStringLiteral("Done"), {withTasks(4, 0)});
    set("showCompleted", true);
    make({garden, big, one, done});
    show();
    EXPECT_EQ(role(QStringLiteral("Garden"), Qt::ToolTipRole).toString(), QStringLiteral("Garden"));
    EXPECT_EQ(role(QStringLiteral("Garden"), Qt::AccessibleTextRole).toString(), QStringLiteral("Garden, 3 tasks left"));
    EXPECT_EQ(role(QStringLiteral("One"), Qt::AccessibleTextRole).toString(), QStringLiteral("One, 1 tasks left"));
    saveScreenshots(workspace.get(), QStringLiteral("rail"), QStringLiteral("full"));
    set("compactProjects", true);
    // The compact tooltip adds the count; in the normal layout the tooltip is the name alone.
    EXPECT_EQ(role(QStringLiteral("Garden"), Qt::ToolTipRole).toString(), QStringLiteral("Garden, 3 tasks left"));
    // The row carries the full number, with no cap at two digits.
    EXPECT_EQ(role(QStringLiteral("Big"), ProjectRowDelegate::remainingRole).toInt(), 100);
    store().startTimer(garden.id);
    EXPECT_TRUE(role(QStringLiteral("Garden"), ProjectRowDelegate::timerRole).toBool());
    saveScreenshots(workspace.get(), QStringLiteral("rail"), QStringLiteral("compact-badges"));
    set("railBadge", QStringLiteral("progress"));
    saveScreenshots(workspace.get(), QStringLiteral("rail"), QStringLiteral("compact-progress"));
    // Starting the timer under todayID takes the mark off Garden without a separate stop.
    store().startTimer(Store::todayID);
    EXPECT_FALSE(role(QStringLiteral("Garden"), ProjectRowDelegate::timerRole).toBool());
}

TEST_F(RailTest, ProjectMenuReachesItsCalls)
{
    Project garden = makeProject(QStringLiteral("Garden"));
    Project home = makeProject(QStringLiteral("Home"));
    make({garden, home});
    show();
    QSignalSpy edits(workspace.get(), &Workspace::editRequested);
    QMenu *menu = rail()->menuFor(model()->index(0));
    ASSERT_TRUE(menu);
    const QList<QAction *> actions = menu->actions();
    // The separator counts as an action, so deletion sits at index 3. Stopping here on another
    // size keeps the indexing below in range.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Project Settings\u2026"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Complete Project"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Delete Project\u2026"));
    actions[0]->trigger();
    // The settings entry only emits a request; the rail itself changes nothing in the project.
    ASSERT_EQ(edits.size(), 1);
    actions[3]->trigger();
    ASSERT_TRUE(workspace->removal());
    EXPECT_EQ(workspace->removal()->name, QStringLiteral("Garden"));
    EXPECT_EQ(store().committed().projects.size(), 2); // only asked
    workspace->setRemoval(std::nullopt);
    // Completing acts at once, unlike deleting. Garden stays in the store but leaves the rows,
    // because completed projects are hidden.
    actions[1]->trigger();
    EXPECT_TRUE(store().committed().projects[0].isCompleted);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Home")});
    // The caller owns the menu. The action pointers above belong to it and are not used after
    // this.
    delete menu;
    EXPECT_FALSE(rail()->menuFor(QModelIndex()));
}

TEST_F(RailTest, FooterButtons)
{
    make({makeProject(QStringLiteral("Garden"))});
    show();
    QSignalSpy edits(workspace.get(), &Workspace::editRequested);
    QSignalSpy settings(workspace.get(), &Workspace::settingsRequested);
    QTest::mouseClick(rail()->newProjectButton(), Qt::LeftButton);
    // A click on the button only asks for the editor, through the same signal as the settings
    // entry of a project's menu.
    EXPECT_EQ(edits.size(), 1);
    QTest::mouseClick(rail()->deletedButton(), Qt::LeftButton);
    EXPECT_EQ(route->page(), Route::Page::deleted);
    // The symbol changes to its filled form while the page it leads to is showing.
    EXPECT_EQ(rail()->deletedButton()->property("symbol").toString(), QStringLiteral("trash.fill"));
    QTest::mouseClick(rail()->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(settings.size(), 1);
}

TEST_F(RailTest, MinuteTickPastMidnightCountsTheNewDayWithoutAStoreChange)
{
    const QTimeZone utc("UTC");
    // The start of 14 May in UTC, converted to the store's epoch; the test runs from 30 seconds
    // before it to 30 seconds after.
    const double midnight = double(QDate(2026, 5, 14).startOfDay(utc).toSecsSinceEpoch()) - unixEpochOffset;
    now = midnight - 30; // 23:59:30
    TodoList due = withTasks(3, 0);
    due.deadline = midnight; // tomorrow, until midnight passes
    make({makeProject(QStringLiteral("Garden"), {due})});
    // The store has to use the same zone as the value above, or its day would change at another
    // moment.
    store().setTimeZone(utc);
    show();
    TodayRow *today = rail()->todayRow();
    // Counts once at 23:59:30 to fix the starting point: the deadline belongs to the next day, so
    // the count is 0.
    today->refresh();
    EXPECT_EQ(today->count(), 0);
    // Shows at the end that the new count came from the clock alone and not from a change in the
    // store.
    QSignalSpy changes(&store(), &Store::committedChanged);
    now = midnight + 30;
    // The minute boundary arrives: the timer fires (at once here), the row counts again.
    today->minuteTimer()->start(0);
    // Waiting runs the event loop, without which the timer could not fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return today->count() == 3; }, 2000));
    EXPECT_EQ(today->toolTip(), QStringLiteral("Today, 3 open tasks due"));
    EXPECT_EQ(changes.size(), 0);
    // Re-armed for the next boundary, at most a minute away.
    EXPECT_TRUE(today->minuteTimer()->isActive());
    EXPECT_LE(today->minuteTimer()->interval(), 60000);
}

TEST_F(RailTest, RowsOfOtherProjectsFollowTheirEditsAndUndo)
{
    // Rows of unchanged projects are kept as built; every change must still reach its row.
    Project garden = makeProject(QStringLiteral("Garden"), {withTasks(2, 0)});
    Project kitchen = makeProject(QStringLiteral("Kitchen"), {withTasks(1, 1)});
    make({garden, kitchen});
    show();
    // Garden is the shown project, so the edits below go to a project that is not open.
    route->select(garden.id);
    const QUuid kitchenList = kitchen.lists[0].id;
    store().addItem(kitchenList, QStringLiteral("new"));
    // Kitchen had one open task and gains one, while Garden's own two stay untouched.
    EXPECT_EQ(role(QStringLiteral("Kitchen"), ProjectRowDelegate::remainingRole).toInt(), 2);
    EXPECT_EQ(role(QStringLiteral("Garden"), ProjectRowDelegate::remainingRole).toInt(), 2);
    // Items[0] is the open task, so the toggle moves one from remaining to done: remaining 2 to 1,
    // done 1 to 2.
    store().toggleItem(kitchen.lists[0].items[0].id);
    EXPECT_EQ(role(QStringLiteral("Kitchen"), ProjectRowDelegate::remainingRole).toInt(), 1);
    EXPECT_EQ(role(QStringLiteral("Kitchen"), ProjectRowDelegate::doneRole).toInt(), 2);
    // Undo puts back the very lists the rows showed before.
    store().undo();
    // The first undo takes back the toggle, giving 2 again; the second removes the added task,
    // giving 1. The redo adds it once more, which is why Pantry has 2 tasks left at the end.
    EXPECT_EQ(role(QStringLiteral("Kitchen"), ProjectRowDelegate::remainingRole).toInt(), 2);
    store().undo();
    EXPECT_EQ(role(QStringLiteral("Kitchen"), ProjectRowDelegate::remainingRole).toInt(), 1);
    store().redo();
    EXPECT_EQ(role(QStringLiteral("Kitchen"), ProjectRowDelegate::remainingRole).toInt(), 2);
    // What the rail adds to a row: selection and the timer mark.
    EXPECT_TRUE(role(QStringLiteral("Garden"), ProjectRowDelegate::selectedRole).toBool());
    // Neither project is edited here, yet both rows must change: one loses the selection and the
    // other gains it.
    route->select(kitchen.id);
    EXPECT_FALSE(role(QStringLiteral("Garden"), ProjectRowDelegate::selectedRole).toBool());
    EXPECT_TRUE(role(QStringLiteral("Kitchen"), ProjectRowDelegate::selectedRole).toBool());
    store().startTimer(garden.id);
    EXPECT_TRUE(role(QStringLiteral("Garden"), ProjectRowDelegate::timerRole).toBool());
    store().configureProject(kitchen.id, QStringLiteral("Pantry"), std::nullopt, false, std::nullopt);
    // Renaming keeps the row in its place, and the accessible text combines the new name with the
    // unchanged count.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Garden"), QStringLiteral("Pantry")}));
    EXPECT_EQ(role(QStringLiteral("Pantry"), Qt::AccessibleTextRole).toString(), QStringLiteral("Pantry, 2 tasks left"));
}

TEST_F(RailTest, FocusMenusAndPressesLeaveThePageOnlyClicksAndKeysPick)
{
    Project a = makeProject(QStringLiteral("A"), {makeList(QStringLiteral("a1"))});
    Project b = makeProject(QStringLiteral("B"), {makeList(QStringLiteral("b1"))});
    Project c = makeProject(QStringLiteral("C"), {makeList(QStringLiteral("c1"))});
    Workspace &w = make({a, b, c});
    show();
    w.activateWindow();
    QListView *list = rail()->list();
    const QPoint rowB = list->visualRect(model()->index(1)).center() - QPoint(20, 0);
    for (const Route::Page page : {Route::Page::today, Route::Page::deleted}) {
        route->setPage(page);
        // The keyboard focus arriving by Tab.
        list->clearFocus();
        list->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(route->page(), page);
        // A right-click, its menu and Escape.
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, rowB);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, rowB);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, rowB, list->viewport()->mapToGlobal(rowB));
        QCoreApplication::sendEvent(list->viewport(), &menuEvent);
        QMenu *menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            menu = QApplication::activePopupWidget() ? qobject_cast<QMenu *>(QApplication::activePopupWidget()) : nullptr;
            return menu != nullptr;
        }));
        QTest::keyClick(menu, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(route->page(), page);
        // The Today row's menu and Escape.
        QContextMenuEvent todayMenu(QContextMenuEvent::Mouse, QPoint(5, 5), rail()->todayRow()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(rail()->todayRow(), &todayMenu);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(route->page(), page);
        // A press that could start a drag.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rowB);
        EXPECT_EQ(route->page(), page);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rowB + QPoint(0, 200));
        EXPECT_EQ(route->page(), page);
    }
    // Keys pick: Return on the current row, an arrow to the next one.
    route->setPage(Route::Page::today);
    list->setFocus(Qt::TabFocusReason);
    list->selectionModel()->setCurrentIndex(model()->index(0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(route->page(), Route::Page::today);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(route->page(), Route::Page::project);
    EXPECT_EQ(route->project(), a.id);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(route->project(), b.id);
    route->setPage(Route::Page::deleted);
    list->selectionModel()->setCurrentIndex(model()->index(1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(route->page(), Route::Page::deleted);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(route->page(), Route::Page::project);
    EXPECT_EQ(route->project(), b.id);
    // A plain click still picks.
    route->setPage(Route::Page::deleted);
    clickRow(2);
    EXPECT_EQ(route->page(), Route::Page::project);
    EXPECT_EQ(route->project(), c.id);
}
