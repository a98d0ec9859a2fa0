/*
 * Checks which settings program NotificationSettings::open starts for a given desktop name,
 * without starting a real one. Each table row gives the desktop string, the programs that can be
 * found and those whose launch fails. Two lambdas stand in for lookup and launch: the first turns
 * a name into a path, the second records the command that started. The row then compares open's
 * result and that command.
 */
#include "notification_settings.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *desktop;
    QStringList installed;
    QStringList failing;
    bool opened;
    QString started; // "program argument"
};

TEST(NotificationSettings, StartsTheRunningDesktopsSettingsFirst)
{
    const QStringList both{QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings")};
    const QList<Case> cases = {
        {"GNOME", both, {}, true, QStringLiteral("/usr/bin/gnome-control-center notifications")},
        {"ubuntu:GNOME", both, {}, true, QStringLiteral("/usr/bin/gnome-control-center notifications")},
        {"KDE", both, {}, true, QStringLiteral("/usr/bin/systemsettings kcm_notifications")},
        {"XFCE", both, {}, true, QStringLiteral("/usr/bin/gnome-control-center notifications")},
        {"", both, {}, true, QStringLiteral("/usr/bin/gnome-control-center notifications")},
        {"KDE", {QStringLiteral("gnome-control-center")}, {}, true,
         QStringLiteral("/usr/bin/gnome-control-center notifications")},
        {"GNOME", {QStringLiteral("systemsettings")}, {}, true, QStringLiteral("/usr/bin/systemsettings kcm_notifications")},
        {"GNOME", both, {QStringLiteral("gnome-control-center")}, true,
         QStringLiteral("/usr/bin/systemsettings kcm_notifications")},
        {"GNOME", {}, {}, false, {}},
        {"KDE", both, both, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.installed.join(QLatin1Char(',')).toStdString());
        // Stays null when no launch succeeds, which matches the empty text in the rows that expect
        // false.
        QString started;
        const bool opened = NotificationSettings::open(
            QString::fromLatin1(c.desktop),
            [&](const QString &program) {
                // An empty path means the program is not installed.
                return c.installed.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
            },
            [&](const QString &path, const QStringList &arguments) {
                // The launcher receives the path the lookup returned, so /usr/bin/systemsettings
                // is cut to systemsettings before it is compared with the failing names.
                if (c.failing.contains(path.section(QLatin1Char('/'), -1)))
                    return false;
                started = path + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
                return true;
            });
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(started, c.started);
    }
}

} // namespace
