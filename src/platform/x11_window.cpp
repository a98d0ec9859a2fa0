/*
 * Talks to the X server through Xlib to detect compositing and to put a window on all desktops.
 * The overloads without a display borrow Qt's own and fall back to a fixed answer or to nothing
 * when there is none.
 */
#include "x11_window.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace X11Window {

namespace {

Display *qtDisplay()
{
    // Null when there is no application object or Qt does not run on X11.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

bool compositing(void *display)
{
    auto *dpy = static_cast<Display *>(display);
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
    // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, so this must
    // not be a 32-bit type.
    const unsigned long all = 0xFFFFFFFFUL;
    XChangeProperty(dpy, Window(window), desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&all), 1);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = desktop;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(all);
    event.xclient.data.l[1] = 1; // source indication: a normal application
    // Goes to the root window with these masks because that is where the window manager listens
    // for such requests.
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(dpy);
}

void showOnAllDesktops(WId window)
{
    if (Display *display = qtDisplay())
        showOnAllDesktops(display, window);
}

} // namespace X11Window
