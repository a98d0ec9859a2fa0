#include "system_sounds.h"

#include <QList>

namespace {

struct Sound {
    const char *name;
    const char *eventId;
};

// Every event id here is a sound of the freedesktop theme itself, so it plays
// under any theme that inherits from it.
const Sound sounds[] = {
    {"Basso", "dialog-error"},
    {"Blow", "service-logout"},
    {"Bottle", "message"},
    {"Frog", "message-new-instant"},
    {"Funk", "dialog-warning"},
    {"Glass", "complete"},
    {"Hero", "service-login"},
    {"Morse", "window-attention"},
    {"Ping", "bell"},
    {"Pop", "device-added"},
    {"Purr", "power-plug"},
    {"Sosumi", "dialog-information"},
    {"Submarine", "network-connectivity-established"},
    {"Tink", "audio-volume-change"},
};

} // namespace

const QStringList &SystemSounds::names()
{
    static const QStringList list = [] {
        QStringList result;
        for (const Sound &s : sounds)
            result.append(QLatin1String(s.name));
        return result;
    }();
    return list;
}

std::optional<QString> SystemSounds::eventId(const QString &name)
{
    for (const Sound &s : sounds) {
        if (name == QLatin1String(s.name))
            return QLatin1String(s.eventId);
    }
    return std::nullopt;
}
