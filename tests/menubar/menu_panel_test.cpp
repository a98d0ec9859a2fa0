/*
 * Works the menu panel through its buttons, keys and pages and reads back what its widgets show. A
 * test typically fills a library, passes it to makePanel, and then changes the data through
 * store() while the local library supplies the ids to look up rows. Time moves only when a test
 * changes now, and fire() on a ticker makes the visible clocks read it again. Settings are written
 * through defaults, before the panel is made or while it is open. Buttons are clicked as a user
 * would, so the panel has to be shown first.
 */
#include "panel_fixture.h"

#include "elided_label.h"
#include "long_names.h"

#include "away_card.h"
#include "screenshots.h"
#include "symbols.h"
#include "tick_text.h"
#include "timer_controls.h"
#include "today_shares.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Keeps the order of the rows, so one comparison checks both which projects are listed and how
// they are sorted.
QStringList names(const QList<MenuRow *> &rows)
{
    QStringList shown;
    for (const MenuRow *row : rows)
        shown << row->title();
    return shown;
}

// A missing or hidden button is reported and gets no click. The assertions leave this helper only,
// so the calling test goes on and its later checks may fail as a consequence.
void click(QAbstractButton *button)
{
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

// Adds nothing of its own; the set-up and the helpers used without a declaration here, such as
// makePanel and calls, come with the fixture.
class MenuPanelTest : public PanelTest {};

TEST_F(MenuPanelTest, EmptyLibraryOrOnlyCompletedProjects)
{
    // The numbers are completed tasks, then open ones, so this project has five tasks. The header
    // must still say 0 of 0, because the project itself is completed.
    Project done = project(QStringLiteral("Finished"), 4, 1);
    done.isCompleted = true;
    // Both libraries have to give the same empty state: the hint in place of the scroll area, and
    // a Today row that stays.
    for (const QList<Project> &projects : {QList<Project>{}, QList<Project>{done}}) {
        Store::Library library;
        library.projects = projects;
        MenuPanel &p = makePanel(library);
        p.show();
        EXPECT_EQ(p.header()->text(), QStringLiteral("0 of 0 done"));
        EXPECT_TRUE(p.emptyText()->isVisible());
        EXPECT_EQ(p.emptyText()->text(), QStringLiteral("Open Vantlo to create a project."));
        EXPECT_FALSE(p.scrollArea()->isVisible());
        EXPECT_TRUE(p.rows().isEmpty());
        EXPECT_TRUE(p.showsTodayRow());
        EXPECT_TRUE(p.openMainButton()->isVisible());
        EXPECT_EQ(p.width(), 355);
    }
}

TEST_F(MenuPanelTest, ScrollAreaShowsUpToSixRows)
{
    // Each row takes 50 pixels up to the sixth: three give 150, while ten stay at 300 and scroll.
    for (const auto &[count, height] : {std::pair{1, 50}, std::pair{3, 150}, std::pair{6, 300}, std::pair{10, 300}}) {
        Store::Library library;
        for (int i = 0; i < count; ++i)
            library.projects.append(project(QStringLiteral("P%1").arg(i), 0, 1));
        MenuPanel &p = makePanel(library);
        p.show();
        EXPECT_EQ(p.scrollArea()->height(), height) << count;
        EXPECT_EQ(p.rows().size(), count);
        // The row widget is 48 high, which leaves 2 of its 50 pixels as spacing.
        EXPECT_EQ(p.rows().first()->height(), 48);
    }
}

TEST_F(MenuPanelTest, CompletedProjectsInNeitherRowsNorHeader)
{
    Project finished = project(QStringLiteral("Finished"), 5, 5);
    finished.isCompleted = true;
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 3, 5), finished, project(QStringLiteral("House"), 1, 1)};
    MenuPanel &p = makePanel(library);
    p.show();
    // Garden has 3 of 8 and House 1 of 2, together 4 of 10. Counting Finished as well would give 9
    // of 20.
    EXPECT_EQ(p.header()->text(), QStringLiteral("4 of 10 done"));
    EXPECT_EQ(names(p.rows()), (QStringList{"Garden", "House"}));
    EXPECT_EQ(p.rows().first()->subtitle(), QStringLiteral("3 of 8 done"));
}

