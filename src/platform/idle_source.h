#pragma once

#include "desktop_session.h"
#include "records.h"

#include <QStringList>

class QDBusConnection;

#include <memory>

// The desktop's count of seconds since the user's last keyboard or pointer input.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    // Seconds since the last input; 0 when the source cannot tell.
    virtual Seconds idleSeconds() = 0;
};

namespace IdleSources {

enum class Kind {
    none,        // no source: every answer is 0
    x11,         // XScreenSaverQueryInfo on the root window
    mutter,      // org.gnome.Mutter.IdleMonitor.GetIdletime, in milliseconds
    screenSaver, // org.freedesktop.ScreenSaver.GetSessionIdleTime
};

struct Choice {
    Kind kind = Kind::none;
    // Seconds per unit of the answer: GetIdletime answers in milliseconds; GetSessionIdleTime
    // answers in milliseconds on KDE Plasma (XDG_CURRENT_DESKTOP lists "KDE") and in seconds,
    // the unit of the freedesktop draft, everywhere else.
    double unit = 1;

    bool operator==(const Choice &other) const = default;
};

inline const QString mutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
inline const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");

// The source for a session. busNames: the names with an owner on the session bus.
// A Wayland session never uses the X11 source, even with Qt on XWayland: X11 sees
// only the input of X clients there. Offscreen and unknown platforms get none.
Choice choose(const DesktopSession::Facts &facts, const QStringList &busNames);

// The names with an owner on a bus, asked within the limit of a poll; empty when it does not answer.
QStringList ownedNames(const QDBusConnection &bus);

// A source of the chosen kind on the session bus or the display of this process.
std::unique_ptr<IdleSource> create(const Choice &choice);

// The source of this process, chosen once on first use. Main thread only.
IdleSource &system();

} // namespace IdleSources
