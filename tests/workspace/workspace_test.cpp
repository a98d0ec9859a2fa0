/*
 * Drives a whole Workspace window through its route, preferences, toolbar and store, and checks
 * that the parts agree. Tests change one of these and then read the others: the selected project
 * and list, the kind of detail page, column visibility, minimum sizes and the committed library.
 * Several compare widget pointers, because a page that is rebuilt on a save would lose focus and
 * half-typed text. Time comes from the fixture's now, so deadlines and work stamps are exact.
 * Tests that build more than one workspace call TearDown() between them. Some also save
 * screenshots along the way.
 */
#include "workspace.h"

#include "alert.h"
#include "blank_page.h"
#include "editor.h"
#include "timer_button.h"
#include "lists_column.h"
#include "project_rail.h"
#include "keyed_rows_model.h"
#include "recently_deleted_view.h"
#include "stats_view.h"
#include "route.h"
#include "screenshots.h"
#include "workspace_fixture.h"
#include "today_view.h"
#include "due_card.h"
#include "colors.h"
#include "completion_week.h"
#include "date_watcher.h"
#include "list_header.h"
#include "plain_button.h"
#include "task_field.h"
#include "tick_text.h"
#include "uuid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimeZone>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>


// With no projects there is nothing to select, so the detail area offers the first project. Its
// button saves nothing itself: it emits editRequested with an empty id, meaning a new project, and
// the emoji suggested for a count of zero.
TEST_F(WorkspaceTest, EmptyLibrarySelectsNothingAndOffersTheFirstProject)
{
    Workspace &w = make({});
    show();
    EXPECT_FALSE(w.project());
    EXPECT_FALSE(w.list());
    EXPECT_FALSE(w.showingIdeas());
    EXPECT_FALSE(route->project());
    EXPECT_EQ(w.detail(), Workspace::Detail::firstProject);
    EXPECT_EQ(w.title(), QStringLiteral("Vantlo"));
    QSignalSpy requested(&w, &Workspace::editRequested);
    QTest::mouseClick(button(QStringLiteral("New Project")), Qt::LeftButton);
    ASSERT_EQ(requested.size(), 1);
    EXPECT_FALSE(requested.at(0).at(0).value<std::optional<QUuid>>());
    EXPECT_EQ(requested.at(0).at(1).toString(), QStringLiteral("\U0001F680"));
    EXPECT_TRUE(w.editing());
    saveScreenshots(&w, QStringLiteral("workspace"), QStringLiteral("first-project"));
}

// The suggestion depends on the number of projects alone, which is why a static call is enough.
// The value for 10 is two code points, U+26A1 and the variation selector U+FE0F, and the
// comparison needs both.
TEST_F(WorkspaceTest, SuggestedEmojiFollowsTheProjectCount)
{
    EXPECT_EQ(Workspace::suggestedEmoji(0), QStringLiteral("\U0001F680"));
    EXPECT_EQ(Workspace::suggestedEmoji(13), QStringLiteral("\U0001F331"));
    EXPECT_EQ(Workspace::suggestedEmoji(10), QStringLiteral("\u26A1\uFE0F"));
}

// Ordering by recency puts the latest lastWorkedAt first and must leave ties in stored order, or
// rows would swap places for no visible reason. C, worked at 100, moves ahead of A, B and D, which
// have no stamp and keep their order.
TEST_F(WorkspaceTest, RecencyOrdersAreStable)
{
    QList<Project> projects = {makeProject(QStringLiteral("A")), makeProject(QStringLiteral("B")),
                               makeProject(QStringLiteral("C")), makeProject(QStringLiteral("D"))};
    projects[2].lastWorkedAt = 100;
    const QList<Project> recent = Workspace::ordered(projects, true);
    QStringList names;
    for (const Project &p : recent)
        names << p.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));

    TodoList first = makeList(QStringLiteral("first"));
    TodoList second = makeList(QStringLiteral("second"));
    TodoList newest = makeList(QStringLiteral("newest"));
    // The equal stamps make a tie: newest (60) comes first, then first and second (both 50) as
    // they were stored.
    first.lastWorkedAt = second.lastWorkedAt = 50;
    newest.lastWorkedAt = 60;
    Workspace &w = make({makeProject(QStringLiteral("P"), {first, second, newest})});
    set("recentLists", true);
    const QList<TodoList> lists = w.orderedLists();
    ASSERT_EQ(lists.size(), 3);
    EXPECT_EQ(lists[0].title, QStringLiteral("newest"));
    EXPECT_EQ(lists[1].title, QStringLiteral("first"));
    EXPECT_EQ(lists[2].title, QStringLiteral("second"));
}