TEST_F(MenuPanelTest, TodayRowFollowsItsSettingsAndTodaysSession)
{
    // The state of the timer when the panel is shown. The first four are about Today's own session
    // or none at all; project means a session on Garden.
    enum class Session { none, running, paused, onBreak, project };
    struct Case {
        bool showToday;
        bool todayTimer;
        Session session;
        bool shown;
    };
    // The row shows when both settings are on, or when Today has a session, be it running, paused
    // or on a break, whatever the settings say. A session on a project does not count: with both
    // settings off the row stays hidden.
    const Case cases[] = {
        {true, true, Session::none, true},       {true, false, Session::none, false},
        {false, true, Session::none, false},     {false, false, Session::none, false},
        {false, false, Session::running, true},  {true, false, Session::paused, true},
        {false, true, Session::onBreak, true},   {false, false, Session::project, false},
        {true, true, Session::project, true},
    };
    for (const Case &c : cases) {
        Store::Library library;
        library.projects = {project(QStringLiteral("Garden"), 0, 2)};
        // Written before the panel is made, so the panel starts out with the settings of the case.
        defaults->set(QStringLiteral("showToday"), c.showToday);
        defaults->set(QStringLiteral("todayTimer"), c.todayTimer);
        MenuPanel &p = makePanel(library);
        Store &s = store();
        if (c.session == Session::project)
            s.startTimer(library.projects[0].id);
        else if (c.session != Session::none)
            s.startTimer(Store::todayID);
        // A pause and a break both act on a session, so they come after the start above.
        if (c.session == Session::paused)
            s.pauseTimer();
        if (c.session == Session::onBreak)
            s.takeBreak(5);
        p.show();
        EXPECT_EQ(p.showsTodayRow(), c.shown) << c.showToday << c.todayTimer << int(c.session);
        // A row that is there for its session must also be marked as the active one.
        if (c.session == Session::running || c.session == Session::paused || c.session == Session::onBreak) {
            EXPECT_TRUE(p.todayRow()->isActive());
        }
    }
    // A settings change re-reads at once.
    defaults->set(QStringLiteral("showToday"), true);
    defaults->set(QStringLiteral("todayTimer"), true);
    EXPECT_TRUE(panel->showsTodayRow());
    defaults->set(QStringLiteral("todayTimer"), false);
    EXPECT_FALSE(panel->showsTodayRow());
}

TEST_F(MenuPanelTest, TodayRowCountsOpenTasksDue)
{
    // Set before the panel is made, because the due count depends on the current day.
    now = at(2024, 5, 10, 12);
    Store::Library library;
    // Garden is due today with one task done and one open, and only the open one counts. Later is
    // due four days on and adds nothing yet.
    library.projects = {project(QStringLiteral("Garden"), 1, 1, std::nullopt, at(2024, 5, 10, 0)),
                        project(QStringLiteral("Later"), 0, 3, std::nullopt, at(2024, 5, 14, 0))};
    MenuPanel &p = makePanel(library);
    p.show();
    EXPECT_EQ(p.todayRow()->subtitle(), QStringLiteral("1 task due"));
    EXPECT_EQ(p.todayRow()->title(), QStringLiteral("Today"));
    // project() puts completed tasks first, so items[1] is the open one. Ticking it off leaves
    // nothing due.
    store().toggleItem(library.projects[0].lists[0].items[1].id);
    EXPECT_EQ(p.todayRow()->subtitle(), QStringLiteral("0 tasks due"));
    // A new day brings Later's deadline with no store change.
    now = at(2024, 5, 14, 9);
    // Moving now does not by itself tell the panel anything; the signal makes it count again.
    // Garden has no open task left, so the three are all Later's.
    Q_EMIT store().dayChanged();
    EXPECT_EQ(p.todayRow()->subtitle(), QStringLiteral("3 tasks due"));
}

TEST_F(MenuPanelTest, RecentOrderAndTheSortMenu)
{
    Store::Library library;
    // The fourth argument is when the project was last worked on. Four at 11:00 comes before Two
    // at 10:00, and One and Three, which have no time, follow in library order.
    library.projects = {project(QStringLiteral("One"), 0, 1), project(QStringLiteral("Two"), 0, 1, at(2024, 5, 10, 10)),
                        project(QStringLiteral("Three"), 0, 1), project(QStringLiteral("Four"), 0, 1, at(2024, 5, 10, 11))};
    MenuPanel &p = makePanel(library);
    p.show();
    EXPECT_EQ(names(p.rows()), (QStringList{"Four", "Two", "One", "Three"}));
    EXPECT_EQ(p.sortButton()->text(), QStringLiteral("Recent"));
    EXPECT_EQ(p.sortButton()->toolTip(), QStringLiteral("Sort projects"));
    EXPECT_EQ(p.sortButton()->property("symbol").toString(), QStringLiteral("arrow.up.arrow.down"));
    // Kept so that the row's address can be compared after sorting.
    MenuRow *four = p.row(library.projects[3].id);

    QAction *byDefault = p.sortButton()->menu()->findChild<QAction *>(QStringLiteral("sortDefault"));
    QAction *byRecent = p.sortButton()->menu()->findChild<QAction *>(QStringLiteral("sortRecent"));
    ASSERT_TRUE(byDefault && byRecent);
    EXPECT_TRUE(byRecent->isChecked());
    // Triggering the action stores the choice in the settings, and the rows, the button text and
    // both check marks have to follow.
    byDefault->trigger();
    EXPECT_FALSE(defaults->boolean(QStringLiteral("menuRecent")));
    EXPECT_EQ(names(p.rows()), (QStringList{"One", "Two", "Three", "Four"}));
    EXPECT_EQ(p.sortButton()->text(), QStringLiteral("Default"));
    EXPECT_TRUE(byDefault->isChecked());
    EXPECT_FALSE(byRecent->isChecked());
    EXPECT_EQ(p.row(library.projects[3].id), four); // the same row, moved
    byRecent->trigger();
    EXPECT_EQ(names(p.rows()), (QStringList{"Four", "Two", "One", "Three"}));
}

