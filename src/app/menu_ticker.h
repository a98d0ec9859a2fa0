#pragma once

#include "store.h"

#include <QObject>

class QTimer;

// A clock for the tray title: date() moves to the current time once a second
// while running, and at every change of running.
class MenuTicker final : public QObject {
    Q_OBJECT

public:
    explicit MenuTicker(Store::Clock now = Store::systemClock, QObject *parent = nullptr);

    // The time of the last tick; the creation time at first.
    Instant date() const { return m_date; }
    bool isRunning() const;

    // Stops any ticking, takes the time now, and ticks every second when running.
    void setRunning(bool running);
    // One tick: date() becomes the current time.
    void tick();

Q_SIGNALS:
    void dateChanged();

private:
    Store::Clock m_now;
    Instant m_date;
    QTimer *m_timer;
};
