/*
 * Asks the X server how long the user has been idle, over a private display connection. open()
 * builds the connection step by step and returns null if a step fails; idleSeconds() then reuses
 * the one info buffer for each query.
 */
#include "x11_idle_source.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

struct X11IdleSource::Connection {
    Display *display = nullptr;
    XScreenSaverInfo *info = nullptr;

    // Also runs on the early returns in open(), when info or display may still be null.
    ~Connection()
    {
        if (info)
            XFree(info);
        if (display)
            XCloseDisplay(display);
    }
};

std::unique_ptr<X11IdleSource> X11IdleSource::open(const QByteArray &display)
{
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(display.isEmpty() ? nullptr : display.constData());
    if (!connection->display)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(connection->display, &eventBase, &errorBase))
        return nullptr;
    connection->info = XScreenSaverAllocInfo();
    if (!connection->info)
        return nullptr;
    return std::unique_ptr<X11IdleSource>(new X11IdleSource(std::move(connection)));
}

X11IdleSource::X11IdleSource(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
}

X11IdleSource::~X11IdleSource() = default;

Seconds X11IdleSource::idleSeconds()
{
    Display *display = m_connection->display;
    // A failed query reads as 0, the same as input arriving just now.
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), m_connection->info))
        return 0;
    // The server counts milliseconds since the last input of any client or device.
    return double(m_connection->info->idle) / 1000.0;
}