TEST_F(MenuPanelTest, RunningRowPausesAndPausedRowResumesWithItsClock)
{
    now = at(2024, 5, 10, 10);
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 0, 1), project(QStringLiteral("Tom & Jerry"), 0, 1)};
    MenuPanel &p = makePanel(library);
    Store &s = store();
    s.startTimer(library.projects[0].id);
    p.show();
    MenuRow *garden = p.row(library.projects[0].id);
    // 1507 seconds are 25 minutes and 7 seconds. The clock shows them once the ticker fires.
    now += 1507;
    fire(p.ticker());
    EXPECT_TRUE(garden->isActive());
    EXPECT_TRUE(garden->showsClock());
    EXPECT_EQ(garden->clock(), QStringLiteral("00:25:07"));
    EXPECT_EQ(garden->timerButton()->symbol(), QStringLiteral("pause.circle.fill"));
    EXPECT_EQ(garden->timerButton()->property("symbol").toString(), QStringLiteral("pause.circle.fill"));
    EXPECT_EQ(garden->timerButton()->toolTip(), QStringLiteral("Pause"));
    EXPECT_EQ(garden->timerButton()->accessibleName(), QStringLiteral("Pause Garden"));
    EXPECT_EQ(garden->openButton()->toolTip(), QStringLiteral("Timer and details for Garden"));

    // Pausing keeps the session: the row stays highlighted and only its button changes, from pause
    // to play.
    click(garden->timerButton());
    EXPECT_TRUE(s.isPaused());
    EXPECT_TRUE(garden->isActive());
    EXPECT_EQ(garden->timerButton()->symbol(), QStringLiteral("play.circle.fill"));
    EXPECT_EQ(garden->timerButton()->toolTip(), QStringLiteral("Start working on Garden"));
    EXPECT_EQ(garden->timerButton()->accessibleName(), QStringLiteral("Start working on Garden"));
    now += 600;
    fire(p.ticker());
    EXPECT_EQ(garden->clock(), QStringLiteral("00:25:07")); // frozen

    click(garden->timerButton());
    EXPECT_FALSE(s.isPaused());
    EXPECT_EQ(s.activeProjectID(), library.projects[0].id);
    // Three seconds are added to 25:07. The ten minutes spent paused must not appear.
    now += 3;
    fire(p.ticker());
    EXPECT_EQ(garden->clock(), QStringLiteral("00:25:10"));

    // Play on another row moves the highlight and the clock.
    MenuRow *tom = p.row(library.projects[1].id);
    // The ampersand comes through as it is, neither doubled nor dropped.
    EXPECT_EQ(tom->timerButton()->accessibleName(), QStringLiteral("Start working on Tom & Jerry"));
    EXPECT_FALSE(tom->showsClock());
    // The store has one active session, so starting Tom ends Garden's. The new clock begins at
    // zero instead of carrying the old time over.
    click(tom->timerButton());
    EXPECT_EQ(s.activeProjectID(), library.projects[1].id);
    EXPECT_TRUE(tom->isActive());
    EXPECT_TRUE(tom->showsClock());
    EXPECT_EQ(tom->clock(), QStringLiteral("00:00:00"));
    EXPECT_FALSE(garden->isActive());
    EXPECT_FALSE(garden->showsClock());
    EXPECT_EQ(s.committed().projects[0].sessions.size(), 1); // the previous session logged
}

