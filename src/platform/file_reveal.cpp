/*
 * Asks the file manager to select a file and falls back to opening the folder that holds it.
 */
#include "file_reveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

void FileReveal::reveal(const QString &path, QDBusConnection bus, OpenUrl openUrl)
{
    if (!openUrl)
        openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // For "/home/u/a.txt" this is the URL of "/home/u", made up front so the fallback can use it
    // later.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (!bus.isConnected()) {
        openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // The watcher has no parent because this static function has no object to own it; it deletes
    // itself when the call finishes.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeout));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openUrl, folder](QDBusPendingCallWatcher *w) {
                         w->deleteLater();
                         if (w->isError())
                             openUrl(folder);
                     });
}
