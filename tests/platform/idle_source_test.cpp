/*
 * Checks the choice of idle source from session facts and bus names, without touching a bus for
 * the table. A choice pairs a kind with the factor that turns its answer into seconds. The other
 * tests cover the source that answers zero, the process-wide instance and the fake used elsewhere.
 */
#include "fake_idle_source.h"
#include "idle_source.h"

#include <gtest/gtest.h>

using DesktopSession::Facts;
using IdleSources::Choice;
using IdleSources::Kind;

TEST(IdleSources, ChosenByPlatformSessionAndBusNames)
{
    // The bus's own name is in both lists, so the wanted service has to be found among others.
    const QStringList mutter = {QStringLiteral("org.freedesktop.DBus"), IdleSources::mutterService};
    const QStringList screenSaver = {QStringLiteral("org.freedesktop.DBus"), IdleSources::screenSaverService};
    const QStringList kde = {QStringLiteral("KDE")};
    // The desktop names form a list, and GNOME isn't the first entry here.
    const QStringList gnome = {QStringLiteral("ubuntu"), QStringLiteral("GNOME")};
    struct Case {
        const char *name;
        Facts facts;
        QStringList names;
        Choice choice;
    };
    // The platform is decided before the bus names: an X11 session keeps the X11 source even
    // though Mutter's name is owned, and offscreen gets none even within a Wayland session. On
    // Wayland, Mutter's name comes first and the screen saver is the fallback, chosen even when no
    // name is listed. Only its factor depends on the desktop, compared without regard to case:
    // 0.001 for KDE, 1.0 otherwise.
    const Case cases[] = {
        {"X11 session", {"xcb", "x11", false, gnome}, mutter, {Kind::x11, 0.001}},
        {"X11 without a session type", {"xcb", "", false, {}}, {}, {Kind::x11, 0.001}},
        {"Wayland with Mutter", {"wayland", "wayland", true, gnome}, mutter, {Kind::mutter, 0.001}},
        // Qt on XWayland: the X server sees only X clients' input, so never the X11 source.
        {"Wayland session, Qt on xcb", {"xcb", "wayland", true, gnome}, mutter, {Kind::mutter, 0.001}},
        {"Wayland session, Qt on xcb, no Mutter", {"xcb", "wayland", false, {}}, screenSaver,
         {Kind::screenSaver, 1.0}},
        {"WAYLAND_DISPLAY alone", {"xcb", "", true, {}}, {}, {Kind::screenSaver, 1.0}},
        // KDE answers GetSessionIdleTime in milliseconds.
        {"Plasma", {"wayland", "wayland", true, kde}, screenSaver, {Kind::screenSaver, 0.001}},
        {"Plasma, lower case", {"wayland", "wayland", true, {"kde"}}, {}, {Kind::screenSaver, 0.001}},
        {"Other Wayland desktop", {"wayland", "wayland", true, {"sway"}}, {}, {Kind::screenSaver, 1.0}},
        {"Offscreen", {"offscreen", "", false, {}}, mutter, {Kind::none, 1}},
        {"Offscreen in a Wayland session", {"offscreen", "wayland", true, gnome}, mutter, {Kind::none, 1}},
        {"Minimal", {"minimal", "x11", false, {}}, {}, {Kind::none, 1}},
        {"Unknown platform", {"eglfs", "tty", false, {}}, mutter, {Kind::none, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IdleSources::choose(c.facts, c.names), c.choice) << c.name;
}

TEST(IdleSources, NoneAnswersZero)
{
    EXPECT_EQ(IdleSources::create({Kind::none, 1})->idleSeconds(), 0);
    // This test runs offscreen: the process's source is none.
    EXPECT_EQ(IdleSources::system().idleSeconds(), 0);
    // Repeated calls must return the same object, not a new source each time.
    EXPECT_EQ(&IdleSources::system(), &IdleSources::system());
}

TEST(IdleSources, FakeAnswersWhatIsSet)
{
    FakeIdleSource fake(3);
    EXPECT_EQ(fake.idleSeconds(), 3);
    fake.setIdleSeconds(42.5);
    EXPECT_EQ(fake.idleSeconds(), 42.5);
    // Each read counts as a call, while setting the value doesn't: two reads, two calls.
    EXPECT_EQ(fake.calls(), 2);
}
