#include "idle_monitor.h"

#include "defaults.h"
#include "idle_source.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString lastInputKey = QStringLiteral("lastInputAt");

} // namespace

IdleMonitor::IdleMonitor(Store *store, Defaults *defaults, Store::Clock now, IdleSeconds idleSeconds,
                         QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_now(now ? std::move(now) : Store::Clock(Store::systemClock))
    , m_idleSeconds(idleSeconds ? std::move(idleSeconds) : IdleSeconds([] {
        return IdleSources::system().idleSeconds();
    }))
{
    const Instant at = m_now();
    const Instant stored = m_defaults->date(lastInputKey).value_or(at);
    // A stored moment later than the clock (the clock was set back) is clamped.
    m_lastInput = std::min(stored, at);
    m_lastTick = m_lastInput;
}

void IdleMonitor::start()
{
    if (m_timer)
        return;
    tick();
    // A child: it fires in menus and modal loops too, and dies with the monitor.
    m_timer = new QTimer(this);
    m_timer->setInterval(pollMilliseconds);
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &IdleMonitor::tick);
    m_timer->start();
}

Seconds IdleMonitor::threshold() const
{
    // integer() reads a missing or ill-typed value as the default of 5 minutes.
    const qint64 minutes = std::max<qint64>(m_defaults->integer(QStringLiteral("idleMinutes")), 1);
    return double(minutes) * 60.0;
}

void IdleMonitor::tick()
{
    const Instant now = m_now();
    Seconds idle = m_idleSeconds();
    if (!(idle >= 0))
        idle = 0;

    const Seconds gap = now - m_lastTick;
    m_lastTick = now;
    const Instant inputAt = now - idle;

    if (!m_store->isAway()) {
        const auto running = m_store->runningSince();
        if (m_defaults->boolean(QStringLiteral("idleDetection")) && running) {
            const Instant lastSeen = gap > gapSeconds ? m_lastInput : std::max(inputAt, m_lastInput);
            const Instant from = std::max(*running, lastSeen);
            if (now - from >= threshold()) {
                m_store->markAway(from);
                if (idle < returnSeconds)
                    m_store->returnFromAway();
            }
        }
    } else if (idle < returnSeconds) {
        m_store->returnFromAway();
    }

    m_lastInput = std::min(now, std::max(inputAt, m_lastInput));
    // Unchanged while the user is away: no write then.
    if (m_store->activeProjectID() && m_defaults->date(lastInputKey) != m_lastInput)
        m_defaults->set(lastInputKey, m_lastInput);
}