// The stored selection is wrong twice: Home is completed and so hidden, and the list id is not a
// UUID. Showing the window moves to Garden and its first list and writes both back to the
// preferences.
TEST_F(WorkspaceTest, StartUpRepairsAStaleSelectionWithoutSaving)
{
    TodoList beds = makeList(QStringLiteral("Beds"));
    TodoList tools = makeList(QStringLiteral("Tools"));
    tools.lastWorkedAt = 700000000;
    Project garden = makeProject(QStringLiteral("Garden"), {beds, tools});
    Project home = completedProject(QStringLiteral("Home"));
    set("lastProject", uuid::text(home.id));
    set("lastList", QStringLiteral("junk"));
    make({garden, home});
    // Read after make() has committed, so a difference later could come only from showing the
    // window. Repairing the selection is a matter for preferences and must not touch the library
    // file.
    const QByteArray before = fileBytes();
    show();
    EXPECT_EQ(stored("lastProject"), uuid::text(garden.id));
    EXPECT_EQ(stored("lastList"), uuid::text(beds.id));
    EXPECT_EQ(fileBytes(), before);

    set("recentLists", true);
    // Clearing the list makes stabilizeSelection() choose again. With recentLists on it takes the
    // first list in recency order, so Tools, which has a work stamp, beats Beds, which is stored
    // first.
    route->setList(std::nullopt);
    workspace->stabilizeSelection();
    EXPECT_EQ(route->list(), tools.id);
}

// Turning showCompleted off hides the selected project. The selection passes to A and its first
// list at once, but the Today page stays open: repairing the selection must not navigate.
TEST_F(WorkspaceTest, HiddenCompletedSelectionMovesOnTheSamePage)
{
    Project a = makeProject(QStringLiteral("A"), {makeList(QStringLiteral("a1"))});
    Project done = completedProject(QStringLiteral("Done"), {makeList(QStringLiteral("d1"))});
    set("showCompleted", true);
    set("lastProject", uuid::text(done.id));
    Workspace &w = make({a, done});
    show();
    EXPECT_EQ(w.project()->id, done.id);
    route->setPage(Route::Page::today);
    set("showCompleted", false);
    EXPECT_EQ(route->project(), a.id);
    EXPECT_EQ(route->list(), a.lists[0].id);
    EXPECT_EQ(route->page(), Route::Page::today);
}

TEST_F(WorkspaceTest, IdeasSelectionIsLeftAlone)
{
    Project p = makeProject(QStringLiteral("P"), {makeList(QStringLiteral("l"))});
    Workspace &w = make({p});
    show();
    // A list id equal to the project's own id stands for its ideas. No list carries that id, so
    // stabilizeSelection() has to accept it as valid instead of falling back to the first list.
    route->setList(p.id);
    EXPECT_TRUE(w.showingIdeas());
    EXPECT_EQ(w.detail(), Workspace::Detail::ideas);
    w.stabilizeSelection();
    EXPECT_EQ(route->list(), p.id);
}

// The route's stats id and the panel's visibility are separate. Leaving the project page hides the
// panel and gives back its 307 px, from 1052 to 745, but the id stays, so the panel returns with
// the page.
TEST_F(WorkspaceTest, StatisticsFollowTheSelectionOrClose)
{
    Project a = makeProject(QStringLiteral("A"), {makeList(QStringLiteral("a1"))});
    Project b = makeProject(QStringLiteral("B"), {makeList(QStringLiteral("b1"))});
    Workspace &w = make({a, b});
    show();
    w.showStats(b.id);
    EXPECT_EQ(route->project(), b.id);
    EXPECT_EQ(route->stats(), b.id);
    EXPECT_TRUE(w.statsPanel()->isVisible());
    EXPECT_EQ(w.minimumSize().width(), 745 + 307);
    route->setPage(Route::Page::today);
    EXPECT_FALSE(w.statsPanel()->isVisible());
    EXPECT_EQ(w.minimumSize().width(), 745);
    route->setPage(Route::Page::project);
    EXPECT_TRUE(w.statsPanel()->isVisible());

    // Deleting the project on show moves the selection to A, and the open statistics move with it.
    store().deleteProject(b.id);
    EXPECT_EQ(route->project(), a.id);
    EXPECT_EQ(route->stats(), a.id);
    // Asking for the statistics already on show closes them, so the next call opens them again.
    // Deleting the last project then leaves nothing to follow, and both ids are cleared.
    w.showStats(a.id);
    EXPECT_FALSE(route->stats());
    w.showStats(a.id);
    store().deleteProject(a.id);
    EXPECT_FALSE(route->project());
    EXPECT_FALSE(route->stats());
}

// A StatsView belongs to one project: showing another project's statistics replaces the view
// instead of changing its id. The trash page, in contrast, is kept and its model updated.
TEST_F(WorkspaceTest, HostsTheTrashPageAndOneStatisticsPanelPerProject)
{
    Project a = makeProject(QStringLiteral("A"), {makeList(QStringLiteral("a1"))});
    Project b = makeProject(QStringLiteral("B"), {makeList(QStringLiteral("b1"))});
    Workspace &w = make({a, b});
    show();
    w.showStats(a.id);
    auto *stats = w.statsPanel()->findChild<StatsView *>(QStringLiteral("statsView"));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->projectID(), a.id);
    EXPECT_TRUE(stats->isVisible());
    // The QPointer turns null when the view is destroyed, so it can be tested after the switch
    // where a plain pointer would dangle.
    QPointer<StatsView> first = stats;
    w.showStats(b.id);
    // Delivers pending deleteLater() requests now, so that the old view is really gone before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    stats = w.statsPanel()->findChild<StatsView *>(QStringLiteral("statsView"));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->projectID(), b.id);

    QTest::mouseClick(w.rail()->deletedButton(), Qt::LeftButton);
    EXPECT_EQ(w.detail(), Workspace::Detail::deleted);
    auto *trash = qobject_cast<RecentlyDeletedView *>(w.detailPage());
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->objectName(), QStringLiteral("recentlyDeletedView"));
    // A deletion while the trash is open must add its row to the same page. A rebuilt page would
    // fail the pointer comparison even if it showed the right row.
    store().deleteProject(a.id);
    EXPECT_EQ(w.detailPage(), trash);
    EXPECT_EQ(trash->model()->rowCount(), 1);
}

