/*
 * Drives the lists column of the workspace window and checks the rows, heading and selection that
 * come out. Most tests hand projects to make(), call show(), and then act through the store, the
 * route, the model or simulated mouse and key events; two call the column's summary() directly and
 * need no window. Row contents are read from the model's rows by role rather than from painted
 * pixels, while geometry checks use the shown widgets. The fixture's now is the shared clock:
 * lists get deadlines relative to it, and one test moves it forward, so a deadline must be worked
 * out before that step.
 */
#include "lists_column.h"
#include "project_rail.h"

#include "elided_label.h"
#include "long_names.h"
#include "look.h"
#include "screenshots.h"
#include "workspace_fixture.h"

#include <QDragMoveEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Pins the locale for each test and adds short ways to reach the column and its rows.
class ListsColumnTest : public WorkspaceTest {
protected:
    // One test compares a row's date with the English text "May 12", so the locale must not come
    // from the machine.
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override
    {
        // The default locale belongs to the whole process, so it is reset here lest it leak into
        // tests that run later. The base teardown goes first and therefore still runs under en_US.
        // The reset goes to C, not to whatever was set before.
        WorkspaceTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    ListsColumn *column() { return workspace->listsColumn(); }
    // The row must exist, since at() does not accept an index out of range. A role the row does
    // not hold yields an invalid QVariant, which reads as false or an empty string, so a false
    // result does not prove that the role was set.
    QVariant role(int row, int role) { return column()->model()->rows().at(row).data.value(role); }
    // Shows a project with the lists A, B and C, and returns them.
    QList<TodoList> showThreeLists()
    {
        // The same values go into the project and back to the caller, so their ids can be compared
        // with the list the workspace shows.
        const QList<TodoList> lists{makeList(QStringLiteral("A")), makeList(QStringLiteral("B")),
                                    makeList(QStringLiteral("C"))};
        make({makeProject(QStringLiteral("Garden"), lists)});
        show();
        return lists;
    }
};

TodoItem done(const QString &text)
{
    TodoItem item = makeItem(text);
    item.isDone = true;
    // A fixed time keeps these items independent of the clock.
    item.completedAt = 600000000;
    return item;
}

} // namespace

TEST_F(ListsColumnTest, NoProjectShowsTheAppName)
{
    // Without a project there is nothing to add a list to and no ideas to show, so the button is
    // disabled and the ideas row hidden.
    make({});
    show();
    EXPECT_EQ(column()->heading()->text(), QStringLiteral("Vantlo"));
    EXPECT_FALSE(column()->newListButton()->isEnabled());
    EXPECT_FALSE(column()->ideasRow()->isVisible());
    // The header sits on top, the space below it.
    const QPoint heading = column()->heading()->mapTo(column(), QPoint(0, 0));
    const QPoint button = column()->newListButton()->mapTo(column(), QPoint(0, 0));
    EXPECT_LE(heading.y(), 20);
    EXPECT_LE(button.y(), 20);
    // Gives the two checks above their meaning: in a column shrunk to its header, both widgets
    // would be near the top anyway.
    EXPECT_GT(column()->height(), 400);
    saveScreenshots(workspace.get(), QStringLiteral("workspace"), QStringLiteral("empty-library"));
}

TEST_F(ListsColumnTest, LongProjectNamesElideBeforeTheNewListButton)
{
    for (const QString &name : longNames()) {
        SCOPED_TRACE(name.toStdString());
        make({makeProject(name, {makeList(QStringLiteral("To Do"))})});
        show();
        // Lets pending layout and resize events run, because elision and the positions below
        // depend on the final widths.
        QCoreApplication::processEvents();
        ElidedLabel *heading = column()->heading();
        // text() stays the full name even while the label paints a shortened one.
        EXPECT_EQ(heading->text(), name);
        EXPECT_TRUE(heading->isElided());
        // QToolTip renders text that looks like markup as rich text, so the expected value goes
        // through the same helper instead of being the bare name.
        EXPECT_EQ(heading->toolTip(), Look::plainToolTip(name));
        QToolButton *newList = column()->newListButton();
        EXPECT_TRUE(newList->isVisible());
        // The heading's right edge may touch the button's left edge but not pass it; the next
        // check keeps the button itself inside the column. Both are mapped to the column so that
        // they share one origin.
        EXPECT_LE(heading->mapTo(column(), QPoint(heading->width(), 0)).x(), newList->mapTo(column(), QPoint()).x());
        EXPECT_LE(newList->mapTo(column(), QPoint(newList->width(), 0)).x(), column()->width());
    }
    saveScreenshots(workspace.get(), QStringLiteral("lists-column"), QStringLiteral("long-name"));
}

