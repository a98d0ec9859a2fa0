#pragma once

#include "idle_source.h"

#include <QDBusConnection>
#include <QString>

// Idle time asked of a desktop service over D-Bus. Each call blocks at most
// timeoutMs; a service that once failed to answer in time is not asked again.
class DBusIdleSource final : public IdleSource {
public:
    static constexpr int timeoutMs = 250;

    struct Method {
        QString service;
        QString path;
        QString interface;
        QString name;
        double unit = 1; // seconds per unit of the answer
    };
    static Method mutter();
    // unit: see IdleSources::Choice.
    static Method screenSaver(double unit);

    DBusIdleSource(const QDBusConnection &connection, Method method);

    Seconds idleSeconds() override;
    // Whether the service stopped answering in time and is no longer asked.
    bool silent() const { return m_silent; }

private:
    QDBusConnection m_connection;
    Method m_method;
    bool m_silent = false;
};