// A list made from Today has to be seen, so createList() also switches to the project page and
// selects the new list. The list goes in at index 0 with an empty title, pushing the existing one
// to index 1.
TEST_F(WorkspaceTest, CreateListFromTodayShowsTheNewList)
{
    Project p = makeProject(QStringLiteral("P"), {makeList(QStringLiteral("l"))});
    Workspace &w = make({p});
    show();
    route->setPage(Route::Page::today);
    EXPECT_EQ(w.detail(), Workspace::Detail::today);
    w.createList();
    EXPECT_EQ(route->page(), Route::Page::project);
    const Project &saved = store().committed().projects[0];
    ASSERT_EQ(saved.lists.size(), 2);
    EXPECT_EQ(saved.lists[0].title, QString());
    EXPECT_EQ(route->list(), saved.lists[0].id);
    EXPECT_EQ(w.list()->id, saved.lists[0].id);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("New List"));
}

// The minimum width is a sum of what is on show. Compact projects take 160 off 745, giving 585;
// statistics add 307, giving 892. List only replaces the column part with 390, so with statistics
// it is 697, whatever the compact setting says.
TEST_F(WorkspaceTest, MinimumSizesAndColumns)
{
    Project p = makeProject(QStringLiteral("Garden"), {makeList(QStringLiteral("l"))});
    Workspace &w = make({p});
    show();
    EXPECT_EQ(w.minimumSize(), QSize(745, 420));
    set("compactProjects", true);
    EXPECT_EQ(w.minimumSize().width(), 585);
    EXPECT_EQ(w.rail()->width(), 62);
    w.showStats(p.id);
    EXPECT_EQ(w.minimumSize().width(), 892);
    set("listOnly", true);
    EXPECT_EQ(w.minimumSize().width(), 390 + 307);
    EXPECT_FALSE(w.rail()->isVisible());
    EXPECT_FALSE(w.listsColumn()->isVisible());
    EXPECT_EQ(w.title(), QStringLiteral("Garden"));
    set("listOnly", false);
    set("hideLists", true);
    EXPECT_FALSE(w.listsColumn()->isVisible());
    set("hideLists", false);
    EXPECT_TRUE(w.listsColumn()->isVisible());
    // The lists column needs the project page as well as its preference: hideLists is off here,
    // and the trash page still hides it.
    route->setPage(Route::Page::deleted);
    EXPECT_FALSE(w.listsColumn()->isVisible());
}

// Turning showToday off matters only while Today is open, so the trash page stays put in the first
// half. From Today it leads to the project page, which shows the first-list prompt because P has
// no lists.
TEST_F(WorkspaceTest, ShowTodayOffLeavesTheTodayPage)
{
    Workspace &w = make({makeProject(QStringLiteral("P"))});
    show();
    route->setPage(Route::Page::deleted);
    set("showToday", false);
    EXPECT_EQ(route->page(), Route::Page::deleted);
    set("showToday", true);
    route->setPage(Route::Page::today);
    set("showToday", false);
    EXPECT_EQ(route->page(), Route::Page::project);
    EXPECT_EQ(w.detail(), Workspace::Detail::firstList);
}

// Setting a Removal opens the alert and deletes nothing by itself. Its last field tells a project
// (true) from a list (false) and picks the message. Dismissing and confirming both clear the
// removal.
TEST_F(WorkspaceTest, DeleteAlertAsksFirst)
{
    TodoList first = makeList(QStringLiteral("First"));
    TodoList second = makeList(QStringLiteral("Second"));
    Project garden = makeProject(QStringLiteral("Garden"), {first, second});
    Workspace &w = make({garden});
    show();
    EXPECT_EQ(route->list(), first.id);

    w.setRemoval(Workspace::Removal{garden.id, QStringLiteral("Garden"), true});
    Alert *alert = w.removalAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("Delete \u201CGarden\u201D?"));
    EXPECT_EQ(alert->windowTitle(), alert->title());
    EXPECT_EQ(alert->message(),
              QStringLiteral("Its lists, ideas and recorded time move to Recently Deleted, where you can restore them."));
    saveScreenshots(alert, QStringLiteral("workspace"), QStringLiteral("delete-alert"));
    QTest::keyClick(alert, Qt::Key_Escape);
    // Lets any queued closing work run before the removal is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.removal());
    EXPECT_EQ(store().committed().projects.size(), 1);

    w.setRemoval(Workspace::Removal{first.id, QStringLiteral("First"), false});
    alert = w.removalAlert();
    EXPECT_EQ(alert->message(),
              QStringLiteral("Its tasks and note move to Recently Deleted, where you can restore them."));
    saveScreenshots(alert, QStringLiteral("workspace"), QStringLiteral("delete-list-alert"));
    // The default button is Cancel, so deleting means choosing the other button on purpose.
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Confirming moves the list to the trash, clears the removal and, as the deleted list was the
    // selected one, selects Second.
    EXPECT_FALSE(w.removal());
    ASSERT_EQ(store().committed().projects[0].lists.size(), 1);
    EXPECT_EQ(store().committed().trash.size(), 1);
    EXPECT_EQ(route->list(), second.id);
}

