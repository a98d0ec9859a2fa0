#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Opens the desktop's notification settings: GNOME's or KDE's settings
// application, the one of the running desktop first.
class NotificationSettings final {
public:
    NotificationSettings() = delete;

    struct Command {
        QString program;
        QStringList arguments;

        bool operator==(const Command &other) const = default;
    };

    // The full path of an installed program, or empty.
    using Finder = std::function<QString(const QString &program)>;
    // Starts a program detached; false when it could not start.
    using Starter = std::function<bool(const QString &path, const QStringList &arguments)>;

    // The commands to try, in order, for XDG_CURRENT_DESKTOP's value.
    static QList<Command> commands(const QString &desktop);

    // Starts the first installed command; false when none is installed or starts.
    static bool open(const QString &desktop, const Finder &find, const Starter &start);
    // The same for this session, through QStandardPaths and QProcess.
    static bool open();
};
