#include "window_pin.h"

#include "colors.h"
#include "look.h"
#include "symbols.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Expose // X.h's event name hides QEvent::Expose

namespace {

void sendToWindowManager(Display *display, Window window, const char *type, long first, long second)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = 1; // a normal application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

// The desktop shown now, 0 when the window manager does not say.
long currentDesktop(Display *display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    long desktop = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CURRENT_DESKTOP", False), 0,
                           1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && type == XA_CARDINAL && format == 32 && count == 1)
        desktop = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return desktop;
}

// Asks the window manager to show the window on every desktop, or not: sticky, and on
// desktop 0xFFFFFFFF (all of them) for window managers that have no sticky state.
// Both are requests about a mapped window: one not yet mapped is asked again once it is.
void setSticky(QWindow *window, bool sticky)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    const Window id = Window(window->winId());
    // _NET_WM_STATE_ADD (1) or _REMOVE (0).
    sendToWindowManager(display, id, "_NET_WM_STATE", sticky ? 1 : 0,
                        long(XInternAtom(display, "_NET_WM_STATE_STICKY", False)));
    sendToWindowManager(display, id, "_NET_WM_DESKTOP", sticky ? long(0xFFFFFFFF) : currentDesktop(display), 0);
    XFlush(display);
}

} // namespace

WindowPin::WindowPin(QWidget *window, bool pinned, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_pinned(pinned)
    , m_action(new QAction(this))
{
    m_action->setObjectName(QStringLiteral("pinAction"));
    // The action isn't checkable, so m_pinned is the only record of the state.
    connect(m_action, &QAction::triggered, this, [this] { setPinned(!m_pinned); });
    connect(&Look::instance(), &Look::appearanceChanged, this, &WindowPin::refresh);
    window->installEventFilter(this);
    refresh();
}

void WindowPin::setPinned(bool pinned)
{
    // Setting the same state again emits nothing, so a listener that writes the value back can't
    // cause a loop.
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    refresh();
    // The window may be destroyed first; the state and the signal still work without it.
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