TEST_F(MenuPanelTest, BreakCountsDownRoundedUpAndPlayEndsIt)
{
    now = at(2024, 5, 10, 10);
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 0, 1)};
    MenuPanel &p = makePanel(library);
    Store &s = store();
    s.startTimer(library.projects[0].id);
    now += 60;
    // The argument is in minutes, so this break lasts 60 seconds.
    s.takeBreak(1);
    p.show();
    // Leaves 4.2 seconds of the break. Rounding up shows 5, so the clock does not reach zero
    // before the break is over.
    now += 60 - 4.2;
    fire(p.ticker());
    MenuRow *garden = p.row(library.projects[0].id);
    EXPECT_EQ(garden->clock(), QStringLiteral("00:00:05"));
    EXPECT_EQ(garden->timerButton()->symbol(), QStringLiteral("play.circle.fill"));
    // During a break the button offers play, and a click has to end the break and run the timer
    // again, not leave it paused.
    click(garden->timerButton());
    EXPECT_FALSE(s.breakUntil());
    EXPECT_FALSE(s.isPaused());
    EXPECT_EQ(garden->timerButton()->symbol(), QStringLiteral("pause.circle.fill"));
}

TEST_F(MenuPanelTest, ProjectPageShowsProgressTimerAndTotalTime)
{
    now = at(2024, 5, 10, 10);
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 3, 5), project(QStringLiteral("Empty"), 0, 0)};
    // Time from before any logged session: 120 seconds are the 2 min expected further down, though
    // no timer has run yet.
    library.projects[0].earlierSeconds = 120;
    MenuPanel &p = makePanel(library);
    p.show();
    click(p.row(library.projects[0].id)->openButton());
    EXPECT_EQ(p.shownPage(), library.projects[0].id);
    EXPECT_FALSE(p.header()->isVisible());
    EXPECT_EQ(p.pageTitle()->text(), QStringLiteral("Garden"));
    EXPECT_EQ(p.pageProgressText()->text(), QStringLiteral("3 of 8 done"));
    // The bar counts tasks, not percent: 3 completed out of 3 + 5.
    EXPECT_EQ(p.progressBar()->value(), 3);
    EXPECT_EQ(p.progressBar()->maximum(), 8);
    EXPECT_EQ(p.progressBar()->accessibleName(), QStringLiteral("Progress"));
    ASSERT_TRUE(p.timerControls());
    EXPECT_EQ(p.timerControls()->target(), library.projects[0].id);
    EXPECT_EQ(p.backButton()->text(), QStringLiteral("All Projects"));
    EXPECT_EQ(p.backButton()->property("symbol").toString(), QStringLiteral("chevron.left"));
    EXPECT_EQ(p.totalTime()->text(), QStringLiteral("2 min"));
    EXPECT_TRUE(p.ticker()->isActive());

    // Total time steps with the clock while the page's timer runs.
    click(p.timerControls()->startButton());
    EXPECT_EQ(store().activeProjectID(), library.projects[0].id);
    // 120 earlier seconds and 60 of the running session make 180, shown as 3 min.
    now += 60;
    fire(p.ticker());
    EXPECT_EQ(p.totalTime()->text(), QStringLiteral("3 min"));

    click(p.backButton());
    EXPECT_FALSE(p.shownPage());
    EXPECT_TRUE(p.header()->isVisible());

    click(p.row(library.projects[1].id)->openButton());
    EXPECT_EQ(p.pageProgressText()->text(), QStringLiteral("0 of 0 done"));
    EXPECT_EQ(p.progressBar()->value(), 0);
    // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, so a project
    // without tasks keeps a maximum of 1 and an empty bar.
    EXPECT_EQ(p.progressBar()->maximum(), 1);
    EXPECT_EQ(p.timerControls()->target(), library.projects[1].id);

    // Esc goes back.
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.page());
    EXPECT_FALSE(p.shownPage());
}

TEST_F(MenuPanelTest, ShownProjectCompletedOrDeletedElsewhereGivesTheList)
{
    // The two ways a project can leave the list while its page is open. Both go through the store,
    // as a change made in another window would.
    for (const bool deleting : {false, true}) {
        Store::Library library;
        library.projects = {project(QStringLiteral("Garden"), 1, 1), project(QStringLiteral("House"), 0, 1)};
        MenuPanel &p = makePanel(library);
        p.show();
        const Project &garden = library.projects[0];
        click(p.row(garden.id)->openButton());
        ASSERT_EQ(p.shownPage(), garden.id);
        if (deleting)
            store().deleteProject(garden.id);
        else
            store().configureProject(garden.id, garden.name, std::nullopt, true, std::nullopt);
        // The panel drops the page on the store's change alone, with no click on the back button.
        EXPECT_FALSE(p.shownPage()) << deleting;
        EXPECT_TRUE(p.header()->isVisible());
        EXPECT_EQ(names(p.rows()), QStringList{"House"});
    }
}

