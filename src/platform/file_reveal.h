#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <functional>

// Shows a file selected in the file manager: org.freedesktop.FileManager1's
// ShowItems with the file's URL, else the folder through QDesktopServices.
// The path travels as one URL argument, never through a shell.
class FileReveal final {
public:
    FileReveal() = delete;

    static constexpr int timeout = 3000; // ms; the call may start the file manager

    using OpenUrl = std::function<bool(const QUrl &url)>;

    // Returns at once; the fallback runs when the call fails.
    static void reveal(const QString &path, QDBusConnection bus = QDBusConnection::sessionBus(),
                       OpenUrl openUrl = {});
};