// Runs one table of layouts, pages and project states through fresh workspaces and compares which
// toolbar actions show.
TEST_F(WorkspaceTest, ToolbarFollowsLayoutPageAndProject)
{
    // The first four fields set the scene and the rest are the expected results. newListEnabled
    // counts only when newList is true; in the other rows its value is not compared.
    struct Case {
        bool listOnly, hideLists;
        Route::Page page;
        int project; // 0 none, 1 active, 2 completed
        bool rail, lists, newList, newListEnabled, statistics;
    };
    // For example, the second row hides the lists, yet keeps the lists toggle so they can be
    // brought back, and gains the New List action. The row with no project shows that action but
    // disabled, as there is nowhere to put a list.
    const Case cases[] = {
        {false, false, Route::Page::project, 1, true, true, false, true, true},
        {false, true, Route::Page::project, 1, true, true, true, true, true},
        {true, false, Route::Page::project, 1, false, false, true, true, true},
        {false, false, Route::Page::today, 1, true, false, true, true, false},
        {false, false, Route::Page::deleted, 1, true, false, true, true, false},
        {false, false, Route::Page::today, 0, true, false, true, false, false},
        {false, false, Route::Page::project, 2, true, true, false, true, true},
    };
    for (const Case &c : cases) {
        QList<Project> projects;
        if (c.project == 1)
            projects = {makeProject(QStringLiteral("A"))};
        // A completed project can be selected only while showCompleted is on, so the preference
        // has to be set before the workspace is made.
        if (c.project == 2) {
            projects = {completedProject(QStringLiteral("Done"))};
            set("showCompleted", true);
        }
        set("listOnly", c.listOnly);
        set("hideLists", c.hideLists);
        make(projects);
        show();
        route->setPage(c.page);
        // c is a reference into cases, so the difference of the addresses is the row's index,
        // printed when a check fails.
        const std::string label = std::to_string(&c - cases);
        EXPECT_EQ(action("railToggle")->isVisible(), c.rail) << label;
        EXPECT_EQ(action("listsToggle")->isVisible(), c.lists) << label;
        EXPECT_TRUE(action("listOnlyToggle")->isVisible()) << label;
        EXPECT_EQ(action("newListAction")->isVisible(), c.newList) << label;
        if (c.newList) { // a hidden action is never enabled
            EXPECT_EQ(action("newListAction")->isEnabled(), c.newListEnabled) << label;
        }
        EXPECT_EQ(action("statisticsAction")->isVisible(), c.statistics) << label;
        // The toolbar offers New List exactly when the lists column is hidden, so one flag checks
        // both.
        EXPECT_EQ(workspace->listsColumn()->isVisible(), !c.newList) << label;
        // make() replaces the route before the workspace, which would leave the old workspace
        // pointing at a destroyed route. Resetting both here avoids that, and the later call by
        // the test framework finds empty pointers and does nothing.
        TearDown();
        set("showCompleted", false);
    }
}

// The actions write the same preferences that set() writes, and their text, tool tip and symbol
// then describe the opposite step, such as Show lists once the lists are hidden.
TEST_F(WorkspaceTest, ToolbarTogglesAndShortcuts)
{
    Workspace &w = make({makeProject(QStringLiteral("A"))});
    show();
    w.activateWindow();
    action("railToggle")->trigger();
    EXPECT_TRUE(defaults->boolean(QStringLiteral("compactProjects")));
    EXPECT_EQ(action("railToggle")->toolTip(), QStringLiteral("Expand projects"));
    action("listsToggle")->trigger();
    EXPECT_EQ(action("listsToggle")->text(), QStringLiteral("Show lists"));
    w.showStats(store().committed().projects[0].id);
    EXPECT_EQ(action("statisticsAction")->property("symbol").toString(), QStringLiteral("chart.bar.fill"));
    // Turning list only on from the toolbar also closes the statistics. Writing the preference
    // directly leaves them open, as the width of 390 + 307 in the minimum-size test shows.
    action("listOnlyToggle")->trigger();
    EXPECT_TRUE(defaults->boolean(QStringLiteral("listOnly")));
    EXPECT_FALSE(route->stats());
    EXPECT_EQ(action("listOnlyToggle")->property("symbol").toString(), QStringLiteral("rectangle.split.3x1"));
    // Ctrl+N makes exactly one list.
    action("newListAction")->trigger();
    EXPECT_EQ(store().committed().projects[0].lists.size(), 1);
}