TEST_F(MenuPanelTest, TodayPageAndHidingReturnsToTheList)
{
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 1, 1)};
    MenuPanel &p = makePanel(library);
    p.show();
    click(p.todayRow()->openButton());
    EXPECT_EQ(p.shownPage(), Store::todayID);
    EXPECT_EQ(p.timerControls()->target(), Store::todayID);
    EXPECT_TRUE(p.todayShares()->parentWidget()->isVisible());
    // With the Today page open the panel's own ticker has nothing to update.
    EXPECT_FALSE(p.ticker()->isActive()); // the controls and shares tick on their own

    // The Today page stays while the row's rule no longer holds.
    defaults->set(QStringLiteral("showToday"), false);
    EXPECT_EQ(p.shownPage(), Store::todayID);

    p.hide();
    // The page is cleared when the panel hides, not when it next opens, so reopening starts at the
    // list.
    EXPECT_FALSE(p.page());
    p.show();
    EXPECT_FALSE(p.shownPage());
    EXPECT_TRUE(p.header()->isVisible());
}

TEST_F(MenuPanelTest, OpenButtonsDismissBeforeTheirAction)
{
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 1, 1)};
    MenuPanel &p = makePanel(library);
    // Writes into the same list as the open actions, so a single comparison shows that the panel
    // was dismissed before each of them.
    p.setDismiss([this] { calls << QStringLiteral("dismiss"); });
    p.show();
    click(p.openMainButton());
    // A row's open button only turns to the project's page inside the panel, so it adds nothing to
    // calls. The button clicked next is the one that dismisses.
    click(p.row(library.projects[0].id)->openButton());
    click(p.openProjectButton());
    p.setPage(Store::todayID);
    click(p.openTodayButton());
    EXPECT_EQ(calls, (QStringList{"dismiss", "main", "dismiss", "project " + library.projects[0].id.toString(),
                                  "dismiss", "today"}));
}

TEST_F(MenuPanelTest, QuitOnCtrlQ)
{
    MenuPanel &p = makePanel({});
    int quits = 0;
    // Replaces the quit action with a counter, so the click can be observed without ending the
    // test process.
    p.setQuit([&quits] { ++quits; });
    p.show();
    p.activateWindow();
    EXPECT_EQ(p.quitButton()->text(), QStringLiteral("Quit Vantlo"));
    // The shortcut is compared as a key sequence; the action itself is set off by a click.
    EXPECT_EQ(p.quitButton()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    click(p.quitButton());
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuPanelTest, AwayCardOverAnyPageUntilResolved)
{
    now = at(2024, 5, 10, 10);
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 1, 1)};
    MenuPanel &p = makePanel(library);
    Store &s = store();
    s.startTimer(library.projects[0].id);
    now += 600;
    // Ten minutes into the session, the absence is set to have begun five minutes ago. Returning
    // leaves it open, and the card asks about it until it is resolved.
    s.markAway(now - 300);
    s.returnFromAway();
    p.show();
    // An empty value stands for the list, followed by the Today page and a project page.
    for (const std::optional<QUuid> &page : {std::optional<QUuid>(), std::optional<QUuid>(Store::todayID),
                                             std::optional<QUuid>(library.projects[0].id)}) {
        p.setPage(page);
        EXPECT_TRUE(p.showsAway());
        EXPECT_TRUE(p.awayCard()->showsAbsence());
        // The card covers the page without replacing it, so the panel still reports the page
        // beneath.
        EXPECT_EQ(p.shownPage(), page);
    }
    s.resolveAway(true);
    EXPECT_FALSE(p.showsAway());
    // The page set last in the loop is there again once the card is gone.
    EXPECT_EQ(p.shownPage(), library.projects[0].id);
}

TEST_F(MenuPanelTest, NothingTicksWhileHidden)
{
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 1, 1)};
    MenuPanel &p = makePanel(library);
    store().startTimer(library.projects[0].id);
    // A running session is not enough to start the ticker; the panel must also be visible.
    EXPECT_FALSE(p.ticker()->isActive());
    p.show();
    EXPECT_TRUE(p.ticker()->isActive());
    // Visits both kinds of page, so that timers belonging to their controls have had a chance to
    // start before the panel hides.
    p.setPage(Store::todayID);
    p.setPage(library.projects[0].id);
    p.hide();
    // findChildren searches the whole tree, so timers inside child widgets are covered along with
    // the panel's own.
    for (QTimer *timer : p.findChildren<QTimer *>())
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    // Shown without a session: no row counts.
    store().stopTimer();
    p.show();
    EXPECT_FALSE(p.ticker()->isActive());
}

