/*
 * Picks how this process measures user idle time and builds the matching source. system() gathers
 * the session facts, adds the bus names on Wayland, passes both through choose() and hands the
 * result to create(). choose() works on its arguments alone, while create() may connect to the
 * display or the bus. Callers always get a usable object, because create() ends in a source that
 * answers 0.
 */
#include "idle_source.h"

#include "dbus_idle_source.h"
#include "x11_idle_source.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace IdleSources {

namespace {

class NoIdleSource final : public IdleSource {
public:
    Seconds idleSeconds() override { return 0; }
};

} // namespace

QStringList ownedNames(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return {};
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    // This blocks the caller, for at most the same time as one idle poll.
    const QDBusMessage reply = bus.call(call, QDBus::Block, DBusIdleSource::timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toStringList();
}

Choice choose(const DesktopSession::Facts &facts, const QStringList &busNames)
{
    // Tested before the session kind, because a WAYLAND_DISPLAY inherited from the environment
    // would make an offscreen run count as Wayland.
    if (facts.platformName == QLatin1String("offscreen") || facts.platformName == QLatin1String("minimal"))
        return {};
    switch (DesktopSession::kind(facts)) {
    case DesktopSession::Kind::x11:
        return {Kind::x11, 0.001};
    case DesktopSession::Kind::wayland: {
        // Mutter's own monitor comes first; the screen saver service is the choice for Wayland
        // sessions without that name on the bus.
        if (busNames.contains(mutterService))
            return {Kind::mutter, 0.001};
        const bool kde = facts.desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
        // The same answer means different times: 5000 is 5 seconds on KDE but 5000 seconds
        // elsewhere.
        return {Kind::screenSaver, kde ? 0.001 : 1.0};
    }
    case DesktopSession::Kind::other:
        break;
    }
    return {};
}

std::unique_ptr<IdleSource> create(const Choice &choice)
{
    switch (choice.kind) {
    case Kind::x11:
        // When no X11 source can be opened, control leaves the switch and the source without
        // readings is returned.
        if (auto source = X11IdleSource::open())
            return source;
        break;
    case Kind::mutter:
        return std::make_unique<DBusIdleSource>(QDBusConnection::sessionBus(), DBusIdleSource::mutter());
    case Kind::screenSaver:
        return std::make_unique<DBusIdleSource>(QDBusConnection::sessionBus(),
                                                DBusIdleSource::screenSaver(choice.unit));
    case Kind::none:
        break;
    }
    return std::make_unique<NoIdleSource>();
}

IdleSource &system()
{
    // Initialised on the first call and kept until exit, so later changes to the environment or
    // the bus names do not alter the choice.
    static const std::unique_ptr<IdleSource> source = [] {
        const DesktopSession::Facts facts = DesktopSession::current();
        // The bus is asked only where its names decide.
        const QStringList names = DesktopSession::kind(facts) == DesktopSession::Kind::wayland
            ? ownedNames(QDBusConnection::sessionBus())
            : QStringList();
        return create(choose(facts, names));
    }();
    return *source;
}

} // namespace IdleSources