// Walks through the blank pages in order: a project without lists, then only completed projects
// left. Each button must lead to a working page: Bugs makes a list with that title and opens its
// editor, and Show Completed selects Old and its list.
TEST_F(WorkspaceTest, BlankPagesAndTheirButtons)
{
    Project garden = makeProject(QStringLiteral("Garden"));
    Workspace &w = make({garden, completedProject(QStringLiteral("Old"), {makeList(QStringLiteral("Past"))})});
    show();
    auto *page = qobject_cast<BlankPage *>(w.detailPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), QStringLiteral("What\u2019s first for Garden?"));
    saveScreenshots(&w, QStringLiteral("workspace"), QStringLiteral("first-list"));
    QTest::mouseClick(button(QStringLiteral("Bugs")), Qt::LeftButton);
    const Project &saved = store().committed().projects[0];
    ASSERT_EQ(saved.lists.size(), 1);
    EXPECT_EQ(saved.lists[0].title, QStringLiteral("Bugs"));
    EXPECT_EQ(w.detail(), Workspace::Detail::editor);
    EXPECT_EQ(qobject_cast<Editor *>(w.detailPage())->listID(), saved.lists[0].id);

    store().deleteList(saved.lists[0].id);
    EXPECT_EQ(w.detail(), Workspace::Detail::firstList);
    // Old is the one project left and it is hidden, so the page says all is done instead of asking
    // for a first project.
    store().deleteProject(garden.id);
    EXPECT_EQ(w.detail(), Workspace::Detail::allDone);
    saveScreenshots(&w, QStringLiteral("workspace"), QStringLiteral("all-done"));
    QTest::mouseClick(button(QStringLiteral("Show Completed")), Qt::LeftButton);
    EXPECT_EQ(w.project()->name, QStringLiteral("Old"));
    EXPECT_EQ(w.list()->title, QStringLiteral("Past"));
    EXPECT_EQ(w.detail(), Workspace::Detail::editor);
    // An undo that brings back Garden while Old shows keeps the editor.
    QWidget *editor = w.detailPage();
    // Undo brings Garden back ahead of the hidden-or-shown choice made since. Old is still a valid
    // selection, so neither it nor its editor may be replaced.
    store().undo();
    EXPECT_EQ(w.detailPage(), editor);
}

// Adding a task and renaming the list both commit, and the page must survive both: the editor is
// tied to the list's id, not to its contents. Selecting another list is what builds a new one.
TEST_F(WorkspaceTest, DetailPageKeptAcrossSavesOfItsList)
{
    TodoList beds = makeList(QStringLiteral("Beds"));
    TodoList tools = makeList(QStringLiteral("Tools"));
    Workspace &w = make({makeProject(QStringLiteral("Garden"), {beds, tools})});
    show();
    QWidget *editor = w.detailPage();
    store().addItem(beds.id, QStringLiteral("Dig"));
    store().renameList(beds.id, QStringLiteral("Beds!"));
    EXPECT_EQ(w.detailPage(), editor);
    route->setList(tools.id);
    EXPECT_NE(w.detailPage(), editor);
    EXPECT_EQ(qobject_cast<Editor *>(w.detailPage())->listID(), tools.id);
}

// When the store refuses to save, the buttons must leave no trace: no list in the file, no move to
// an editor, and an error message to show.
TEST_F(WorkspaceTest, RefusedSavesLeaveTheFileAndThePage)
{
    Workspace &w = make({makeProject(QStringLiteral("Garden"))});
    show();
    // Another program replaces the library file.
    writeFile(libraryPath(), fileBytes());
    // The replacement holds the same bytes, so this reading matches the committed library. Two
    // different buttons then try to add a list, and either one getting through would change it.
    const QByteArray before = fileBytes();
    QTest::mouseClick(button(QStringLiteral("New List")), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("Bugs")), Qt::LeftButton);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(store().errorMessage().has_value());
    EXPECT_EQ(w.detail(), Workspace::Detail::firstList);
}

// Return commits Rake while the composer has focus, and that save must not rebuild the page. If it
// did, Hoe would land nowhere.
TEST_F(WorkspaceTest, TypingInTheHostedEditorKeepsItAcrossSaves)
{
    TodoList beds = makeList(QStringLiteral("Beds"), {makeItem(QStringLiteral("Dig"))});
    TodoList tools = makeList(QStringLiteral("Tools"));
    Workspace &w = make({makeProject(QStringLiteral("Garden"), {beds, tools})});
    show();
    w.activateWindow();
    // focusWidget() is null unless a window of the program is active, so the focus check below
    // depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *editor = qobject_cast<Editor *>(w.detailPage());
    ASSERT_TRUE(editor);
    auto *composer = editor->composerField();
    composer->setFocus();
    QTest::keyClicks(composer, QStringLiteral("Rake"));
    QTest::keyClick(composer, Qt::Key_Return);
    QTest::keyClicks(composer, QStringLiteral("Hoe"));
    EXPECT_EQ(w.detailPage(), editor);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(composer));
    EXPECT_EQ(composer->text(), QStringLiteral("Hoe"));
    // Dig and Rake. Hoe is still only text in the composer, and it does not follow to the editor
    // of the next list.
    EXPECT_EQ(store().committed().projects[0].lists[0].items.size(), 2);
    saveScreenshots(&w, QStringLiteral("workspace"), QStringLiteral("list"));
    route->setList(tools.id);
    auto *fresh = qobject_cast<Editor *>(w.detailPage());
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, editor);
    EXPECT_EQ(fresh->composerField()->text(), QString());
}