TEST_F(MenuPanelTest, LongNamesElideAndLeaveEveryRowItsControls)
{
    Store::Library library;
    for (const QString &name : longNames())
        library.projects.append(project(name, 1, 2));
    // The one short name, used to show that text which fits is left whole.
    library.projects.append(project(QStringLiteral("Home"), 0, 1));
    MenuPanel &p = makePanel(library);
    p.show();
    // Lets pending layout work finish, since everything below measures positions.
    QCoreApplication::processEvents();
    EXPECT_EQ(p.width(), 355);
    // Positions are mapped to the viewport because it is the area really visible, without a scroll
    // bar.
    QWidget *viewport = p.scrollArea()->viewport();
    ASSERT_EQ(p.rows().size(), library.projects.size());
    for (MenuRow *row : p.rows()) {
        SCOPED_TRACE(row->title().toStdString());
        // The rows are as wide as the visible area: nothing reaches past its right edge.
        EXPECT_LE(row->mapTo(viewport, QPoint(row->width(), 0)).x(), viewport->width());
        // The button's rectangle in viewport coordinates, built from its mapped top left corner
        // and its own size.
        const QRect timer(row->timerButton()->mapTo(viewport, QPoint()), row->timerButton()->size());
        EXPECT_TRUE(row->timerButton()->isVisible());
        EXPECT_GE(timer.left(), 0);
        EXPECT_LE(timer.right(), viewport->width());
        // The chevron is found by the symbol property that its widget carries, as the test has no
        // direct access to it.
        QWidget *chevron = nullptr;
        for (QWidget *child : row->findChildren<QWidget *>())
            if (child->property("symbol").toString() == QLatin1String("chevron.right"))
                chevron = child;
        ASSERT_TRUE(chevron);
        // From left to right a row holds title, chevron and timer button. Each must end before the
        // next begins, or a long title would push the controls out or run beneath them.
        EXPECT_LE(chevron->mapTo(viewport, QPoint(chevron->width(), 0)).x(), timer.left());
        auto *title = row->findChild<ElidedLabel *>(QStringLiteral("rowTitle"));
        ASSERT_TRUE(title);
        EXPECT_LE(title->mapTo(row, QPoint(title->width(), 0)).x(), chevron->mapTo(row, QPoint()).x());
        EXPECT_EQ(title->isElided(), row->title() != QLatin1String("Home"));
        // The tip still holds the whole title where the row can only show part of it.
        EXPECT_TRUE(row->openButton()->toolTip().contains(row->title()));
    }
    saveScreenshots(&p, QStringLiteral("menu-panel"), QStringLiteral("list-long-names"));

    // The project page gives a long name two lines, the second cut.
    p.setPage(library.projects[0].id);
    QCoreApplication::processEvents();
    ElidedLabel *title = p.pageTitle();
    EXPECT_EQ(title->shownLines().size(), 2);
    EXPECT_TRUE(title->isElided());
    // The layout has to give the label the height that two lines need at this width, or the second
    // would be clipped.
    EXPECT_GE(title->height(), title->heightForWidth(title->width()));
    EXPECT_LE(title->mapTo(&p, QPoint(title->width(), 0)).x(), p.width());
    saveScreenshots(&p, QStringLiteral("menu-panel"), QStringLiteral("project-long-name"));
}

