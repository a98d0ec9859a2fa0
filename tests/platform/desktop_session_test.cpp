#include "desktop_session.h"

#include <gtest/gtest.h>

using DesktopSession::Facts;
using DesktopSession::Kind;

TEST(DesktopSession, KindFromPlatformAndSession)
{
    struct Case {
        Facts facts;
        Kind kind;
    };
    // With xcb, either a "wayland" session type or the flag alone is enough for Wayland; an empty
    // type without the flag means X11. The wayland platform needs neither, and offscreen is
    // neither kind.
    const Case cases[] = {
        {{QStringLiteral("xcb"), QStringLiteral("x11"), false, {}}, Kind::x11},
        {{QStringLiteral("xcb"), QString(), false, {}}, Kind::x11},
        // Qt on XWayland inside a Wayland session is still Wayland.
        {{QStringLiteral("xcb"), QStringLiteral("wayland"), false, {}}, Kind::wayland},
        {{QStringLiteral("xcb"), QString(), true, {}}, Kind::wayland},
        {{QStringLiteral("wayland"), QString(), false, {}}, Kind::wayland},
        {{QStringLiteral("offscreen"), QString(), false, {}}, Kind::other},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopSession::kind(c.facts), c.kind) << c.facts.platformName.toStdString() << " "
                                                          << c.facts.sessionType.toStdString();
}

TEST(DesktopSession, PlatformPluginsFollowTheSession)
{
    struct Case {
        const char *sessionType;
        bool waylandDisplay, xDisplay;
        QByteArray plugins;
    };
    const Case cases[] = {
        {"wayland", true, true, "wayland;xcb"}, // X11 through XWayland if the plugin fails
        {"wayland", true, false, "wayland"},
        {"Wayland", true, false, "wayland"},
        // A Wayland session without its display, a nested compositor, a tty: X11.
        {"wayland", false, true, "xcb"},
        {"", true, true, "xcb"},
        {"tty", true, true, "xcb"},
        {"x11", false, true, "xcb"},
        // Nothing to choose between: Qt's own choice.
        {"tty", true, false, ""},
        {"", false, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopSession::platformPlugins(QString::fromLatin1(c.sessionType), c.waylandDisplay, c.xDisplay),
                  c.plugins)
            << c.sessionType << " " << c.waylandDisplay << " " << c.xDisplay;
}
