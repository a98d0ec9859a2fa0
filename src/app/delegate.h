#pragma once

#include <QObject>

#include <functional>

class Services;
class QWidget;

// The application's life: launching starts the services, a relaunch reopens
// the main window, and quitting logs the timer and writes the pending backup.
class Delegate final : public QObject {
    Q_OBJECT

public:
    // The main window's objectName: its identifier among the windows.
    static const QString mainWindowName;

    explicit Delegate(Services &services, QObject *parent = nullptr);

    // Opens the main window; unset until something that can show it is shown.
    const std::function<void()> &reopen() const { return m_reopen; }
    void setReopen(std::function<void()> reopen) { m_reopen = std::move(reopen); }

    // Launching has finished (the event loop's first turn): starts the services
    // with a reveal action that reopens and then activates.
    void launched();
    // A relaunch: nothing while the main window shows and is not minimised,
    // otherwise reopen. Always true.
    bool shouldHandleReopen();
    // aboutToQuit: logs the running or paused session, then writes the pending backup; once.
    void terminate();
    // Every Quit and termination signal: terminate(), then ends every event loop with status 0.
    // Windows are not asked to close, so none can refuse.
    void quit();
    // Closing the last window keeps the application running.
    static bool shouldTerminateAfterLastWindowClosed() { return false; }

    // The top-level window named mainWindowName, shown and not minimised.
    static QWidget *shownMainWindow();
    // Brings the shown main window forward and gives it the keyboard.
    static void activate();

private:
    Services &m_services;
    std::function<void()> m_reopen;
    bool m_terminated = false;
};
