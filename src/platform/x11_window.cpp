/*
 * Talks to the window manager through Xlib, mostly by client messages to the root window. The
 * overloads that take only a window, or nothing, borrow Qt's own display connection and fall back
 * when there is none; the work is done in the overloads that take a display, which must not be
 * null.
 */
#include "x11_window.h"

#include <QGuiApplication>

#include <initializer_list>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace X11Window {

namespace {

Display *qtDisplay()
{
    // The interface is null when Qt runs on a platform other than X11, and qGuiApp is null before
    // the application exists.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// A client message about the window to the root window, where the window manager hears it.
void sendToManager(Display *dpy, WId window, Atom type, std::initializer_list<long> data)
{
    // Zeroed so that the data fields the caller leaves out are sent as 0; the message has room for
    // five longs at format 32.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = type;
    event.xclient.format = 32;
    int i = 0;
    for (const long value : data)
        event.xclient.data.l[i++] = value;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Xlib buffers requests, so without the flush the message could wait until the connection is
    // next used.
    XFlush(dpy);
}

// The desktop shown now, 0 when the window manager does not say.
long currentDesktop(Display *dpy)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    long desktop = 0;
    // Xlib returns format 32 items as longs, even where a long has 64 bits, hence the cast below.
    // A missing property or one of another type leaves the result at 0.
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_CURRENT_DESKTOP", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && type == XA_CARDINAL && format == 32 && count == 1)
        desktop = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return desktop;
}

} // namespace

bool compositing(void *display)
{
    auto *dpy = static_cast<Display *>(display);
    // Each screen has its own selection: screen 0 gives _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(dpy));
    const Atom selection = XInternAtom(dpy, name.constData(), False);
    return XGetSelectionOwner(dpy, selection) != None;
}

bool compositing()
{
    Display *display = qtDisplay();
    return display ? compositing(display) : true;
}

void showOnAllDesktops(void *display, WId window)
{
    auto *dpy = static_cast<Display *>(display);
    const Atom desktop = XInternAtom(dpy, "_NET_WM_DESKTOP", False);
    // Must be a long, not a 32-bit integer: Xlib reads format 32 property data as an array of
    // longs.
    const unsigned long all = 0xFFFFFFFFUL;
    XChangeProperty(dpy, Window(window), desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&all), 1);
    sendToManager(dpy, window, desktop, {long(all), 1}); // source indication 1: a normal application
}

void showOnAllDesktops(WId window)
{
    if (Display *display = qtDisplay())
        showOnAllDesktops(display, window);
}

void setSticky(void *display, WId window, bool sticky)
{
    auto *dpy = static_cast<Display *>(display);
    const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
    const Atom stickyAtom = XInternAtom(dpy, "_NET_WM_STATE_STICKY", False);
    // _NET_WM_STATE_ADD or _REMOVE, the state, no second state, a normal application.
    sendToManager(dpy, window, state, {sticky ? 1L : 0L, long(stickyAtom), 0, 1});
    // Window managers without a sticky state still move a window to every desktop (0xFFFFFFFF).
    const Atom desktop = XInternAtom(dpy, "_NET_WM_DESKTOP", False);
    sendToManager(dpy, window, desktop, {sticky ? long(0xFFFFFFFFUL) : currentDesktop(dpy), 1});
}

void setSticky(WId window, bool sticky)
{
    if (Display *display = qtDisplay())
        setSticky(display, window, sticky);
}

} // namespace X11Window
