#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// A single-shot timer on a clock that keeps counting while the computer sleeps (CLOCK_BOOTTIME,
// through a timerfd), where a QTimer's monotonic clock stops. While a ManualClock exists, timers
// started then count on it instead.
class ContinuousTimer final : public QObject {
    Q_OBJECT

public:
    explicit ContinuousTimer(QObject *parent = nullptr);
    ~ContinuousTimer() override;

    void setInterval(int milliseconds) { m_interval = milliseconds; }
    int interval() const { return m_interval; }
    // (Re)starts the wait of interval().
    void start();
    void start(int milliseconds);
    void stop();
    bool isActive() const { return m_active; }
    // Milliseconds until timeout(), or -1 when not active.
    qint64 remainingTime() const;

Q_SIGNALS:
    void timeout();

private:
    friend class ManualClock;
    void expire();

    int m_interval = 0;
    bool m_active = false;
    bool m_manual = false;
    qint64 m_deadline = 0; // on the manual clock
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

// A stand-in for the continuous clock in tests: time passes only through advance().
class ManualClock final {
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    qint64 now() const { return m_now; }
    // Moves the clock on, firing the timers that come due in the order of their deadlines.
    void advance(qint64 milliseconds);

private:
    friend class ContinuousTimer;
    qint64 m_now = 0;
    QList<ContinuousTimer *> m_timers;
};
