/*
 * Starts the first desktop settings program that can be found and launched. commands() orders the
 * candidates by the desktop value, and open() walks that list with the finder and starter it is
 * given; the overload without arguments supplies the real ones.
 */
#include "notification_settings.h"

#include <QProcess>
#include <QStandardPaths>

QList<NotificationSettings::Command> NotificationSettings::commands(const QString &desktop)
{
    const Command gnome{QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}};
    const Command kde{QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}};
    const QStringList names = desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The first name that matches decides: "ubuntu:GNOME" skips "ubuntu" and puts GNOME first. The
    // other command stays in the list as a fallback.
    for (const QString &name : names) {
        if (name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0)
            return {kde, gnome};
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return {gnome, kde};
    }
    // An empty or unknown desktop value gets the GNOME order.
    return {gnome, kde};
}

bool NotificationSettings::open(const QString &desktop, const Finder &find, const Starter &start)
{
    for (const Command &command : commands(desktop)) {
        const QString path = find(command.program);
        if (path.isEmpty())
            continue;
        // A program that is found but fails to start does not end the search; the next candidate
        // is tried.
        if (start(path, command.arguments))
            return true;
    }
    return false;
}

bool NotificationSettings::open()
{
    return open(
        qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
        [](const QString &program) { return QStandardPaths::findExecutable(program); },
        [](const QString &path, const QStringList &arguments) { return QProcess::startDetached(path, arguments); });
}