// A long list builds the rows near its visible part only; scrolling and Tab bring the right ones.
TEST_F(MenuPanelTest, ManyProjectsBuildOnlyTheRowsNearTheView)
{
    Store::Library library;
    // The completed count is i % 3, so subtitles differ between neighbours: P1000 has 1 of 2 and
    // P1001 has 2 of 3. A row still carrying another project's text would be noticed.
    for (int i = 0; i < 2000; ++i)
        library.projects.append(project(QStringLiteral("P%1").arg(i), i % 3, 1));
    MenuPanel &p = makePanel(library);
    p.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(p.projectCount(), 2000);
    EXPECT_EQ(p.scrollArea()->height(), 300);
    // The rows in view, a margin above and below, and two to spare. The limit does not depend on
    // the number of projects.
    const int bound = MenuPanel::visibleRows + 2 * MenuPanel::rowMargin + 2;
    EXPECT_LE(p.rows().size(), bound);
    EXPECT_EQ(p.rows().first()->title(), QStringLiteral("P0"));
    // A project far from the view has no row widget, so callers of row() must expect null.
    EXPECT_EQ(p.row(library.projects[1999].id), nullptr);

    QWidget *viewport = p.scrollArea()->viewport();
    // The row drawn at the top of the view, and the rows below it in order.
    auto shownAt = [&](int y) -> MenuRow * {
        // The position has to match exactly, so this works only while the scroll value is a
        // multiple of the row pitch of 50.
        for (MenuRow *row : p.rows())
            if (row->mapTo(viewport, QPoint()).y() == y && row->isVisible())
                return row;
        return nullptr;
    };
    // Jumps forwards and backwards. From 1990 on there are still ten projects, so six full rows
    // fit and the scroll bar does not stop short: its maximum is 2000 * 50 - 300 = 99700, and
    // 99500 is asked for.
    for (int index : {1000, 1990, 0, 37}) {
        SCOPED_TRACE(index);
        p.scrollArea()->verticalScrollBar()->setValue(index * 50);
        QCoreApplication::processEvents();
        EXPECT_LE(p.rows().size(), bound);
        for (int k = 0; k < MenuPanel::visibleRows; ++k) {
            const int top = index;
            MenuRow *row = shownAt(k * 50);
            // Stops here on a gap in the list, because the lines below use the row.
            ASSERT_NE(row, nullptr) << k;
            EXPECT_EQ(row->title(), QStringLiteral("P%1").arg(top + k));
            EXPECT_EQ(row->target(), library.projects[top + k].id);
            EXPECT_EQ(row->subtitle(), QStringLiteral("%1 of %2 done").arg((top + k) % 3).arg((top + k) % 3 + 1));
            EXPECT_EQ(row->timerButton()->accessibleName(), QStringLiteral("Start working on P%1").arg(top + k));
            EXPECT_EQ(row->width(), viewport->width());
        }
    }

    // The extra 20 pixels put a partly hidden row at the top of the picture.
    p.scrollArea()->verticalScrollBar()->setValue(1000 * 50 + 20);
    QCoreApplication::processEvents();
    saveScreenshots(&p, QStringLiteral("menu-panel"), QStringLiteral("list-scrolled-far"));

    // At the end, the last row sits at the bottom of the view.
    p.scrollArea()->verticalScrollBar()->setValue(p.scrollArea()->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    MenuRow *last = p.row(library.projects[1999].id);
    ASSERT_NE(last, nullptr);
    // Bottom edges are compared, so the scroll range neither cuts the last row nor leaves a gap
    // below it.
    EXPECT_EQ(last->mapTo(viewport, QPoint(0, last->height())).y(), viewport->height());

    // Tab walks down past the visible rows, scrolling each into view.
    p.scrollArea()->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    p.row(library.projects[0].id)->openButton()->setFocus();
    // Each row has two stops, its open button and its timer button, so 24 presses from the first
    // row's open button reach P12's. The focus widget is asked for anew each time because it moves
    // with every press.
    for (int i = 0; i < 2 * 12; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    MenuRow *twelfth = p.row(library.projects[12].id);
    ASSERT_NE(twelfth, nullptr);
    EXPECT_TRUE(twelfth->openButton()->hasFocus());
    const int y = twelfth->mapTo(viewport, QPoint()).y();
    // The whole row has to be inside the view, not just its upper edge.
    EXPECT_GE(y, 0);
    EXPECT_LE(y + twelfth->height(), viewport->height());

    // The focused row stays built while the list scrolls far away, and its button still works.
    p.scrollArea()->verticalScrollBar()->setValue(1500 * 50);
    QCoreApplication::processEvents();
    // Compares addresses: the widget must be the same one, since a rebuilt row would have lost the
    // keyboard focus.
    EXPECT_EQ(p.row(library.projects[12].id), twelfth);
    EXPECT_TRUE(twelfth->openButton()->hasFocus());
    // The key goes straight to the button, which is outside the visible part by now, and must
    // still start the right project.
    QTest::keyClick(twelfth->timerButton(), Qt::Key_Space);
    EXPECT_EQ(store().activeProjectID(), library.projects[12].id);
    p.scrollArea()->verticalScrollBar()->setValue(1000 * 50);
    QCoreApplication::processEvents();
    // Starting P12 moved it to the front, which shifts only the rows that were ahead of it. P1000
    // therefore still has 1000 rows before it and sits at the top of the view.
    click(shownAt(0)->timerButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(store().activeProjectID(), library.projects[1000].id);
    // (Projects just worked on lead the recent order.)
    for (MenuRow *row : p.rows()) {
        SCOPED_TRACE(row->title().toStdString());
        // Goes through all rows built at this point, so a highlight or clock left behind by P12's
        // session would show.
        EXPECT_EQ(row->isActive(), row->target() == library.projects[1000].id);
        EXPECT_EQ(row->showsClock(), row->isActive());
    }
    p.scrollArea()->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    MenuRow *running = p.row(library.projects[1000].id);
    ASSERT_NE(running, nullptr);
    // Being the latest project worked on, P1000 has moved from far down into the first screenful.
    EXPECT_LT(running->mapTo(viewport, QPoint()).y(), viewport->height());
    EXPECT_TRUE(running->isActive());
    EXPECT_FALSE(running->clock().isEmpty());
}

TEST_F(MenuPanelTest, Screenshots)
{
    now = at(2024, 5, 10, 10);
    Store::Library library;
    // Garden was worked on this morning and Tom & Jerry the day before, and the latter is due
    // today. House has neither date, so the pictures show rows of different kinds.
    library.projects = {project(QStringLiteral("Garden"), 3, 5, at(2024, 5, 10, 9)),
                        project(QStringLiteral("Tom & Jerry"), 1, 4, at(2024, 5, 9, 9), at(2024, 5, 10, 0)),
                        project(QStringLiteral("House"), 0, 2)};
    library.projects[1].emoji = QStringLiteral("🏠");
    MenuPanel &p = makePanel(library);
    Store &s = store();
    s.startTimer(library.projects[0].id);
    now += 1507;
    p.show();
    fire(p.ticker());
    saveScreenshots(&p, QStringLiteral("menu-panel"), QStringLiteral("list-running"));
    p.setPage(library.projects[0].id);
    saveScreenshots(&p, QStringLiteral("menu-panel"), QStringLiteral("project"));
    // Goes back to the list before pausing, as the next picture is of the list.
    p.setPage(std::nullopt);
    s.pauseTimer();
    saveScreenshots(&p, QStringLiteral("menu-panel"), QStringLiteral("list-paused"));
    // Starting Today replaces Garden's paused session, so the highlight moves to the Today row.
    s.startTimer(Store::todayID);
    now += 65;
    fire(p.ticker());
    saveScreenshots(&p, QStringLiteral("menu-panel"), QStringLiteral("list-today"));

    // Today's session with a completed task: the shares show.
    s.toggleItem(library.projects[1].lists[0].items[2].id);
    now += 300;
    p.setPage(Store::todayID);
    // The controls and the shares have tickers of their own, so each is fired to bring the new
    // time into the picture.
    fire(p.timerControls()->ticker());
    fire(p.todayShares()->ticker());
    saveScreenshots(&p, QStringLiteral("menu-panel"), QStringLiteral("today"));

    now += 60;
    // The absence begins 30 seconds before now and another 600 pass before the return, so it spans
    // 630 seconds.
    s.markAway(now - 30);
    now += 600;
    s.returnFromAway();
    p.setPage(library.projects[0].id);
    saveScreenshots(&p, QStringLiteral("menu-panel"), QStringLiteral("away"));
}

TEST_F(MenuPanelTest, AProjectPageReadsOnlyItsProjectAndTheListIgnoresTheTrash)
{
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 1, 1), project(QStringLiteral("House"), 0, 1)};
    MenuPanel &p = makePanel(library);
    p.show();
    const Project &garden = library.projects[0];
    const Project &house = library.projects[1];
    // A text the panel never shows tells whether it read the library again.
    p.header()->setText(QStringLiteral("not read again"));
    // Removes House's only task, which changes the total in the header, so the marker text must be
    // overwritten.
    store().deleteItem(house.lists[0].items[0].id);
    EXPECT_NE(p.header()->text(), QStringLiteral("not read again")); // the list page counts every project
    p.header()->setText(QStringLiteral("not read again"));
    // Changes the trash only. No count in the list depends on it, so the marker stays.
    store().deletePermanently(std::nullopt);
    EXPECT_EQ(p.header()->text(), QStringLiteral("not read again"));

    click(p.row(garden.id)->openButton());
    ASSERT_EQ(p.shownPage(), garden.id);
    p.pageTitle()->setText(QStringLiteral("not read again"));
    // The task goes to House while Garden's page is open, so the page has no reason to read
    // anything.
    store().addItem(house.lists[0].id, QStringLiteral("Paint"));
    EXPECT_EQ(p.pageTitle()->text(), QStringLiteral("not read again"));
    store().addItem(garden.lists[0].id, QStringLiteral("Weed"));
    EXPECT_EQ(p.pageTitle()->text(), QStringLiteral("Garden"));
    // Garden began with one task done and one open, and the new one makes it 1 of 3.
    EXPECT_EQ(p.pageProgressText()->text(), QStringLiteral("1 of 3 done"));
}
