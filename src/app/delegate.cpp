/*
 * Carries the application from launch to exit. launched() gives the services a callback that
 * reopens and then activates, in that order because activate() raises only a window already shown.
 * quit() and aboutToQuit both lead to terminate(), whose flag lets the saving run once.
 */
#include "delegate.h"

#include "main_window.h"
#include "services.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

const QString Delegate::mainWindowName = QLatin1String(MainWindow::windowName);

Delegate::Delegate(Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

void Delegate::launched()
{
    // The QPointer turns null if the delegate dies first: the reopen is then skipped, while the
    // static activate() needs no object.
    m_services.start([delegate = QPointer<Delegate>(this)] {
        if (delegate && delegate->m_reopen)
            delegate->m_reopen();
        activate();
    });
}

QWidget *Delegate::shownMainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == mainWindowName && window->isVisible() && !window->isMinimized())
            return window;
    }
    return nullptr;
}

bool Delegate::shouldHandleReopen()
{
    if (shownMainWindow())
        return true;
    if (m_reopen)
        m_reopen();
    return true;
}

void Delegate::activate()
{
    if (QWidget *window = shownMainWindow()) {
        window->raise();
        window->activateWindow();
    }
}

void Delegate::terminate()
{
    if (m_terminated)
        return;
    // Set first, so the later aboutToQuit returns early.
    m_terminated = true;
    Store &store = m_services.store();
    store.stopTimer();
    store.flushBackup();
}

void Delegate::quit()
{
    terminate();
    // QCoreApplication::quit() would first ask every window to close, and the main window declines.
    QCoreApplication::exit(0);
}
