/*
 * Tests the notification server with a harmless query and reports any error as blocked. The call
 * is asynchronous, and a generation number ties each reply to the check() that asked for it.
 */
#include "desktop_notification_probe.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

DesktopNotificationProbe::DesktopNotificationProbe(QDBusConnection bus, int timeout, QObject *parent)
    : NotificationProbe(parent)
    , m_bus(std::move(bus))
    , m_timeout(timeout)
{
}

bool DesktopNotificationProbe::gate() const
{
    return m_bus.isConnected();
}

void DesktopNotificationProbe::check()
{
    if (!gate())
        return;
    const quint64 generation = ++m_generation;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_timeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // After two quick check() calls m_generation is 2, so the reply carrying 1 is dropped and
        // checked() fires once, for the newer call.
        if (generation == m_generation)
            Q_EMIT checked(w->isError());
    });
}
