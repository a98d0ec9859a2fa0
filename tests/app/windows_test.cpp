/*
 * Exercises Windows, the main window and the list windows as real widgets, and checks what they
 * show after the store, the defaults or the route change. A test builds a library and hands it to
 * make(), which links scene, app and windows; the rest of the test works through those three. Some
 * expectations directly follow a store call, so the window has to react within that call; others
 * run the event loop first, where queued work and deferred deletes are delivered. Tests that wait
 * for an active window need a platform that grants activation.
 */
#include "windows.h"

#include "alert.h"
#include "app_fixture.h"
#include "delegate.h"
#include "editor.h"
#include "look.h"
#include "main_window.h"
#include "note_window.h"
#include "project_paper.h"
#include "route.h"
#include "screenshots.h"
#include "timer_button.h"
#include "undo_notice.h"
#include "vantlo_app.h"
#include "window_pin.h"
#include "workspace.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The three pointers are null until a test calls make(), so store() and listOf() must not be used
// before it.
class WindowsTest : public ::testing::Test {
protected:
    // Built from the bottom up: the app is given the scene's services and Windows is given the
    // app, so each object must outlive the one made after it.
    void make(const Store::Library &library)
    {
        scene = std::make_unique<AppScene>(library);
        app = std::make_unique<VantloApp>(*scene->services);
        windows = std::make_unique<Windows>(*app);
    }
    void TearDown() override
    {
        // Reverse of make(): windows go while the app and its services still exist. The palette
        // belongs to the whole process, so it is set back to light; otherwise a test that ends in
        // dark would colour the next one.
        windows.reset();
        app.reset();
        scene.reset();
        QApplication::setPalette(Look::palette(Appearance::light));
    }
    Store &store() { return scene->store(); }
    // Looks the id up by position in the committed library, without a bounds check. After a list
    // is deleted or added the same indexes can name another list, so keep the returned id when it
    // is needed across such a change.
    QUuid listOf(int project, int list = 0) { return store().committed().projects[project].lists[list].id; }

    std::unique_ptr<AppScene> scene;
    std::unique_ptr<VantloApp> app;
    std::unique_ptr<Windows> windows;
};

// Two projects: Garden at index 0 and Home at index 1. Tools is appended behind the lists Garden
// already has, which gives the tests a second list in the same project, while Home supplies one in
// another project.
Store::Library garden()
{
    Project garden = projectWith(QStringLiteral("Garden"), 1, 2);
    TodoList tools;
    tools.id = QUuid::createUuid();
    tools.title = QStringLiteral("Tools");
    tools.items = {openItem(QStringLiteral("Rake"))};
    garden.lists.append(tools);
    return libraryOf({garden, projectWith(QStringLiteral("Home"), 0, 1)});
}

} // namespace

TEST_F(WindowsTest, ListWindowsOneByIdTitledAndClosedWhenTheListGoes)
{
    make(garden());
    NoteWindow *first = windows->openList(listOf(0));
    // The same id gives back the same window, so the count below stays at 1.
    EXPECT_EQ(windows->openList(listOf(0)), first);
    EXPECT_EQ(windows->listWindowCount(), 1);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Garden"));
    EXPECT_TRUE(first->editor());
    EXPECT_EQ(first->minimumSize(), QSize(310, 240));

    // A list no project holds: unavailable, and it stays.
    NoteWindow *missing = windows->openList(QUuid::createUuid());
    EXPECT_EQ(missing->windowTitle(), QStringLiteral("To-do List"));
    EXPECT_FALSE(missing->editor());
    // A change elsewhere in the library makes the windows look again; the window without a list
    // must survive that.
    store().addItem(listOf(0), QStringLiteral("x"));
    EXPECT_TRUE(windows->listWindow(missing->listID()));

    // Completing the project drops the timer button only.
    const Project &p = store().committed().projects[0];
    // Passes the project's own name, emoji and background back, so that only the completed flag
    // changes.
    store().configureProject(p.id, p.name, p.emoji, true, p.background);
    QCoreApplication::processEvents();
    EXPECT_TRUE(windows->listWindow(listOf(0)));
    // The timer button is found by its position, the second action of the toolbar; an action
    // inserted before it would make this check another one.
    EXPECT_FALSE(first->toolBar()->actions()[1]->isVisible());

    // Deleting the list closes its window for good; undo does not bring it back.
    const QUuid id = listOf(0);
    // The id was taken beforehand, because listOf(0) would no longer name this list once it is
    // deleted.
    store().deleteList(id);
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletes pending when no event loop is running, so they are
    // sent by hand. The pointer first may dangle from here on and is not used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows->listWindow(id));
    store().undo();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows->listWindow(id));
}

