#pragma once

#include "store.h"

#include <QObject>

#include <functional>

class Defaults;
class QTimer;

// Marks the running timer away when the user has left the keyboard and pointer
// for the chosen minutes, and marks the return when input is seen again. A gap
// between two polls (sleep, a run that ended with the timer on) counts as an
// absence since the last input known.
class IdleMonitor final : public QObject {
    Q_OBJECT

public:
    using IdleSeconds = std::function<Seconds()>;

    // now: the system clock when empty; idleSeconds: the desktop's idle source when empty.
    IdleMonitor(Store *store, Defaults *defaults, Store::Clock now = {}, IdleSeconds idleSeconds = {},
                QObject *parent = nullptr);

    // One poll at once, then one every 5 seconds. Called once.
    void start();
    // One poll.
    void tick();

    // The latest moment of input known; never later than the clock.
    Instant lastInput() const { return m_lastInput; }
    Instant lastTick() const { return m_lastTick; }
    QTimer *timer() const { return m_timer; }

    static constexpr int pollMilliseconds = 5000;
    // Polls further apart than this were interrupted.
    static constexpr Seconds gapSeconds = 30;
    // Input more recent than this is a return.
    static constexpr Seconds returnSeconds = 10;

private:
    Seconds threshold() const;

    Store *m_store;
    Defaults *m_defaults;
    Store::Clock m_now;
    IdleSeconds m_idleSeconds;
    Instant m_lastInput = 0;
    Instant m_lastTick = 0;
    QTimer *m_timer = nullptr;
};
