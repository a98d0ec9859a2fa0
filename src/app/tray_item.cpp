#include "tray_item.h"

#include "vantlo_app.h"

#include <QSystemTrayIcon>

TrayItem::TrayItem(VantloApp &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_icon(new QSystemTrayIcon(this))
{
    connect(&app, &VantloApp::labelChanged, this, &TrayItem::refresh);
    refresh();
}

TrayItem::~TrayItem() = default;

bool TrayItem::isShown() const
{
    return m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayItem::refresh()
{
    const GhostMood mood = m_app.mood();
    if (m_mood != mood) {
        m_mood = mood;
        m_icon->setIcon(MenuLabel::trayIcon(mood));
        ++m_draws;
    }
    const QString toolTip = m_app.accessibleTitle();
    if (toolTip != m_toolTip) {
        m_toolTip = toolTip;
        m_icon->setToolTip(toolTip);
    }
    // Qt puts a visible item into a tray host that appears later.
    const bool wanted = m_app.menuBarItem();
    if (wanted != m_icon->isVisible())
        m_icon->setVisible(wanted);
    // The tray's image, once on screen, is one of the things that can reopen the main window.
    if (!m_reopenInstalled && isShown()) {
        m_reopenInstalled = true;
        m_app.installReopen();
    }
}