// Garden comes second, so the selection starts in Other and the click has to change the page, the
// project and the list together.
TEST_F(WorkspaceTest, TodayCardOpensItsListOnTheProjectPage)
{
    TodoList beds = makeList(QStringLiteral("Beds"), {makeItem(QStringLiteral("weed"))});
    TodoList tools = makeList(QStringLiteral("Tools"), {makeItem(QStringLiteral("oil"))});
    // A deadline of now puts Tools, and nothing else, in the today section: the other lists have
    // none.
    tools.deadline = now;
    Project other = makeProject(QStringLiteral("Other"), {makeList(QStringLiteral("x"))});
    Project garden = makeProject(QStringLiteral("Garden"), {beds, tools});
    Workspace &w = make({other, garden});
    show();
    route->setPage(Route::Page::today);
    auto *today = w.findChild<TodayView *>();
    ASSERT_TRUE(today);
    ASSERT_EQ(today->cards(QStringLiteral("today")).size(), 1);
    QWidget *header = today->cards(QStringLiteral("today"))[0]->header();
    // mouseClick() without a position aims at the widget's centre, so the header needs its final,
    // non-empty size first.
    ASSERT_TRUE(QTest::qWaitFor([header] { return header->isVisible() && !header->size().isEmpty(); }));
    saveScreenshots(&w, QStringLiteral("workspace"), QStringLiteral("today"));
    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_EQ(route->page(), Route::Page::project);
    EXPECT_EQ(route->project(), garden.id);
    EXPECT_EQ(route->list(), tools.id);
    EXPECT_EQ(w.detail(), Workspace::Detail::editor);
    EXPECT_EQ(w.list()->id, tools.id);
}

// The one toolbar timer changes its target with the page: the selected project and list on the
// project page, Store::todayID on Today. Starting it for a list also stamps that list's
// lastWorkedAt with now.
TEST_F(WorkspaceTest, ToolbarTimerFollowsThePage)
{
    Project garden = makeProject(QStringLiteral("Garden"), {makeList(QStringLiteral("Beds"))});
    Project done = completedProject(QStringLiteral("Done"));
    Workspace &w = make({garden, done});
    show();
    QAction *timer = w.timerAction();
    EXPECT_TRUE(timer->isVisible());
    EXPECT_EQ(w.timerButton()->target(), garden.id);
    EXPECT_EQ(w.timerButton()->listID(), garden.lists[0].id);
    QTest::mouseClick(w.timerButton(), Qt::LeftButton);
    EXPECT_EQ(store().activeProjectID(), garden.id);
    EXPECT_EQ(store().committed().projects[0].lists[0].lastWorkedAt, now);

    route->setPage(Route::Page::today);
    EXPECT_TRUE(timer->isVisible());
    EXPECT_EQ(w.timerButton()->target(), Store::todayID);
    // Today's timer off: hidden, unless Today's session still runs.
    set("todayTimer", false);
    EXPECT_FALSE(timer->isVisible());
    // Garden's session, started above, did not keep the button on Today once todayTimer was off.
    // Today's own session does, so that it can still be stopped there, but the trash page hides
    // the button even then.
    store().startTimer(Store::todayID);
    EXPECT_TRUE(timer->isVisible());
    route->setPage(Route::Page::deleted);
    EXPECT_FALSE(timer->isVisible());
    // A completed project shows no timer.
    set("showCompleted", true);
    // showCompleted has to be on first, or the selection would move away from Done and the check
    // would look at Garden.
    route->select(done.id);
    EXPECT_FALSE(timer->isVisible());
}

TEST_F(WorkspaceTest, ScreenshotOfAListWithStatistics)
{
    TodoItem done = makeItem(QStringLiteral("Sow the beans"));
    done.isDone = true;
    done.completedAt = now - 3600;
    Project garden = makeProject(QStringLiteral("Garden"),
                                 {makeList(QStringLiteral("Beds"), {makeItem(QStringLiteral("Dig")), done}),
                                  makeList(QStringLiteral("Tools"))});
    garden.background = QStringLiteral("Mint");
    Workspace &w = make({garden});
    show();
    w.showStats(garden.id);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.statsPanel()->isVisible());
    // Wider than the 1052 px that the columns and statistics need together, which leaves 128 px
    // spare for the editor.
    w.resize(1180, 700);
    saveScreenshots(&w, QStringLiteral("workspace"), QStringLiteral("list-statistics"));
}