TEST_F(ListsColumnTest, SummariesCountOpenAndDone)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    TodoItem rejected = makeItem(QStringLiteral("no"));
    rejected.isRejected = true;
    const TodoList empty = makeList(QString());
    const TodoList allDone = makeList(QStringLiteral("Done"), {done(QStringLiteral("a")), done(QStringLiteral("b"))});
    // Of these four items the rejected one and the placeholder count neither as open nor as done.
    // That leaves one open and one done, hence "1 of 2 done", and the first open text comes from
    // the third item. The title of spaces is kept as it is; only an empty title gets the fallback.
    const TodoList mixed = makeList(QStringLiteral("   "),
                                    {rejected, makePlaceholder(QStringLiteral("moved"), QUuid::createUuid(), QUuid::createUuid()),
                                     makeItem(QStringLiteral("first open")), done(QStringLiteral("c"))});
    auto row = [&](const TodoList &list) { return ListsColumn::summary(list, false, now, zone).data; };
    EXPECT_EQ(row(empty).value(ListSummaryDelegate::titleRole).toString(), QStringLiteral("Untitled List"));
    EXPECT_EQ(row(empty).value(ListSummaryDelegate::firstOpenRole).toString(), QStringLiteral("No tasks"));
    EXPECT_EQ(row(empty).value(ListSummaryDelegate::progressRole).toString(), QStringLiteral("0 of 0 done"));
    // A list with items but none open reads differently from a list with no items at all.
    EXPECT_EQ(row(allDone).value(ListSummaryDelegate::firstOpenRole).toString(), QStringLiteral("No open tasks"));
    EXPECT_EQ(row(allDone).value(ListSummaryDelegate::progressRole).toString(), QStringLiteral("2 of 2 done"));
    EXPECT_EQ(row(mixed).value(ListSummaryDelegate::titleRole).toString(), QStringLiteral("   "));
    EXPECT_EQ(row(mixed).value(ListSummaryDelegate::firstOpenRole).toString(), QStringLiteral("first open"));
    EXPECT_EQ(row(mixed).value(ListSummaryDelegate::progressRole).toString(), QStringLiteral("1 of 2 done"));
}

TEST_F(ListsColumnTest, DeadlinesTurnRedOnlyWhenPastWithOpenTasks)
{
    // A named zone keeps the day boundaries the same on every machine.
    const QTimeZone zone("Europe/Berlin");
    const QDateTime noon(QDate(2026, 5, 13), QTime(12, 0), zone);
    // Model times are seconds from an epoch other than Unix's, so the offset is subtracted here
    // and added back when a model time is turned into a date.
    const double at = double(noon.toSecsSinceEpoch()) - unixEpochOffset;
    // Deadlines are stored as the start of their day. At noon today's deadline already lies 12
    // hours back, yet it must not be overdue: days are compared, not instants.
    const double today = double(QDate(2026, 5, 13).startOfDay(zone).toSecsSinceEpoch()) - unixEpochOffset;
    const double yesterday = double(QDate(2026, 5, 12).startOfDay(zone).toSecsSinceEpoch()) - unixEpochOffset;
    TodoList list = makeList(QStringLiteral("L"), {makeItem(QStringLiteral("open"))});
    auto overdue = [&](double deadline, const TodoList &l) {
        // Works on a copy so that the list passed in keeps its own deadline.
        TodoList copy = l;
        copy.deadline = deadline;
        return ListsColumn::summary(copy, false, at, zone).data.value(ListSummaryDelegate::overdueRole).toBool();
    };
    EXPECT_FALSE(overdue(today, list));
    EXPECT_TRUE(overdue(yesterday, list));
    // The same past deadline, but with no open item left.
    EXPECT_FALSE(overdue(yesterday, makeList(QStringLiteral("L"), {done(QStringLiteral("d"))})));
    TodoList dated = list;
    dated.deadline = yesterday;
    // The date has to be formatted in the zone passed in. Midnight of May 12 in Berlin is 22:00 on
    // May 11 in UTC, so formatting in UTC would give the wrong day.
    EXPECT_EQ(ListsColumn::summary(dated, false, at, zone).data.value(ListSummaryDelegate::dateRole).toString(),
              QStringLiteral("May 12"));
}

