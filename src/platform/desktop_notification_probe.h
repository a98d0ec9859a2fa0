#pragma once

#include "notification_probe.h"

#include <QDBusConnection>

// Notifications through org.freedesktop.Notifications: the gate is a connected
// session bus; blocked when the server does not answer GetServerInformation in time.
class DesktopNotificationProbe final : public NotificationProbe {
    Q_OBJECT

public:
    static constexpr int defaultTimeout = 5000; // ms; the call may start an activatable server

    explicit DesktopNotificationProbe(QDBusConnection bus = QDBusConnection::sessionBus(),
                                      int timeout = defaultTimeout, QObject *parent = nullptr);

    bool gate() const override;
    void check() override;

private:
    QDBusConnection m_bus;
    int m_timeout;
    quint64 m_generation = 0;
};