TEST_F(WindowsTest, RelaunchShowsAClosedOrMinimisedMainWindow)
{
    make(garden());
    // Called before any window exists: it only has to return without harm, so nothing is expected
    // of it.
    app->delegate().shouldHandleReopen();
    // Nothing to reopen until something showed: the services install it.
    windows->showMain();
    MainWindow *main = windows->mainWindow();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantlo"));
    main->close();
    EXPECT_FALSE(main->isVisible());
    app->delegate().shouldHandleReopen();
    // The same pointer is used after close(), so closing may only hide the main window, not delete
    // it.
    EXPECT_TRUE(main->isVisible());
    main->showMinimized();
    app->delegate().shouldHandleReopen();
    EXPECT_FALSE(main->isMinimized());
}

TEST_F(WindowsTest, MenusNameWhatUndoAndRedoReach)
{
    make(garden());
    EXPECT_EQ(windows->undoAction()->text(), QStringLiteral("Undo"));
    // With nothing to undo yet the action has its plain name but is still enabled.
    EXPECT_TRUE(windows->undoAction()->isEnabled());
    store().deleteItem(store().committed().projects[0].lists[0].items[0].id);
    // Read with no event loop in between: the text has to be current as soon as the store call
    // returns.
    EXPECT_EQ(windows->undoAction()->text(), QStringLiteral("Undo Delete Task"));
    windows->undoAction()->trigger();
    EXPECT_EQ(windows->redoAction()->text(), QStringLiteral("Redo Delete Task"));
    windows->redoAction()->trigger();
    EXPECT_EQ(windows->undoAction()->text(), QStringLiteral("Undo Delete Task"));
}

TEST_F(WindowsTest, GoToTodayAndRecentlyDeletedKeepTheSelection)
{
    make(garden());
    // Switched off first, so that the action has to turn Today back on and not merely go to its
    // page.
    scene->defaults->set(QStringLiteral("showToday"), false);
    Route &route = app->route();
    route.select(store().committed().projects[0].id);
    route.setList(listOf(0, 1));
    windows->goToTodayAction()->trigger();
    EXPECT_TRUE(scene->defaults->boolean(QStringLiteral("showToday")));
    EXPECT_EQ(route.page(), Route::Page::today);
    EXPECT_TRUE(windows->mainWindow()->isVisible());
    EXPECT_TRUE(windows->showTodayAction()->isChecked());
    // Hidden again so that the second action has to show the window itself.
    windows->mainWindow()->hide();
    windows->recentlyDeletedAction()->trigger();
    EXPECT_EQ(route.page(), Route::Page::deleted);
    EXPECT_TRUE(windows->mainWindow()->isVisible());
    // The list chosen before both page changes is still the route's list.
    EXPECT_EQ(route.list(), listOf(0, 1));

    // The shortcut works from a list window too.
    route.setPage(Route::Page::project);
    NoteWindow *note = windows->openList(listOf(0));
    note->activateWindow();
    // Shortcuts are matched against the active window, so the key is sent only once the list
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(note));
    QTest::keyClick(note->windowHandle(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(route.page(), Route::Page::today);
}

TEST_F(WindowsTest, StorageProblemShowsAtOnceAndBringsTheMainWindow)
{
    make(garden());
    NoteWindow *note = windows->openList(listOf(0));
    Q_UNUSED(note);
    // hasMainWindow() is asked first, so mainWindow() is reached only when there is one.
    EXPECT_FALSE(windows->hasMainWindow() && windows->mainWindow()->isVisible());
    store().setErrorMessage(QStringLiteral("Disk full."));
    QCoreApplication::processEvents();
    ASSERT_TRUE(windows->mainWindow()->isVisible());
    Alert *alert = windows->storageAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("Storage problem"));
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Storage problem"));
    EXPECT_EQ(alert->message(), QStringLiteral("Disk full."));
    saveScreenshots(alert, QStringLiteral("storage-alert"), QStringLiteral("message"));
    // A second problem while the alert is open must change that alert in place: the pointer taken
    // above is clicked below.
    store().setErrorMessage(QStringLiteral("Still full."));
    EXPECT_EQ(windows->storageAlert()->message(), QStringLiteral("Still full."));
    QTest::mouseClick(alert->button(QStringLiteral("OK")), Qt::LeftButton);
    QCoreApplication::processEvents();
    // OK also clears the message in the store, not just the alert on the screen.
    EXPECT_FALSE(store().errorMessage());
    EXPECT_FALSE(windows->storageAlert());
}

