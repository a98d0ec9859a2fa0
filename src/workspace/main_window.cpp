/*
 * Puts the workspace in the centre of the main window, adds the pin to its toolbar, and writes the
 * pinned state to the settings whenever it changes, so the next start can read it.
 */
#include "main_window.h"

#include "defaults.h"
#include "undo_notice.h"
#include "window_pin.h"
#include "workspace.h"

#include <QCloseEvent>
#include <QToolBar>

MainWindow::MainWindow(Store *store, Route *route, Defaults *defaults, QWidget *parent)
    : QMainWindow(parent)
    , m_defaults(defaults)
    , m_workspace(new Workspace(store, route, defaults, this))
    , m_pin(new WindowPin(this, Defaults::asBoolean(defaults->raw(QLatin1String(pinnedKey))).value_or(false), this))
    , m_notice(new UndoNotice(store, m_workspace->detailArea()))
{
    setObjectName(QLatin1String(windowName));
    setWindowTitle(m_workspace->title());
    setCentralWidget(m_workspace);
    QToolBar *toolBar = m_workspace->toolBar();
    // The pin sits at the leading end, after the layout toggles.
    toolBar->insertAction(toolBar->actions().value(3), m_pin->action());
    addToolBar(toolBar);
    toolBar->show();
    resize(1080, 680);
    connect(m_workspace, &Workspace::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_pin, &WindowPin::pinnedChanged, this,
            [this](bool pinned) { m_defaults->set(QLatin1String(pinnedKey), pinned); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event stops Qt from closing the window itself; hiding keeps the workspace and
    // its state, and a later show emits shown again.
    event->ignore();
    hide();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    Q_EMIT shown();
}
