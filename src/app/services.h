#pragma once

#include "store.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class Defaults;
class Route;

// The process-wide store and route, each made at its first read, and the
// long-lived services start() makes. One instance lives in main(), made after
// and torn down before the QApplication: the services first, then the route,
// then the store.
class Services final {
public:
    struct Options {
        QString url;                          // the library file
        Defaults *defaults = nullptr;         // Defaults::shared() when null
        Store::Clock now = Store::systemClock;
        // The idle monitor's source of idle seconds; the desktop's when empty.
        std::function<Seconds()> idleSeconds;
        // The bus of the notification service; the session bus when absent.
        std::optional<QDBusConnection> bus;
    };

    // The user's library and preferences.
    Services();
    explicit Services(Options options);
    ~Services();
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    // ~/.local/share/Kelvor/projects.json
    static QString libraryURL();

    // Made, and the library loaded, at the first call.
    Store &store();
    bool hasStore() const { return bool(m_store); }
    Route &route();
    Defaults &defaults() const { return *m_options.defaults; }

    // Once per run, when launching has finished: reads the store, then starts
    // the idle monitor, the reminder scheduler, the day-change subscription
    // (which drops expired trash) and the away panel, in that order. reveal
    // brings the main window forward.
    void start(std::function<void()> reveal);
    bool isStarted() const { return m_started; }
    // What start() made: the idle monitor, the away panel, the notification
    // centre and probe, the reminder scheduler and the day change. Holding them
    // keeps them alive.
    const QList<QObject *> &running() const { return m_running; }

    // Selects the first project holding the list, then the list, then reveals;
    // does nothing for a list no project holds.
    void openList(QUuid listID);

private:
    void hold(QObject *service);

    Options m_options;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<Route> m_route;
    QList<QObject *> m_running;
    std::function<void()> m_reveal;
    bool m_started = false;
};
