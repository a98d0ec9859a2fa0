#include "services.h"

#include <QWidget> // before away_panel.h, whose QPointer needs it

#include "away_panel.h"
#include "date_watcher.h"
#include "defaults.h"
#include "desktop_notification_centre.h"
#include "desktop_notification_probe.h"
#include "idle_monitor.h"
#include "reminder_scheduler.h"
#include "route.h"

#include <QDateTime>
#include <QStandardPaths>

Services::Services()
    : Services(Options{libraryURL(), nullptr, Store::systemClock, {}, std::nullopt})
{
}

Services::Services(Options options)
    : m_options(std::move(options))
{
    if (!m_options.defaults)
        m_options.defaults = &Defaults::shared();
}

Services::~Services()
{
    // The services before the route and the store they were made with.
    while (!m_running.isEmpty())
        delete m_running.takeLast();
    m_route.reset();
    m_store.reset();
}

QString Services::libraryURL()
{
    // The generic location carries no organisation or application name, so the folder is added
    // here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Kelvor/projects.json");
}

Store &Services::store()
{
    if (!m_store)
        m_store = std::make_unique<Store>(m_options.url, m_options.now, m_options.defaults);
    return *m_store;
}

Route &Services::route()
{
    if (!m_route)
        m_route = std::make_unique<Route>(m_options.defaults);
    return *m_route;
}

void Services::hold(QObject *service)
{
    m_running.append(service);
}

void Services::start(std::function<void()> reveal)
{
    if (m_started)
        return;
    m_started = true;
    m_reveal = std::move(reveal);
    Store &library = store();

    Defaults *defaults = m_options.defaults;
    auto *idle = new IdleMonitor(&library, defaults, m_options.now, m_options.idleSeconds);
    idle->start();

    // Notifications go through the desktop's service; with no session bus the scheduler stays idle.
    const QDBusConnection bus = m_options.bus.value_or(QDBusConnection::sessionBus());
    auto *centre = new DesktopNotificationCentre(bus);
    auto *probe = new DesktopNotificationProbe(bus);
    auto *reminders = new ReminderScheduler(&library, defaults, centre, probe,
                                            [this](const QUuid &listID) { openList(listID); });

    // The day change, on the store's clock and calendar: expired trash goes, reminders re-plan,
    // and every view that depends on the day follows the store's dayChanged().
    auto *dayChange = DateWatcher::forStore(&library);
    QObject::connect(dayChange, &DateWatcher::dayChanged, &library, &Store::purgeExpired);
    QObject::connect(dayChange, &DateWatcher::dayChanged, reminders, &ReminderScheduler::tick);
    dayChange->start();

    auto *away = new AwayPanel(&library);

    // Torn down from the last: the scheduler before the centre and probe it uses.
    for (QObject *service : {static_cast<QObject *>(idle), static_cast<QObject *>(away), static_cast<QObject *>(centre),
                             static_cast<QObject *>(probe), static_cast<QObject *>(reminders),
                             static_cast<QObject *>(dayChange)})
        hold(service);
}

void Services::openList(QUuid listID)
{
    for (const Project &project : store().committed().projects) {
        if (indexOfID(project.lists, listID) < 0)
            continue;
        const Route::Batch batch(route());
        route().select(project.id);
        route().setList(listID);
        if (m_reveal)
            m_reveal();
        return;
    }
}
