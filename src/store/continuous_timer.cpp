/*
 * Runs single-shot waits either on a timerfd watched by the Qt event loop or on the ManualClock
 * that exists at the time of start(). Both paths end in expire(). The clock keeps plain pointers
 * to its waiting timers, so a timer leaves that list when it fires, stops or is destroyed.
 */
#include "continuous_timer.h"

#include <QList>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

ManualClock *manualClock = nullptr;

// 1500 ms becomes 1 s and 500000000 ns. Zero and negative waits become the shortest one, 1 ns.
itimerspec after(int milliseconds)
{
    itimerspec spec{};
    const qint64 ms = milliseconds > 0 ? milliseconds : 0;
    spec.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    spec.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    if (ms == 0)
        spec.it_value.tv_nsec = 1; // all zeros would disarm
    return spec;
}

} // namespace

ContinuousTimer::ContinuousTimer(QObject *parent)
    : QObject(parent)
{
}

ContinuousTimer::~ContinuousTimer()
{
    if (manualClock)
        manualClock->m_timers.removeAll(this);
    if (m_fd >= 0)
        ::close(m_fd);
}

void ContinuousTimer::start(int milliseconds)
{
    m_interval = milliseconds;
    start();
}

void ContinuousTimer::start()
{
    // Ends the previous wait first, so a timer is in the manual clock's list at most once.
    stop();
    if (manualClock) {
        m_manual = true;
        m_deadline = manualClock->m_now + std::max(m_interval, 0);
        manualClock->m_timers.append(this);
        m_active = true;
        return;
    }
    m_manual = false;
    // The descriptor is made on the first real start and reused. If CLOCK_BOOTTIME is refused, the
    // fallback CLOCK_MONOTONIC does not count time spent asleep.
    if (m_fd < 0) {
        m_fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0)
            m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0)
            qFatal("timerfd_create failed: %s", strerror(errno));
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            // Nothing to read when the timer was stopped or restarted since it fired.
            if (::read(m_fd, &expirations, sizeof expirations) == sizeof expirations && m_active)
                expire();
        });
    }
    const itimerspec spec = after(m_interval);
    ::timerfd_settime(m_fd, 0, &spec, nullptr);
    m_active = true;
}

void ContinuousTimer::stop()
{
    if (!m_active)
        return;
    m_active = false;
    // m_manual records which clock this wait began on; a ManualClock may have appeared since.
    if (m_manual) {
        if (manualClock)
            manualClock->m_timers.removeAll(this);
        return;
    }
    // Disarming also clears an expiry not read yet.
    const itimerspec none{};
    ::timerfd_settime(m_fd, 0, &none, nullptr);
}

qint64 ContinuousTimer::remainingTime() const
{
    if (!m_active)
        return -1;
    if (m_manual)
        return manualClock ? std::max<qint64>(0, m_deadline - manualClock->m_now) : 0;
    itimerspec spec{};
    if (::timerfd_gettime(m_fd, &spec) != 0)
        return 0;
    // Rounds up, so a wait with 1 ns left reads as 1 ms, not 0.
    return qint64(spec.it_value.tv_sec) * 1000 + (spec.it_value.tv_nsec + 999999) / 1000000;
}

void ContinuousTimer::expire()
{
    // Cleared before the signal so that a slot can call start() again and have the new wait stand.
    m_active = false;
    Q_EMIT timeout();
}

ManualClock::ManualClock()
{
    Q_ASSERT(!manualClock);
    manualClock = this;
}

// Timers still waiting become inactive without a timeout.
ManualClock::~ManualClock()
{
    for (ContinuousTimer *timer : std::as_const(m_timers))
        timer->m_active = false;
    manualClock = nullptr;
}

void ManualClock::advance(qint64 milliseconds)
{
    const qint64 target = m_now + std::max<qint64>(milliseconds, 0);
    // Searches again after each firing, because a slot may start or stop timers. With deadlines 10
    // and 30, advance(50) from 0 fires at 10, then 30, and ends at 50; a 20 ms timer started by
    // the first slot is due at 30 and fires too.
    for (;;) {
        ContinuousTimer *next = nullptr;
        for (ContinuousTimer *timer : std::as_const(m_timers)) {
            if (timer->m_deadline <= target && (!next || timer->m_deadline < next->m_deadline))
                next = timer;
        }
        if (!next)
            break;
        m_now = std::max(m_now, next->m_deadline);
        // Removed before firing, so that a restart in the slot adds a fresh entry that stays.
        m_timers.removeAll(next);
        next->expire();
    }
    m_now = target;
}
