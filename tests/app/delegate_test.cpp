/*
 * Tests how the delegate answers a relaunch, an opened list and quitting, then which services
 * Services starts and what two of them do. Each test builds an AppScene, whose clock is a plain
 * number, calls the code directly and reads back the route, the committed library, the backup or
 * the running services. A scene is declared before the delegate that refers to its services, so
 * the delegate is destroyed first. Where a service has to act, runningOf finds it and the test
 * calls its tick or check by hand instead of waiting for a timer.
 */
#include "delegate.h"

#include "app_fixture.h"
#include <QWidget> // before away_panel.h, whose QPointer needs it

#include "away_panel.h"
#include "date_watcher.h"
#include "desktop_notification_centre.h"
#include "desktop_notification_probe.h"
#include "idle_monitor.h"
#include "reminder_scheduler.h"
#include "route.h"

#include <QCoreApplication>
#include <QTimer>

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Which windows are up when a relaunch asks to reopen.
enum class MainState { none, shown, hidden, minimised };

} // namespace

// The reopen callback is due when the main window is absent, hidden or minimised. Another visible
// window makes no difference: hidden with the other one shown still expects 1, and shown with or
// without it expects 0.
TEST(Delegate, RelaunchReopensUnlessTheMainWindowShows)
{
    struct Case {
        MainState main;
        bool otherWindow;
        int reopens;
    };
    const Case cases[] = {
        {MainState::none, false, 1},   {MainState::shown, false, 0}, {MainState::shown, true, 0},
        {MainState::hidden, true, 1}, {MainState::minimised, false, 1}, {MainState::none, true, 1},
    };
    for (const Case &c : cases) {
        AppScene scene;
        Delegate delegate(*scene.services);
        int reopens = 0;
        EXPECT_TRUE(delegate.shouldHandleReopen()); // nothing to call yet
        delegate.setReopen([&] { ++reopens; });

        std::unique_ptr<QWidget> main;
        if (c.main != MainState::none) {
            main = std::make_unique<QWidget>();
            // The object name is what sets this window apart from the one named note below.
            main->setObjectName(Delegate::mainWindowName);
            if (c.main == MainState::shown)
                main->show();
            else if (c.main == MainState::minimised)
                main->showMinimized();
        }
        QWidget list;
        list.setObjectName(QStringLiteral("note"));
        if (c.otherWindow)
            list.show();
        // The answer is true whether or not the callback ran, so only the count tells the cases
        // apart.
        EXPECT_TRUE(delegate.shouldHandleReopen());
        EXPECT_EQ(reopens, c.reopens) << int(c.main) << " other " << c.otherWindow;
    }
}

TEST(Delegate, OpenListSelectsProjectAndListAndRevealsOnce)
{
    Project garden = projectWith(QStringLiteral("Garden"), 0, 1);
    Project shed = projectWith(QStringLiteral("Shed"), 0, 1, true); // completed projects count too
    // A copy under a new id gives Shed two lists. The one opened below is the second, so code that
    // just took the project's first list would fail.
    TodoList second = shed.lists[0];
    second.id = QUuid::createUuid();
    shed.lists.append(second);
    AppScene scene(libraryOf({garden, shed}));
    Delegate delegate(*scene.services);
    int reopens = 0;
    delegate.setReopen([&] { ++reopens; });
    delegate.launched();
    ASSERT_TRUE(scene.services->isStarted());
    Route &route = scene.services->route();
    // Starting on the today page with Garden's stats open makes every change expected below
    // visible.
    route.setPage(Route::Page::today);
    route.setStats(garden.id);

    scene.services->openList(second.id);
    EXPECT_EQ(route.project(), shed.id);
    EXPECT_EQ(route.list(), second.id);
    EXPECT_EQ(route.page(), Route::Page::project);
    EXPECT_EQ(route.stats(), shed.id); // the open panel follows
    EXPECT_EQ(reopens, 1);

    // Neither id belongs to a list, so the selection and the count must stay as the first call
    // left them.
    scene.services->openList(QUuid::createUuid());
    scene.services->openList(shed.id); // a project's id is no list
    EXPECT_EQ(route.list(), second.id);
    EXPECT_EQ(reopens, 1);
}

TEST(Delegate, RevealBeforeReopenIsSetOnlyActivates)
{
    Project garden = projectWith(QStringLiteral("Garden"), 0, 1);
    AppScene scene(libraryOf({garden}));
    auto delegate = std::make_unique<Delegate>(*scene.services);
    delegate->launched();
    scene.services->openList(garden.lists[0].id);
    EXPECT_EQ(scene.services->route().list(), garden.lists[0].id);
    delegate.reset(); // the reveal holds the delegate weakly
    // The services outlive the delegate here, so this call must not reach through a pointer to the
    // deleted object.
    scene.services->openList(garden.lists[0].id);
}

TEST(Delegate, QuittingLogsThePausedSessionThenWritesTheBackup)
{
    Project garden = projectWith(QStringLiteral("Garden"), 0, 1);
    AppScene scene(libraryOf({garden}));
    Delegate delegate(*scene.services);
    Store &store = scene.store();
    const Instant started = scene.now;
    store.startTimer(garden.id);
    scene.now += 90;
    store.pauseTimer();
    // The clock runs on for 1000 s after the pause. A logged length of 1090 would mean the pause
    // was counted; 90 is expected.
    scene.now += 1000;
    delegate.terminate();
    ASSERT_FALSE(store.committed().session);
    const QList<WorkSession> sessions = store.committed().projects[0].sessions;
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].start, started);
    EXPECT_DOUBLE_EQ(sessions[0].seconds, 90);
    const QList<Store::Backup> backups = store.backups();
    ASSERT_FALSE(backups.isEmpty());
    // A backup's id doubles as its file path, and the first in the list is the newest.
    QFile newest(backups.first().id);
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    // Equal bytes show that the backup was taken after the session had been logged and saved.
    EXPECT_EQ(newest.readAll(), scene.fileBytes());
}

