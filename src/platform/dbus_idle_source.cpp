/*
 * Polls a D-Bus service for the user's idle time and converts the answer to seconds. mutter() and
 * screenSaver() describe which method to call and its unit, and idleSeconds() makes the blocking
 * call. Failures and unexpected replies read as 0, the same as a user who is active now.
 */
#include "dbus_idle_source.h"

#include <QDBusMessage>
#include <QVariant>

DBusIdleSource::Method DBusIdleSource::mutter()
{
    return {IdleSources::mutterService, QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
            QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"), 0.001};
}

DBusIdleSource::Method DBusIdleSource::screenSaver(double unit)
{
    return {IdleSources::screenSaverService, QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime"), unit};
}

DBusIdleSource::DBusIdleSource(const QDBusConnection &connection, Method method)
    : m_connection(connection)
    , m_method(std::move(method))
{
}

Seconds DBusIdleSource::idleSeconds()
{
    if (m_silent || !m_connection.isConnected())
        return 0;
    QDBusMessage call = QDBusMessage::createMethodCall(m_method.service, m_method.path, m_method.interface,
                                                       m_method.name);
    // Never start a service for a poll; a missing one answers at once with an error.
    call.setAutoStartService(false);
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString error = reply.errorName();
        // Only these two errors mean that the caller waited out the timeout, so only they end
        // polling for the life of this object. Other errors, such as a service that is not there,
        // leave m_silent unset and the next poll asks again.
        if (error == QLatin1String("org.freedesktop.DBus.Error.NoReply")
            || error == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
            m_silent = true;
        return 0;
    }
    if (reply.arguments().size() != 1)
        return 0;
    const QVariant value = reply.arguments().constFirst();
    // The integer type depends on the service, so both widths and signs are accepted. With unit
    // 0.001 an answer of 90000 becomes 90 seconds.
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return double(value.toULongLong()) * m_method.unit;
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qint64 v = value.toLongLong();
        // A negative count would give a negative idle time; it reads as 0 instead.
        return v > 0 ? double(v) * m_method.unit : 0;
    }
    default:
        return 0;
    }
}
