#pragma once

#include "idle_source.h"

#include <QByteArray>

#include <memory>

// Idle time from the X server's screen-saver extension, on a connection of its own.
class X11IdleSource final : public IdleSource {
public:
    // A source on the named display ($DISPLAY when empty), or null when the display
    // cannot be opened or lacks the MIT-SCREEN-SAVER extension.
    static std::unique_ptr<X11IdleSource> open(const QByteArray &display = {});
    ~X11IdleSource() override;
    X11IdleSource(const X11IdleSource &) = delete;
    X11IdleSource &operator=(const X11IdleSource &) = delete;

    Seconds idleSeconds() override;

private:
    struct Connection;
    explicit X11IdleSource(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};
