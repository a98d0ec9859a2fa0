/*
 * Compares dates read through a replaceable function, so one check serves the system clock or a
 * store's clock. start() has to come first: check() compares with the date it stored.
 */
#include "date_watcher.h"

#include "store.h"

#include <QDateTime>
#include <QTimer>

DateWatcher::DateWatcher(Today today, QObject *parent)
    : QObject(parent)
    , m_today(std::move(today))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(60 * 1000);
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &DateWatcher::check);
}

QDate DateWatcher::localToday()
{
    return QDate::currentDate();
}

DateWatcher *DateWatcher::forStore(Store *store, QObject *parent)
{
    auto *watcher = new DateWatcher(
        [store] {
            return QDateTime::fromMSecsSinceEpoch(qint64((store->now() + unixEpochOffset) * 1000), store->timeZone())
                .date();
        },
        parent);
    connect(watcher, &DateWatcher::dayChanged, store, &Store::dayChanged);
    return watcher;
}

void DateWatcher::start()
{
    m_seen = m_today();
    m_timer->start();
}

void DateWatcher::check()
{
    const QDate today = m_today();
    if (today == m_seen)
        return;
    // Stored before the signal, so a slot that calls check() again sees no change and emits
    // nothing.
    m_seen = today;
    Q_EMIT dayChanged();
}
