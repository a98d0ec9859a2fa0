#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <fcntl.h>
#include <sys/statvfs.h>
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
    int (*statvfs)(const char *path, struct statvfs *info);
};

FileCalls &calls();
const FileCalls &systemCalls();

// Replaces path with bytes atomically. Returns the error's description on failure,
// in which case the old file is untouched and no temporary file remains.
std::optional<QString> replaceFile(const QString &path, const QByteArray &bytes);

// The same for the file made of parts, written one after the other; errorNumber, when given,
// receives the failure's error number.
std::optional<QString> replaceFile(const QString &path, std::span<const QByteArrayView> parts,
                                   int *errorNumber = nullptr);

// Whether an error number says the file system has no room left (for this user).
bool outOfSpace(int errorNumber);

// The bytes an unprivileged writer can still use on the file system of path, or absent.
std::optional<qint64> freeBytes(const QString &path);

// Writes bytes to a new file at path, failing when path exists.
std::optional<QString> createFile(const QString &path, const QByteArray &bytes);

// Creates a folder with any missing parents.
std::optional<QString> makeFolder(const QString &path);

// The description of a POSIX error number.
QString errorText(int error);

} // namespace durable
