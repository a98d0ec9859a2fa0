#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What kind of desktop session this process runs in, read once from the
// environment and Qt's platform plugin. Pure functions take the facts as
// arguments so tests can name them.
namespace DesktopSession {

enum class Kind { x11, wayland, other };

struct Facts {
    QString platformName;   // QGuiApplication::platformName(): "xcb", "wayland", "offscreen"
    QString sessionType;    // XDG_SESSION_TYPE
    bool waylandDisplay = false; // WAYLAND_DISPLAY set
    QStringList desktops;   // XDG_CURRENT_DESKTOP, split at ':'
};

// The facts of this process.
Facts current();

// A Wayland session wins even when Qt itself runs on XWayland (xcb): X11
// services there see only X clients.
Kind kind(const Facts &facts);

// The Qt platform plugins to try, for QT_QPA_PLATFORM when the user names none:
// native Wayland in a Wayland session with a Wayland display (then X11, should
// the plugin or the compositor fail), else X11 where there is an X display.
// Empty where neither holds: Qt's own choice stands.
QByteArray platformPlugins(const QString &sessionType, bool waylandDisplay, bool xDisplay);

} // namespace DesktopSession