namespace {

// Finds the row by id, so callers need not know the sort order. The model must be the one the list
// shows, and the row must be in view, because the click goes to viewport coordinates, 20 px left
// of the row's centre.
void clickRowOf(QListView *list, KeyedRowsModel *model, const QUuid &id)
{
    const QRect rect = list->visualRect(model->index(model->rowOf(id)));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(20, 0));
}

} // namespace

// The route remembers one list per project, as a map from project id to list id in text form, and
// the preference lastLists holds the same. Tools is Garden's second list, so finding it again
// proves that it was remembered and not just picked as the first.
TEST_F(WorkspaceTest, AProjectShowsTheListLastShownInItAgain)
{
    TodoList kitchen = makeList(QStringLiteral("Kitchen"));
    TodoList beds = makeList(QStringLiteral("Beds"));
    TodoList tools = makeList(QStringLiteral("Tools"));
    Project home = makeProject(QStringLiteral("Home"), {kitchen});
    Project garden = makeProject(QStringLiteral("Garden"), {beds, tools});
    Workspace &w = make({home, garden});
    show();
    QListView *rail = w.rail()->list();
    QListView *lists = w.listsColumn()->findChild<QListView *>(QStringLiteral("listList"));
    ASSERT_TRUE(lists);
    // The second round starts with both projects already in the map, so it checks that old entries
    // are reused and overwritten properly.
    for (int round = 0; round < 2; ++round) {
        clickRowOf(rail, w.rail()->model(), garden.id);
        clickRowOf(lists, w.listsColumn()->findChild<KeyedRowsModel *>(), tools.id);
        ASSERT_EQ(w.list()->id, tools.id);
        clickRowOf(rail, w.rail()->model(), home.id);
        EXPECT_EQ(w.list()->id, kitchen.id);
        clickRowOf(rail, w.rail()->model(), garden.id);
        EXPECT_EQ(w.list()->id, tools.id);
        EXPECT_EQ(route->remembered().value(uuid::text(garden.id)), uuid::text(tools.id));
        EXPECT_EQ(route->remembered().value(uuid::text(home.id)), uuid::text(kitchen.id));
        EXPECT_EQ(defaults->raw(QStringLiteral("lastLists")).toMap().value(uuid::text(garden.id)).toString(),
                  uuid::text(tools.id));
    }
}