TEST_F(WindowsTest, DarkRepaintsEveryWindow)
{
    make(garden());
    windows->showMain();
    NoteWindow *note = windows->openList(listOf(0));
    // Only the stored setting is changed; both windows and the application palette have to follow
    // from it.
    scene->defaults->set(QStringLiteral("appearance"), QStringLiteral("Dark"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Look::appearance(windows->mainWindow()), Appearance::dark);
    EXPECT_EQ(Look::appearance(note), Appearance::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), Color::kelvorBlue(Appearance::dark));
    scene->defaults->set(QStringLiteral("appearance"), QStringLiteral("Light"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Look::appearance(note), Appearance::light);
}

TEST_F(WindowsTest, MainWindowPinPersists)
{
    make(garden());
    windows->showMain();
    windows->mainWindow()->pin()->action()->trigger();
    // Reads the stored value itself, not the window's state; an absent or unreadable value counts
    // as false and fails here.
    EXPECT_TRUE(Defaults::asBoolean(scene->defaults->raw(QLatin1String(MainWindow::pinnedKey))).value_or(false));
    // Reset before the new one is made: a plain assignment would construct the second Windows
    // while the first still existed.
    windows.reset();
    windows = std::make_unique<Windows>(*app);
    windows->showMain();
    EXPECT_TRUE(windows->mainWindow()->pin()->pinned());
    // Checks the flag on the native window too, since a pin that is merely remembered would not
    // keep the window on top.
    EXPECT_TRUE(windows->mainWindow()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(WindowsTest, NoticeFollowsTheActiveWindowAndUndoes)
{
    make(garden());
    windows->showMain();
    NoteWindow *note = windows->openList(listOf(0));
    note->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(note));
    // Deleted while the list window is active, so the notice belongs there and not in the main
    // window, which is also visible.
    store().deleteItem(store().committed().projects[0].lists[0].items[0].id);
    EXPECT_TRUE(note->notice()->showing());
    EXPECT_FALSE(windows->mainWindow()->notice()->showing());
    EXPECT_EQ(note->notice()->text(), QStringLiteral("Task deleted"));
    saveScreenshots(note, QStringLiteral("list-window"), QStringLiteral("notice"));
    windows->mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(windows->mainWindow()));
    EXPECT_TRUE(windows->mainWindow()->notice()->showing());
    EXPECT_FALSE(note->notice()->showing());
    // Counted after the deletion, so undoing it must give one more.
    const int before = store().committed().projects[0].lists[0].items.size();
    QTest::mouseClick(windows->mainWindow()->notice()->undoButton(), Qt::LeftButton);
    EXPECT_EQ(store().committed().projects[0].lists[0].items.size(), before + 1);
}

TEST_F(WindowsTest, ListWindowScreenshotPinnedWithTimer)
{
    make(garden());
    NoteWindow *note = windows->openList(listOf(0));
    note->pin()->setPinned(true);
    store().startTimer(store().committed().projects[0].id);
    // The scene's clock is moved by hand and the button told to read it again: 754 s is 12 times
    // 60 plus 34, shown as 0:12:34.
    scene->now += 754;
    note->timerButton()->refresh();
    QCoreApplication::processEvents();
    saveScreenshots(note, QStringLiteral("list-window"), QStringLiteral("timer-pinned"));
    EXPECT_EQ(note->timerButton()->text(), QStringLiteral("0:12:34"));
}

// The shown project's paper lies behind the editor, the Ideas page and its lists' own windows.
TEST_F(WindowsTest, ProjectPaperLiesBehindTheEditorTheIdeasPageAndListWindows)
{
    Store::Library library = garden();
    library.projects[0].background = QStringLiteral("Green");
    library.projects[0].ideas = {openItem(QStringLiteral("A pond"))};
    make(library);
    windows->showMain();
    MainWindow *main = windows->mainWindow();
    main->resize(1080, 680);
    Workspace *workspace = main->workspace();
    NoteWindow *note = windows->openList(listOf(0));
    note->resize(420, 420);
    QCoreApplication::processEvents();
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(Look::palette(appearance));
        QCoreApplication::processEvents();
        QImage expected(1, 1, QImage::Format_ARGB32);
        {
            // The expected colour comes from the paper's own paint function, not from a fixed
            // value. The inner block ends the painter before the pixel is read.
            QPainter painter(&expected);
            ProjectPaper::paint(&painter, QRectF(0, 0, 1, 1), QStringLiteral("Green"), 0.13, appearance);
        }
        const QColor paper = expected.pixelColor(0, 0);
        // A point well inside a widget, below everything it draws, as the screen shows it.
        auto near = [&](QWidget *widget, const char *what) {
            const QImage shot = widget->grab().toImage();
            // Taken 30 pixels in from the bottom right corner, so the grabbed widget must be
            // larger than that both ways.
            const QColor seen = shot.pixelColor(shot.width() - 30, shot.height() - 30);
            // The differences of the three channels are added up and may reach 6: 2 off in each
            // passes, 3 off in each makes 9 and fails.
            EXPECT_LE(std::abs(seen.red() - paper.red()) + std::abs(seen.green() - paper.green())
                          + std::abs(seen.blue() - paper.blue()),
                      6)
                << what << ": " << seen.name().toStdString() << " for " << paper.name().toStdString();
        };
        workspace->route()->setList(listOf(0));
        QCoreApplication::processEvents();
        ASSERT_EQ(workspace->detail(), Workspace::Detail::editor);
        near(workspace->detailArea(), "editor");
        // The route takes a project's id in place of a list's; that is what selects the Ideas
        // page.
        workspace->route()->setList(store().committed().projects[0].id);
        QCoreApplication::processEvents();
        ASSERT_EQ(workspace->detail(), Workspace::Detail::ideas);
        near(workspace->detailArea(), "ideas");
        near(note->centralWidget(), "list window");
    }
    // The loop ends in dark, so light is restored before the screenshots.
    QApplication::setPalette(Look::palette(Appearance::light));
    workspace->route()->setList(listOf(0));
    QCoreApplication::processEvents();
    saveScreenshots(main, QStringLiteral("workspace"), QStringLiteral("paper-editor"));
    saveScreenshots(note, QStringLiteral("list-window"), QStringLiteral("paper"));
    workspace->route()->setList(store().committed().projects[0].id);
    QCoreApplication::processEvents();
    saveScreenshots(main, QStringLiteral("workspace"), QStringLiteral("paper-ideas"));
}

