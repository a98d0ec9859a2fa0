#include "services.h"

#include "date_watcher.h"
#include "defaults.h"
#include "route.h"

#include <QDateTime>
#include <QStandardPaths>

Services::Services()
    : Services(Options{libraryURL(), nullptr, Store::systemClock})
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

    // 1. The idle monitor: made with the store and the defaults, started at once.
    // 2. The reminder scheduler: made with the store and, as its open action,
    //    [this](QUuid list) { openList(list); }.

    // 3. The day change, on the store's clock and calendar, drops expired trash.
    auto *dayChange = new DateWatcher([&library] {
        return QDateTime::fromMSecsSinceEpoch(qint64((library.now() + unixEpochOffset) * 1000), library.timeZone())
            .date();
    });
    QObject::connect(dayChange, &DateWatcher::dayChanged, &library, &Store::purgeExpired);
    dayChange->start();

    // 4. The away panel: made with the store.

    // Held as: idle monitor, away panel, reminder scheduler, day change.
    hold(dayChange);
}

void Services::openList(QUuid listID)
{
    for (const Project &project : store().committed().projects) {
        if (indexOfID(project.lists, listID) < 0)
            continue;
        route().select(project.id);
        route().setList(listID);
        if (m_reveal)
            m_reveal();
        return;
    }
}
