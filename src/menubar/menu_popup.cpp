/*
 * Shows a panel in its own top-level window and toggles that window from tray icon activations. An
 * activation goes through attach() to activate(), which closes an open window, ignores the click
 * that has just closed it, or calls open(). open() stores the anchor before place() uses it, and
 * later layout changes place the window again from that same anchor. The event filter on the
 * window records how it was hidden, which the next activation reads.
 */
#include "menu_popup.h"

#include "menu_panel.h"
#include "popup_placement.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

namespace {

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Within this many milliseconds of closing, an activation counts as the click that closed it.
constexpr qint64 closingClick = 250;

} // namespace

// The window has no parent, so the destructor must delete it. Adding the panel to the layout makes
// it a child of the window, so it is destroyed along with it.
MenuPopup::MenuPopup(MenuPanel *panel, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_window(new QWidget(nullptr, (onWayland() ? Qt::Tool : Qt::Popup) | Qt::FramelessWindowHint))
{
    m_window->setObjectName(QStringLiteral("menuPopup"));
    m_window->setWindowTitle(QStringLiteral("Vantlo"));
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Keeps the window at the layout's size hint, so it can't be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(panel);
    panel->setDismiss([this] { close(); });
    connect(panel, &MenuPanel::escapeOnList, this, &MenuPopup::close);
    m_window->installEventFilter(this);
}

MenuPopup::~MenuPopup()
{
    delete m_window;
}

bool MenuPopup::isAvailable()
{
    // Without a host Qt still calls a shown item visible: only availability counts.
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool MenuPopup::isOpen() const
{
    return m_window->isVisible();
}

void MenuPopup::activate(const std::optional<QRect> &iconGeometry, const std::optional<QPoint> &cursor)
{
    if (isOpen()) {
        close();
        return;
    }
    // With a limit of 250, an activation 100 ms after an outside click is swallowed, while one
    // after 300 ms opens the panel. Invalidating the timer limits this to one activation.
    if (m_closedAt.isValid() && m_closedAt.elapsed() < closingClick) {
        m_closedAt.invalidate();
        return;
    }
    open(iconGeometry, cursor);
}

void MenuPopup::open(const std::optional<QRect> &iconGeometry, const std::optional<QPoint> &cursor)
{
    m_icon = iconGeometry;
    m_cursor = cursor;
    // The size must be settled first, because place() computes the position from it.
    m_window->adjustSize();
    place();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_panel->setFocus(Qt::PopupFocusReason);
    Q_EMIT shown();
}

void MenuPopup::close()
{
    // hide() delivers its Hide event before returning, so the flag must be set around the call for
    // the filter to see it.
    m_closing = true;
    m_window->hide();
    m_closing = false;
}

void MenuPopup::attach(QSystemTrayIcon *icon)
{
    connect(icon, &QSystemTrayIcon::activated, this, [this, icon](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
            return;
        const QRect geometry = icon->geometry();
        activate(geometry.isValid() && !geometry.isEmpty() ? std::optional<QRect>(geometry) : std::nullopt,
                 QCursor::pos());
    });
}

void MenuPopup::place()
{
    if (onWayland())
        return; // the compositor places it
    const QPoint anchor = m_icon ? m_icon->center() : m_cursor.value_or(QPoint());
    QScreen *screen = (m_icon || m_cursor) ? QGuiApplication::screenAt(anchor) : nullptr;
    // An anchor outside every screen also ends up here.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    m_window->move(popupPosition(m_window->size(), m_icon, m_cursor, screen->availableGeometry()));
}

bool MenuPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Hide:
            // Closed by Qt (a click outside): the icon's own click may be on its way.
            if (m_closing)
                m_closedAt.invalidate();
            else
                m_closedAt.start();
            break;
        case QEvent::LayoutRequest:
            // The height follows the content: grow or shrink from the same anchor.
            if (m_window->isVisible()) {
                // Queued so that the resize runs after the current layout request has been
                // handled.
                QMetaObject::invokeMethod(this, [this] {
                    m_window->adjustSize();
                    place();
                }, Qt::QueuedConnection);
            }
            break;
        case QEvent::WindowDeactivate:
            if (m_window->isVisible() && !m_window->isActiveWindow())
                close();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