TEST_F(WindowsTest, MoreInAListWindowOpensItsMenuOnAClick)
{
    make(garden());
    NoteWindow *note = windows->openList(listOf(0));
    QCoreApplication::processEvents();
    QAction *more = note->editor()->moreAction();
    ASSERT_TRUE(more);
    auto *button = qobject_cast<QToolButton *>(note->findChild<QToolBar *>()->widgetForAction(more));
    ASSERT_TRUE(button);
    QWidget *opened = nullptr;
    bool looked = false;
    // Scheduled before the click, because an open menu can hold the click in an event loop of its
    // own; closing the popup from the timer lets the test go on. looked is set even when nothing
    // opened.
    QTimer::singleShot(100, [&] {
        looked = true;
        opened = QApplication::activePopupWidget();
        if (opened)
            opened->close();
    });
    // The middle of the button, not the small arrow beside it.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
    // The timer writes to locals of this test, so it must have fired before they go out of scope.
    ASSERT_TRUE(QTest::qWaitFor([&] { return looked; }));
    // A null here means no popup was open when the timer fired.
    EXPECT_EQ(opened, static_cast<QWidget *>(more->menu()));
}

TEST_F(WindowsTest, AListWindowReadsOnlyChangesOfItsListAndProject)
{
    make(garden());
    NoteWindow *window = windows->openList(listOf(0));
    ASSERT_EQ(window->windowTitle(), QStringLiteral("Garden"));
    // A title the window never shows tells whether it read the library again.
    window->setWindowTitle(QStringLiteral("not read again"));
    // A list of Home, the other project: the marker title has to stay.
    store().addItem(listOf(1), QStringLiteral("Gloves"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("not read again"));
    store().addItem(listOf(0, 0), QStringLiteral("Other"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Garden")); // its own list, in its own project

    window->setWindowTitle(QStringLiteral("not read again"));
    // Renaming, like adding, in the other project must not reach this window.
    store().renameList(listOf(1), QStringLiteral("Cleaning"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("not read again"));
    const QUuid tools = store().committed().projects[0].lists[1].id;
    store().addItem(tools, QStringLiteral("Saw"));
    // Another list of its project changes its project.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Garden"));
    window->setWindowTitle(QStringLiteral("not read again"));
    // Undo takes the saw out of Tools again, which changes the Garden project once more, so the
    // title is read anew.
    store().undo();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Garden"));
}
