#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The named system sounds that the preferences store and the settings offer,
// each standing for an event sound of the freedesktop sound theme.
class SystemSounds final {
public:
    SystemSounds() = delete;

    // The 14 names, in the order the settings list them.
    static const QStringList &names();
    // The theme's event id for a name; none for a name not in the list.
    static std::optional<QString> eventId(const QString &name);
};