TEST_F(ListsColumnTest, PickingIdeasAndListsAndTheMenu)
{
    TodoList a = makeList(QString(), {makeItem(QStringLiteral("x"))});
    TodoList b = makeList(QStringLiteral("B"));
    // Three days back is overdue at any time of day; the list also needs its open item for that.
    a.deadline = now - 3 * 86400;
    Project garden = makeProject(QStringLiteral("Garden"), {a, b});
    make({garden});
    show();
    EXPECT_EQ(column()->heading()->text(), QStringLiteral("Garden"));
    EXPECT_TRUE(role(0, ListSummaryDelegate::selectedRole).toBool());
    QTest::mouseClick(column()->ideasRow(), Qt::LeftButton);
    // While ideas are shown the route holds the project's id in place of a list's, so no list row
    // may stay selected.
    EXPECT_EQ(route->list(), garden.id);
    EXPECT_TRUE(workspace->showingIdeas());
    EXPECT_FALSE(role(0, ListSummaryDelegate::selectedRole).toBool());
    saveScreenshots(workspace.get(), QStringLiteral("lists-column"), QStringLiteral("ideas-overdue"));

    QListView *list = column()->list();
    // Item views receive mouse events on their viewport, and visualRect() is in viewport
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(column()->model()->index(1)).center());
    EXPECT_EQ(route->list(), b.id);

    QSignalSpy windows(workspace.get(), &Workspace::openListWindow);
    const QPoint first = list->visualRect(column()->model()->index(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    // Exactly one signal: the single click before the double click must not open a window.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.at(0).at(0).toUuid(), a.id);

    QMenu *menu = column()->menuFor(column()->model()->index(0));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    // The action only records a pending removal and asks; the list is not deleted by it. The
    // unnamed list appears in the question under its fallback title.
    menu->actions()[0]->trigger();
    ASSERT_TRUE(workspace->removal());
    EXPECT_EQ(workspace->removal()->name, QStringLiteral("Untitled List"));
    EXPECT_EQ(workspace->removalAlert()->title(), QStringLiteral("Delete \u201CUntitled List\u201D?"));
    workspace->setRemoval(std::nullopt);
    // The menu belongs to the caller here, so it is deleted by hand.
    delete menu;
    // An invalid index, as from a click below the rows, gives no menu.
    EXPECT_FALSE(column()->menuFor(QModelIndex()));
}

TEST_F(ListsColumnTest, DraggingListsAndNewList)
{
    TodoList a = makeList(QStringLiteral("A"));
    TodoList b = makeList(QStringLiteral("B"));
    TodoList c = makeList(QStringLiteral("C"));
    make({makeProject(QStringLiteral("P"), {a, b, c})});
    show();
    QMimeData *data = column()->model()->mimeData({column()->model()->index(0)});
    // The target row is counted with the dragged row still in place: 3 means after the last of
    // three rows, so A goes from 0 to the end and the order becomes B, C, A.
    column()->model()->dropMimeData(data, Qt::MoveAction, 3, 0, {});
    delete data;
    QStringList titles;
    // Reads the order from the committed store, which shows that the drop changed the data and not
    // just the view.
    for (const TodoList &l : store().committed().projects[0].lists)
        titles << l.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Reorder Lists"));

    // Exactly one list per Ctrl+N, whichever control holds the shortcut.
    workspace->activateWindow();
    // Shortcuts fire only in an active window, so the test cannot go on without activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(workspace.get()));
    QTest::keyClick(workspace->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    // A button's shortcut clicks it after its press animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return store().committed().projects[0].lists.size() == 4; }));
    // The wait above ends as soon as there are four lists. Running the remaining events and
    // counting again would expose a second list from the same key press.
    QCoreApplication::processEvents();
    EXPECT_EQ(store().committed().projects[0].lists.size(), 4);
    set("hideLists", true);
    // With hideLists set the shortcut must still work. The size is read at once, without a wait: 4
    // + 1 = 5.
    QTest::keyClick(workspace->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(store().committed().projects[0].lists.size(), 5);
}

TEST_F(ListsColumnTest, SummariesFollowEditsUndoAndTheDay)
{
    // Rows of unchanged lists are kept as built; an edit, an undo or a new day must still reach them.
    TodoList first = makeList(QStringLiteral("First"), {makeItem(QStringLiteral("one")), makeItem(QStringLiteral("two"))});
    // The open item is needed for the overdue check further down.
    TodoList second = makeList(QStringLiteral("Second"), {makeItem(QStringLiteral("other"))});
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = QDateTime::fromSecsSinceEpoch(qint64(now + unixEpochOffset), zone).date();
    // Due tomorrow, so not overdue yet; two days later the deadline is one day past.
    second.deadline = double(today.addDays(1).startOfDay(zone).toSecsSinceEpoch()) - unixEpochOffset;
    make({makeProject(QStringLiteral("Garden"), {first, second})});
    show();
    EXPECT_EQ(role(0, ListSummaryDelegate::firstOpenRole).toString(), QStringLiteral("one"));
    store().updateItem(first.items[0].id, QStringLiteral("uno"));
    EXPECT_EQ(role(0, ListSummaryDelegate::firstOpenRole).toString(), QStringLiteral("uno"));
    store().toggleItem(first.items[0].id);
    EXPECT_EQ(role(0, ListSummaryDelegate::firstOpenRole).toString(), QStringLiteral("two"));
    EXPECT_EQ(role(0, ListSummaryDelegate::progressRole).toString(), QStringLiteral("1 of 2 done"));
    // One undo per edit: the first reopens the item, the second restores its text.
    store().undo();
    store().undo();
    EXPECT_EQ(role(0, ListSummaryDelegate::firstOpenRole).toString(), QStringLiteral("one"));
    EXPECT_EQ(role(0, ListSummaryDelegate::progressRole).toString(), QStringLiteral("0 of 2 done"));
    store().renameList(second.id, QStringLiteral("Later"));
    EXPECT_EQ(role(1, ListSummaryDelegate::titleRole).toString(), QStringLiteral("Later"));

    // Two days on, the next change finds the unchanged second list overdue.
    EXPECT_FALSE(role(1, ListSummaryDelegate::overdueRole).toBool());
    now += 2 * 86400;
    // Touches the first list only, so the second row turns overdue only if the day, too, decides
    // whether a kept row is still valid.
    store().updateItem(first.items[1].id, QStringLiteral("dos"));
    EXPECT_TRUE(role(1, ListSummaryDelegate::overdueRole).toBool());
    EXPECT_EQ(role(0, ListSummaryDelegate::selectedRole).toBool(), true);
    // Selection changes without any edit to the lists, and both the old and the new row must be
    // rebuilt.
    route->setList(second.id);
    EXPECT_FALSE(role(0, ListSummaryDelegate::selectedRole).toBool());
    EXPECT_TRUE(role(1, ListSummaryDelegate::selectedRole).toBool());
}

TEST_F(ListsColumnTest, EditsOfOtherProjectsLeaveTheColumnWhileTheRailFollowsThemAll)
{
    // The column shows its project alone; the rail's Today count and rows follow every project.
    const TodoList a = makeList(QStringLiteral("A"), {makeItem(QStringLiteral("one"))});
    const TodoItem first = makeItem(QStringLiteral("Oil the hinges"));
    TodoList due = makeList(QStringLiteral("Due"), {first, makeItem(QStringLiteral("Sweep"))});
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = QDateTime::fromSecsSinceEpoch(qint64(now + unixEpochOffset), zone).date();
    // Due today with two open items, which gives the Today count of 2 that the cases start from.
    due.deadline = double(today.startOfDay(zone).toSecsSinceEpoch()) - unixEpochOffset;
    const Project garden = makeProject(QStringLiteral("Garden"), {a});
    const Project shed = makeProject(QStringLiteral("Shed"), {due});
    make({garden, shed});
    show();
    TodayRow *todayRow = workspace->rail()->todayRow();
    auto railNames = [this] {
        QStringList names;
        for (const KeyedRowsModel::Row &row : workspace->rail()->model()->rows())
            names << row.data.value(ProjectRowDelegate::nameRole).toString();
        return names;
    };
    const QStringList both{QStringLiteral("Garden"), QStringLiteral("Shed")};
    ASSERT_EQ(railNames(), both);
    ASSERT_EQ(todayRow->count(), 2);

    // An edit to the other project, with the Today count and rail names expected right after it.
    // Each edit must be a single undo step, since the loop undoes once to restore the start state.
    struct Case {
        const char *name;
        std::function<void()> edit;
        int todayCount;
        QStringList rail;
    };
    // Counts follow from the 2 open items due today: one done leaves 1, one added makes 3, and
    // clearing the deadline or deleting the project leaves 0. A rename or a new empty list keeps
    // 2.
    const QList<Case> cases = {
        {"task done in a due list of another project", [&] { store().toggleItem(first.id); }, 1, both},
        {"task added to a due list of another project", [&] { store().addItem(due.id, QStringLiteral("Paint")); }, 3, both},
        {"another project's due date moved", [&] { store().setDeadline(due.id, std::nullopt); }, 0, both},
        {"another project renamed",
         [&] { store().configureProject(shed.id, QStringLiteral("Barn"), std::nullopt, false, std::nullopt); }, 2,
         {QStringLiteral("Garden"), QStringLiteral("Barn")}},
        {"another project deleted", [&] { store().deleteProject(shed.id); }, 0, {QStringLiteral("Garden")}},
        {"list added to another project", [&] { store().addList(shed.id, QStringLiteral("Later")); }, 2, both},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy for each case, so that signals from earlier cases are not counted.
        QSignalSpy refreshed(column(), &ListsColumn::refreshed);
        c.edit();
        EXPECT_EQ(refreshed.count(), 0);
        EXPECT_EQ(todayRow->count(), c.todayCount);
        EXPECT_EQ(railNames(), c.rail);
        store().undo();
        // Undo does refresh the column, even when the edit it takes back was in another project.
        // Only a lower bound is checked, not an exact number of refreshes.
        EXPECT_GE(refreshed.count(), 1);
        EXPECT_EQ(todayRow->count(), 2);
        EXPECT_EQ(railNames(), both);
        EXPECT_EQ(role(0, ListSummaryDelegate::firstOpenRole).toString(), QStringLiteral("one"));
    }

    // Its own project's edits, their undo and redo reach it.
    QSignalSpy refreshed(column(), &ListsColumn::refreshed);
    store().updateItem(a.items[0].id, QStringLiteral("uno"));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(role(0, ListSummaryDelegate::firstOpenRole).toString(), QStringLiteral("uno"));
    store().configureProject(garden.id, QStringLiteral("Yard"), std::nullopt, false, std::nullopt);
    EXPECT_EQ(column()->heading()->text(), QStringLiteral("Yard"));
    store().undo();
    store().undo();
    EXPECT_EQ(role(0, ListSummaryDelegate::firstOpenRole).toString(), QStringLiteral("one"));
    EXPECT_EQ(column()->heading()->text(), QStringLiteral("Garden"));
    // Two edits were undone, and one redo brings back only the older, the item's text; the
    // project's new name stays undone.
    store().redo();
    EXPECT_EQ(role(0, ListSummaryDelegate::firstOpenRole).toString(), QStringLiteral("uno"));

    // With its project gone the column shows the next one.
    store().deleteProject(garden.id);
    EXPECT_EQ(column()->heading()->text(), QStringLiteral("Shed"));
    EXPECT_EQ(role(0, ListSummaryDelegate::titleRole).toString(), QStringLiteral("Due"));

    // Recently Deleted alone: the main window reads nothing.
    const QUuid entry = store().committed().trash.first().id;
    // This spy has been counting since before the edits above, so the check compares with the
    // count so far instead of zero.
    const int before = int(refreshed.count());
    store().deletePermanently(entry);
    EXPECT_TRUE(store().committed().trash.isEmpty());
    EXPECT_EQ(refreshed.count(), before);
}

TEST_F(ListsColumnTest, PressesRightClicksAndFocusKeepTheShownListKeysPick)
{
    const QList<TodoList> lists = showThreeLists();
    // References into lists, which must stay alive for the whole test.
    const TodoList &a = lists[0], &b = lists[1], &c = lists[2];
    QListView *list = column()->list();
    const QPoint rowC = list->visualRect(column()->model()->index(2)).center();
    EXPECT_EQ(workspace->list()->id, a.id);
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, rowC);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, rowC);
    EXPECT_EQ(workspace->list()->id, a.id);
    // A press alone does not pick the list; the pick needs a release on the row. Letting go 300
    // pixels lower ends off the row and so picks nothing.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rowC);
    EXPECT_EQ(workspace->list()->id, a.id);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rowC + QPoint(0, 300));
    EXPECT_EQ(workspace->list()->id, a.id);
    // Focus is dropped first so that the next line really delivers a focus event, which must not
    // change the shown list.
    list->clearFocus();
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(workspace->list()->id, a.id);
    // The presses above may have moved the view's current row. Starting from row 0 makes Down land
    // on row 1, which is B.
    list->selectionModel()->setCurrentIndex(column()->model()->index(0), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(workspace->list()->id, b.id);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowC);
    EXPECT_EQ(workspace->list()->id, c.id);
}

