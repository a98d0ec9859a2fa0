#include "tray_item.h"

#include "dbus_status_item.h"
#include "menu_popup.h"
#include "vantlo_app.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

const QString vantlo = QStringLiteral("Vantlo");

} // namespace

TrayItem::TrayItem(VantloApp &app, QObject *parent)
    : TrayItem(app, QDBusConnection::sessionBus(), parent)
{
}

TrayItem::TrayItem(VantloApp &app, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_menu(new QMenu)
{
    connect(m_menu->addAction(QStringLiteral("Open Vantlo")), &QAction::triggered, this, &TrayItem::openRequested);
    connect(m_menu->addAction(QStringLiteral("Quit Vantlo")), &QAction::triggered, this, &TrayItem::quitRequested);
    if (bus.isConnected()) {
        m_item = new DBusStatusItem(bus, m_menu->actions(), QStringLiteral("vantlo"), vantlo, this);
        if (!m_item->isExported()) {
            delete m_item;
            m_item = nullptr;
        }
    }
    if (m_item) {
        connect(m_item, &StatusItem::activated, this, &TrayItem::activate);
        connect(m_item, &StatusItem::secondaryActivated, this, &TrayItem::openRequested);
        connect(m_item, &StatusItem::contextMenuRequested, m_menu, [this](const QPoint &point) {
            m_menu->popup(point);
        });
        connect(m_item, &StatusItem::shownChanged, this, &TrayItem::followShown);
    }
    if (!m_item || !m_item->hasWatcher()) {
        m_icon = new QSystemTrayIcon(this);
        m_icon->setContextMenu(m_menu);
    }
    connect(&app, &VantloApp::labelChanged, this, &TrayItem::refresh);
    refresh();
}

TrayItem::~TrayItem()
{
    delete m_icon;
    delete m_item;
    delete m_menu;
}

void TrayItem::setPopup(MenuPopup *popup)
{
    m_popup = popup;
    if (m_icon && popup)
        popup->attach(m_icon);
}

bool TrayItem::isShown() const
{
    if (m_item && m_item->isShown())
        return true;
    // Without a host Qt still calls a shown icon visible: only availability counts.
    return m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

QList<QImage> TrayItem::pixmaps(GhostMood mood)
{
    QList<QImage> sizes;
    for (const int pixels : {16, 22, 32, 48})
        sizes.append(MenuLabel::ghost(mood, pixels, MenuLabel::trayBody(), MenuLabel::trayFace()));
    return sizes;
}

void TrayItem::activate(const QPoint &point)
{
    if (!m_popup)
        return;
    // A host that knows no position sends 0, 0.
    m_popup->activate(std::nullopt, point.isNull() ? QCursor::pos() : point);
}

void TrayItem::dropFallback()
{
    delete m_icon;
    m_icon = nullptr;
}

void TrayItem::followShown()
{
    // A watcher came after start: our item takes over from the fallback.
    if (m_item && m_item->isShown())
        dropFallback();
    refresh();
}

void TrayItem::refresh()
{
    const QString title = m_app.kelvorTitle();
    const GhostMood mood = m_app.mood();
    const bool ghost = MenuLabel::drawsGhost(title, m_app.menuGhost());
    const bool wanted = m_app.menuBarItem();
    if (m_item) {
        if (m_mood != mood || m_ghost != ghost) {
            m_item->setIcon(ghost ? pixmaps(mood) : QList<QImage>());
            ++m_draws;
        }
        // A tick changes the label; the tool tip follows it unannounced.
        m_item->setToolTip(vantlo, title, !m_app.isTicking());
        m_item->setLabel(title, m_app.titleGuide());
        m_item->setWanted(wanted);
    }
    if (m_icon) {
        // The fallback always needs an image.
        if (m_mood != mood) {
            m_icon->setIcon(MenuLabel::trayIcon(mood));
            if (!m_item)
                ++m_draws;
        }
        const QString toolTip = m_app.accessibleTitle();
        if (toolTip != m_toolTip) {
            m_toolTip = toolTip;
            m_icon->setToolTip(toolTip);
        }
        // Qt puts a visible item into a tray host that appears later.
        if (wanted != m_icon->isVisible())
            m_icon->setVisible(wanted);
    }
    m_mood = mood;
    m_ghost = ghost;
    // The tray's image, once on screen, is one of the things that can reopen the main window.
    if (!m_reopenInstalled && isShown()) {
        m_reopenInstalled = true;
        m_app.installReopen();
    }
}
