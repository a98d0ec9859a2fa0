#include "window_pin.h"

#include "colors.h"
#include "look.h"
#include "symbols.h"
#include "x11_window.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// Asks the window manager to show the window on every desktop, or not: sticky, and on
// desktop 0xFFFFFFFF (all of them) for window managers that have no sticky state.
// Both are requests about a mapped window: one not yet mapped is asked again once it is.
void setSticky(QWindow *window, bool sticky)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    X11Window::setSticky(window->winId(), sticky);
}

} // namespace

WindowPin::WindowPin(QWidget *window, bool pinned, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_pinned(pinned)
    , m_action(new QAction(this))
{
    m_action->setObjectName(QStringLiteral("pinAction"));
    connect(m_action, &QAction::triggered, this, [this] { setPinned(!m_pinned); });
    connect(&Look::instance(), &Look::appearanceChanged, this, &WindowPin::refresh);
    window->installEventFilter(this);
    refresh();
}

void WindowPin::setPinned(bool pinned)
{
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    refresh();
    if (m_window)
        apply(m_window, m_pinned);
    Q_EMIT pinnedChanged(m_pinned);
}

void WindowPin::refresh()
{
    const QString symbol = m_pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin");
    m_action->setIcon(Symbols::icon(symbol, m_pinned ? Color::kelvorBlue() : Color::system(SystemColor::label)));
    Symbols::mark(m_action, symbol);
    m_action->setText(m_pinned ? QStringLiteral("Unpin Window") : QStringLiteral("Keep on Top"));
    m_action->setToolTip(m_pinned ? QStringLiteral("Unpin window") : QStringLiteral("Keep window on top"));
}

void WindowPin::apply(QWidget *window, bool pinned)
{
    QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    if (handle->flags().testFlag(Qt::WindowStaysOnTopHint) != pinned)
        handle->setFlag(Qt::WindowStaysOnTopHint, pinned);
    if (handle->isExposed())
        setSticky(handle, pinned);
}

bool WindowPin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        apply(m_window, m_pinned);
        // Shown is not yet mapped: the window manager hears of a state once the window is exposed.
        if (QWindow *handle = m_window->windowHandle()) {
            handle->removeEventFilter(this);
            handle->installEventFilter(this);
        }
        m_told = false;
    } else if (m_window && watched == m_window->windowHandle() && event->type() == QEvent::Expose && !m_told
               && static_cast<QWindow *>(watched)->isExposed()) {
        m_told = true;
        if (m_pinned)
            setSticky(static_cast<QWindow *>(watched), true);
    }
    return QObject::eventFilter(watched, event);
}
