#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <optional>
#include <span>

// Whole-file writes that survive a crash: a temporary file beside the target,
// every byte written and checked, fsync, rename, fsync of the folder.
namespace durable {

// The system calls used, replaceable in tests to inject failures.
struct FileCalls {
    int (*open)(const char *path, int flags, mode_t mode);
    ssize_t (*writev)(int fd, const struct iovec *parts, int count);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char *from, const char *to);
    int (*unlink)(const char *path);
};

FileCalls &calls();
const FileCalls &systemCalls();

// Replaces path with bytes atomically. Returns the error's description on failure,
// in which case the old file is untouched and no temporary file remains.
std::optional<QString> replaceFile(const QString &path, const QByteArray &bytes);

// The same for the file made of parts, written one after the other.
std::optional<QString> replaceFile(const QString &path, std::span<const QByteArrayView> parts);

// Writes bytes to a new file at path, failing when path exists.
std::optional<QString> createFile(const QString &path, const QByteArray &bytes);

// Creates a folder with any missing parents.
std::optional<QString> makeFolder(const QString &path);

// The description of a POSIX error number.
QString errorText(int error);

} // namespace durable