// While rows are dragged a marker shows where they will land; the drop puts them there.
TEST_F(ListsColumnTest, DraggedRowsShowAMarkerWhereTheyLand)
{
    showThreeLists();
    QListView *list = column()->list();
    auto *marker = list->findChild<DropMarker *>();
    ASSERT_TRUE(marker);
    EXPECT_FALSE(list->showDropIndicator()); // one marker, ours
    // mimeData() hands ownership to the caller; the same object serves every track() call and the
    // final drop.
    std::unique_ptr<QMimeData> data(column()->model()->mimeData({column()->model()->index(0)}));
    const QRect rowC = list->visualRect(column()->model()->index(2));
    EXPECT_FALSE(marker->isVisible());
    // Five pixels above the middle is the row's upper half, so the marker stands before C, at row
    // 2, centred on C's top edge.
    marker->track(data.get(), rowC.center() - QPoint(0, 5));
    ASSERT_TRUE(marker->isVisible());
    EXPECT_EQ(marker->row(), 2);
    EXPECT_NEAR(marker->geometry().center().y(), rowC.top(), 1);
    marker->track(data.get(), rowC.center() + QPoint(0, 5));
    EXPECT_EQ(marker->row(), 3);
    // QRect::bottom() is top + height - 1, so the edge below the row is one pixel further.
    EXPECT_NEAR(marker->geometry().center().y(), rowC.bottom() + 1, 1);
    // Empty space below the last row counts as the end of the list, row 3 of three.
    marker->track(data.get(), QPoint(20, list->viewport()->height() - 5));
    EXPECT_EQ(marker->row(), 3);
    saveScreenshots(workspace.get(), QStringLiteral("lists-column"), QStringLiteral("drop-marker"));
    // Leaving hides it; data the list does not take shows nothing.
    marker->end();
    EXPECT_FALSE(marker->isVisible());
    QMimeData text;
    text.setText(QStringLiteral("x"));
    marker->track(&text, rowC.center());
    EXPECT_FALSE(marker->isVisible());

    // Dropped where the marker stood, before C: the model gets that row.
    marker->track(data.get(), rowC.center() - QPoint(0, 5));
    // The marker's row is passed on unchanged, so both must count alike, with A still in place:
    // row 2 is before C, giving B, A, C.
    column()->model()->dropMimeData(data.get(), Qt::MoveAction, marker->row(), 0, {});
    QStringList titles;
    for (const TodoList &l : store().committed().projects[0].lists)
        titles << l.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
}
