/*
 * Checks how the platform name, session type and a Wayland flag combine into a kind of session.
 */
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
