#pragma once

#include "deadline_reminder.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class Defaults;
class NotificationCentre;
class NotificationProbe;
class Store;

// Keeps the centre's pending "deadline-" requests in step with the deadline plan:
// re-plans one second after the last change of the library, the preferences, the
// application's activation or the day, and opens a list when its notification is
// clicked. Without the probe's gate it stays idle for the whole run.
class ReminderScheduler final : public QObject {
    Q_OBJECT

public:
    using Open = std::function<void(const QUuid &listID)>;
    static constexpr int debounce = 1000; // ms
    static constexpr const char *prefix = "deadline-";

    // Plans at once. store, defaults, centre and probe outlive the scheduler; open runs
    // on the main thread with the id of a clicked notification's list.
    ReminderScheduler(Store *store, Defaults *defaults, NotificationCentre *centre, NotificationProbe *probe,
                      Open open, QObject *parent = nullptr);

public Q_SLOTS:
    // Re-plans once a second has passed without a further tick (the day change calls it).
    void tick();

private:
    friend class ReminderSchedulerTestAccess;

    void stateChanged(Qt::ApplicationState state);
    void sync();
    void answered(bool blocked);
    void hand(const QList<DeadlineReminder> &plan);
    void responded(const QVariantMap &userInfo);

    Store *m_store;
    Defaults *m_defaults;
    NotificationCentre *m_centre;
    NotificationProbe *m_probe;
    Open m_open;
    bool m_active = false; // the probe's gate was open at start
    QTimer m_debounce;
    std::optional<QList<DeadlineReminder>> m_scheduled;
    quint64 m_generation = 0;         // of the newest plan handed over
    QList<quint64> m_asking;          // plans waiting for the probe's answer
};