// Every day-dependent view follows the date watcher past midnight with no store change, in the
// store's zone, also in a zone given as a POSIX rule.
TEST_F(WorkspaceTest, EveryDayDependentViewFollowsMidnightWithoutAStoreChange)
{
    // The expected labels, such as Monday, January 4, are English, so the default locale is fixed
    // here and put back at the end for later tests.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const QDate day(2027, 1, 4);
    // POSIX offsets count westwards, so AUD-3:14 is 3 hours 14 minutes ahead of UTC. Its midnight
    // falls at another instant than Berlin's, which shows up any view that uses the wrong zone.
    for (const QByteArray &zoneName : {QByteArray("Europe/Berlin"), QByteArray("AUD-3:14")}) {
        for (const Route::Page page : {Route::Page::project, Route::Page::today}) {
            SCOPED_TRACE(zoneName.toStdString() + (page == Route::Page::today ? " today" : " project"));
            // Set before make(), which hands it to the store ahead of the commit.
            zone = QTimeZone(zoneName);
            ASSERT_TRUE(zone->isValid());
            // Turns the start of a day in the tested zone into the store's time scale, whose zero
            // differs from the Unix epoch by unixEpochOffset.
            auto start = [&](const QDate &date) {
                return double(date.startOfDay(*zone).toSecsSinceEpoch()) - unixEpochOffset;
            };
            const double midnight = start(day.addDays(1));
            now = midnight - 70; // 23:58:50
            TodoItem doneNow = makeItem(QStringLiteral("swept"));
            doneNow.isDone = true;
            // 23:57:50 on January 4, so the task counts as done today before midnight and no
            // longer after it.
            doneNow.completedAt = now - 60;
            TodoList tools = makeList(QStringLiteral("Tools"), {makeItem(QStringLiteral("oil")), doneNow});
            tools.deadline = start(day);
            TodoList seeds = makeList(QStringLiteral("Seeds"), {makeItem(QStringLiteral("sow")), makeItem(QStringLiteral("water"))});
            // Due at the start of January 5: upcoming before midnight, due today after it.
            seeds.deadline = midnight;
            Project garden = makeProject(QStringLiteral("Garden"), {tools, seeds});
            Workspace &w = make({garden});
            route->setList(tools.id);
            show();
            if (page == Route::Page::project)
                w.showStats(garden.id);
            else
                route->setPage(Route::Page::today);
            DateWatcher *watcher = DateWatcher::forStore(&store(), &w);
            watcher->start();
            // Created once the setup is over, so it counts just the commits made while midnight
            // passes. There must be none, or the views might be refreshing because of the store
            // instead of the clock.
            QSignalSpy changes(&store(), &Store::committedChanged);
            // These two depend on the page being tested and may be null on the other one, so each
            // is asserted in the branch that uses it.
            auto *header = w.findChild<ListHeader *>();
            auto *today = w.findChild<TodayView *>();
            auto *rows = w.listsColumn()->findChild<KeyedRowsModel *>();
            auto overdue = [&] {
                return rows->rows().at(rows->rowOf(tools.id)).data.value(ListSummaryDelegate::overdueRole).toBool();
            };
            auto cardsOf = [&](const char *section) {
                QStringList titles;
                for (DueCard *card : today->cards(QLatin1String(section)))
                    titles << card->due().list.title;
                return titles;
            };
            const QColor red = Color::system(SystemColor::red).light();
            // Only Tools is due, and of its two tasks oil is still open. After midnight Seeds is
            // due as well, adding sow and water: 1 + 2 = 3.
            EXPECT_EQ(w.rail()->todayRow()->count(), 1);
            if (page == Route::Page::project) {
                ASSERT_TRUE(header);
                EXPECT_EQ(header->deadlineButton()->label(), QStringLiteral("Due Jan 4, 2027"));
                EXPECT_NE(header->deadlineButton()->foreground().light(), red);
                EXPECT_FALSE(overdue());
                // The week on show ends with the current day, so its last entry has to move on
                // from January 4 to January 5.
                EXPECT_EQ(w.findChild<StatsView *>()->week()->shown().last().day, day);
            } else {
                ASSERT_TRUE(today);
                EXPECT_EQ(today->dateLabel()->text(), QStringLiteral("Monday, January 4"));
                EXPECT_EQ(today->doneLabel()->text(), QStringLiteral("1 task done"));
                EXPECT_EQ(cardsOf("today"), QStringList{QStringLiteral("Tools")});
                EXPECT_EQ(cardsOf("upcoming"), QStringList{QStringLiteral("Seeds")});
            }

            now = midnight + 85; // 00:01:25
            // The clock jumps 155 seconds and check() is called directly, so the test need not
            // wait for real time to pass.
            watcher->check();
            QCoreApplication::processEvents();
            EXPECT_EQ(changes.size(), 0);
            EXPECT_EQ(w.rail()->todayRow()->count(), 3);
            if (page == Route::Page::project) {
                // The label gives a date and stays as it was. What midnight changes is the colour,
                // since a deadline on January 4 is now overdue.
                EXPECT_EQ(header->deadlineButton()->label(), QStringLiteral("Due Jan 4, 2027"));
                EXPECT_EQ(header->deadlineButton()->foreground().light(), red);
                EXPECT_TRUE(overdue());
                EXPECT_EQ(w.findChild<StatsView *>()->week()->shown().last().day, day.addDays(1));
            } else {
                EXPECT_EQ(today->dateLabel()->text(), QStringLiteral("Tuesday, January 5"));
                EXPECT_EQ(today->doneLabel()->text(), QStringLiteral("0 tasks done"));
                EXPECT_EQ(cardsOf("overdue"), QStringList{QStringLiteral("Tools")});
                EXPECT_EQ(cardsOf("today"), QStringList{QStringLiteral("Seeds")});
            }
            // Each of the four combinations of zone and page builds its own workspace, and the old
            // one has to go before its route is replaced.
            TearDown();
        }
    }
    QLocale::setDefault(QLocale::c());
}

// The boundary between the lists column and the detail area: a 1-px line, grabbed a few pixels either side of it.
TEST_F(WorkspaceTest, TheSplitterLineIsGrabbedBesideIt)
{
    Workspace &w = make({makeProject(QStringLiteral("Garden"), {makeList(QStringLiteral("Beds"))})});
    show();
    QSplitter *splitter = w.splitter();
    QSplitterHandle *handle = splitter->handle(1);
    ASSERT_TRUE(handle && handle->isVisible());
    // QRect::right() is the last pixel inside the rectangle, so one more is the line itself. A
    // column from 0 to 221 would put the line at 222 and the detail area at 223.
    const int line = w.listsColumn()->geometry().right() + 1; // the 1-px line, in the splitter
    EXPECT_EQ(w.detailArea()->geometry().left(), line + 1);
    for (const int offset : {-4, -2, 0, 2, 4}) {
        SCOPED_TRACE(offset);
        const QPoint at(line + offset, splitter->height() / 2);
        // The handle has to lie over its neighbours to be hit up to 4 px from the line. Otherwise
        // childAt() would return the column or the detail area.
        EXPECT_EQ(splitter->childAt(at), handle);
        const int width = w.listsColumn()->width();
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, at));
        // Built by hand so that the event carries the left button as held, which QSplitterHandle
        // requires before it drags. The position is 20 px right of the press.
        QMouseEvent move(QEvent::MouseMove, QPointF(handle->mapFrom(splitter, at + QPoint(20, 0))),
                         QPointF(handle->mapToGlobal(handle->mapFrom(splitter, at + QPoint(20, 0)))), Qt::LeftButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(splitter, at + QPoint(20, 0)));
        // The drag should widen the column by 20. The 4 px of tolerance equal the farthest grab
        // offset.
        EXPECT_NEAR(w.listsColumn()->width(), width + 20, 4);
        // Puts the column back for the next offset: line was measured once, before the loop, and
        // is right only while the column has its starting width.
        splitter->setSizes({222, 10000});
    }
}