namespace {

// Walks the running services and returns the first of the asked type, or null when there is none,
// so callers need not know its position.
template<typename Service>
Service *runningOf(Services &services)
{
    for (QObject *service : services.running()) {
        if (auto *found = qobject_cast<Service *>(service))
            return found;
    }
    return nullptr;
}

} // namespace

TEST(Services, StartMakesTheStoreAndHoldsTheLongLivedServices)
{
    AppScene scene;
    EXPECT_FALSE(scene.services->hasStore());
    scene.services->start([] {});
    EXPECT_TRUE(scene.services->hasStore());
    const QList<QObject *> running = scene.services->running();
    // Fatal on a mismatch, because fixed positions are read below.
    ASSERT_EQ(running.size(), 6);
    ASSERT_TRUE(qobject_cast<IdleMonitor *>(running[0]));
    EXPECT_TRUE(qobject_cast<IdleMonitor *>(running[0])->timer()->isActive()); // started at once
    EXPECT_TRUE(qobject_cast<AwayPanel *>(running[1]));
    EXPECT_TRUE(qobject_cast<DesktopNotificationCentre *>(running[2]));
    EXPECT_TRUE(qobject_cast<DesktopNotificationProbe *>(running[3]));
    EXPECT_TRUE(qobject_cast<ReminderScheduler *>(running[4]));
    EXPECT_TRUE(qobject_cast<DateWatcher *>(running[5]));
    scene.services->start([] {}); // once per run
    EXPECT_EQ(scene.services->running().size(), 6);
    EXPECT_EQ(&scene.services->route(), &scene.services->route());
}

TEST(Services, TheIdleMonitorMarksTheRunningTimerAway)
{
    Project garden = projectWith(QStringLiteral("Garden"), 0, 1);
    AppScene scene(libraryOf({garden}));
    Seconds idle = 0;
    // Replaces the scene's services to add an idle time the test can set. This has to come before
    // the first scene.store(), which makes the store inside the current services. Clock and idle
    // time are captured by reference, so later assignments take effect. No connection is
    // registered under that bus name, which gives a disconnected one.
    scene.services = std::make_unique<Services>(Services::Options{
        scene.libraryPath(), scene.defaults.get(), [&] { return scene.now; }, [&] { return idle; },
        QDBusConnection(QStringLiteral("vantlo-test-no-bus"))});
    scene.store().startTimer(garden.id);
    scene.services->start([] {});
    idle = 6 * 60;
    scene.now += 6 * 60;
    runningOf<IdleMonitor>(*scene.services)->tick();
    EXPECT_TRUE(scene.store().isAway());
    // Back at the keyboard: the away panel shows the absence to settle by itself.
    idle = 0;
    scene.now += 5;
    runningOf<IdleMonitor>(*scene.services)->tick();
    ASSERT_TRUE(scene.store().awayPeriod());
    QCoreApplication::processEvents();
    EXPECT_TRUE(runningOf<AwayPanel>(*scene.services)->panel());
}

TEST(Services, PassingMidnightDropsExpiredTrashOnceWithoutUndo)
{
    // 8103 whole days of 86400 s, hence a day boundary in UTC. The store is set to that zone
    // below, so the machine's own zone does not matter.
    constexpr Instant midnight = 700099200; // 2023-03-09 00:00:00 UTC
    constexpr double day = 86400;
    auto entry = [](Instant deletedAt) {
        DeletedEntry e;
        e.id = QUuid::createUuid();
        e.deletedAt = deletedAt;
        e.task = openItem(QStringLiteral("gone"));
        e.projectID = QUuid::createUuid();
        e.listID = QUuid::createUuid();
        return e;
    };
    Store::Library library = libraryOf({projectWith(QStringLiteral("Garden"), 0, 1)});
    const DeletedEntry soon = entry(midnight - 30 * day + 60);   // expires a minute past midnight
    const DeletedEntry later = entry(midnight - 30 * day + 600); // ten minutes past
    const DeletedEntry kept = entry(midnight - day);
    library.trash = {soon, later, kept};
    AppScene scene(library);
    // Here soon is 120 s short of 30 days old, so starting leaves all three entries. At midnight +
    // 120 it is 60 s past that age, while later is still 480 s short.
    scene.now = midnight - 60;
    scene.store().setTimeZone(QTimeZone::utc());
    scene.services->start([] {});
    auto *watcher = runningOf<DateWatcher>(*scene.services);
    ASSERT_TRUE(watcher);
    EXPECT_EQ(scene.store().committed().trash.size(), 3);

    scene.now = midnight + 120;
    watcher->check();
    EXPECT_EQ(scene.store().committed().trash.size(), 2);
    EXPECT_FALSE(scene.store().undoLabel());

    scene.now = midnight + 900; // the same day: no second purge
    watcher->check();
    // By now later is 300 s past 30 days old. That it stays shows the purge follows the change of
    // day, not every check.
    ASSERT_EQ(scene.store().committed().trash.size(), 2);
    EXPECT_EQ(scene.store().committed().trash[0].id, later.id);
}
