/*
 * Gathers Qt's platform name and the session's environment variables into Facts, which kind()
 * classifies; platformPlugins() works from its arguments alone and needs no QGuiApplication.
 */
#include "desktop_session.h"

#include <QGuiApplication>

namespace DesktopSession {

Facts current()
{
    Facts facts;
    facts.platformName = QGuiApplication::platformName();
    facts.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    facts.waylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    facts.desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return facts;
}

Kind kind(const Facts &facts)
{
    if (facts.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 || facts.waylandDisplay
        || facts.platformName.startsWith(QLatin1String("wayland")))
        return Kind::wayland;
    if (facts.platformName == QLatin1String("xcb"))
        return Kind::x11;
    return Kind::other;
}

QByteArray platformPlugins(const QString &sessionType, bool waylandDisplay, bool xDisplay)
{
    // Both signs are needed here, unlike in kind(): session type "x11" with both displays present
    // gives "xcb", and without an X display an empty result.
    if (waylandDisplay && sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
        return xDisplay ? QByteArrayLiteral("wayland;xcb") : QByteArrayLiteral("wayland");
    return xDisplay ? QByteArrayLiteral("xcb") : QByteArray();
}

} // namespace DesktopSession
