/*
 * Writes whole files to disk and reports failures as text, carrying them internally as errno
 * numbers. Replacing fills a uniquely named file beside the target and renames it over the target,
 * while creating writes at the target path directly. Both share one sequence that must keep its
 * order: write, fsync, close, then sync the folder, with the rename just before that last step.
 * The file operations go through one shared, changeable table of system calls; making folders
 * calls the system directly.
 */
#include "durable_file.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>

#include <cerrno>
#include <limits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {
namespace {

// open is variadic, so its address does not fit the three-argument pointer in FileCalls.
int systemOpen(const char *path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

// The order must follow the fields of FileCalls: fsync and close share a signature, so swapping
// them would still compile.
const FileCalls system{systemOpen, ::writev, ::fsync, ::close, ::rename, ::unlink, ::statvfs};

// Writes every byte of the parts, retrying on interruption and short writes.
bool writeAll(int fd, std::span<const QByteArrayView> parts, int *error)
{
    // writev refuses more than IOV_MAX vectors (1024 on Linux), so parts go out in groups of at
    // most 256.
    constexpr size_t batch = 256;
    iovec vectors[batch];
    size_t next = 0;         // the first part not yet in vectors
    size_t count = 0;        // vectors in use
    size_t first = 0;        // the first vector not yet written
    for (;;) {
        if (first == count) {
            first = count = 0;
            for (; next < parts.size() && count < batch; ++next) {
                // A group of empty parts would make writev return 0, which counts as an error
                // below. With nothing to write, the function succeeds without a call.
                if (parts[next].isEmpty())
                    continue;
                vectors[count++] = {const_cast<char *>(parts[next].data()), static_cast<size_t>(parts[next].size())};
            }
            if (count == 0)
                return true;
        }
        const ssize_t n = calls().writev(fd, vectors + first, static_cast<int>(count - first));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        if (n == 0) {
            *error = EIO;
            return false;
        }
        size_t written = static_cast<size_t>(n);
        // With vectors of 5, 3 and 4 bytes and 6 written, the first is passed over and the second
        // continues at its second byte with 2 left. Once all are passed, first equals count and
        // the next turn refills.
        while (first < count && written >= vectors[first].iov_len)
            written -= vectors[first++].iov_len;
        if (written > 0) {
            vectors[first].iov_base = static_cast<char *>(vectors[first].iov_base) + written;
            vectors[first].iov_len -= written;
        }
    }
}

// Writes the parts into a file just created at path and forces them to disk; closes fd.
std::optional<int> fill(int fd, std::span<const QByteArrayView> parts)
{
    int error = 0;
    if (!writeAll(fd, parts, &error)) {
        calls().close(fd);
        return error;
    }
    if (calls().fsync(fd) != 0) {
        // Saved before close, which may overwrite errno.
        error = errno;
        calls().close(fd);
        return error;
    }
    // Some file systems report a delayed write error only here, so a failed close fails the whole
    // write.
    if (calls().close(fd) != 0)
        return errno;
    return std::nullopt;
}

// A random version-4 UUID for a temporary name. It only has to be unlikely to meet another, and
// O_EXCL refuses one that does, so the seeded generator serves: the system's source can cost a
// trap into the hypervisor on each call.
QString temporaryID()
{
    quint32 v[4];
    QRandomGenerator::global()->fillRange(v);
    // The masks set the version digit to 4 and the variant bits to binary 10: a low half of 0xabcd
    // in v[1] becomes 0x4bcd.
    const QUuid id(v[0], static_cast<ushort>(v[1] >> 16), static_cast<ushort>((v[1] & 0x0fff) | 0x4000),
                   static_cast<uchar>(((v[2] >> 24) & 0x3f) | 0x80), static_cast<uchar>(v[2] >> 16),
                   static_cast<uchar>(v[2] >> 8), static_cast<uchar>(v[2]), static_cast<uchar>(v[3] >> 24),
                   static_cast<uchar>(v[3] >> 16), static_cast<uchar>(v[3] >> 8), static_cast<uchar>(v[3]));
    return id.toString(QUuid::WithoutBraces);
}

// fsync on a file does not cover its name in the folder; without this step a power loss could undo
// the rename or creation.
void syncFolder(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = calls().open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return;
    // The new file is in place; a folder that cannot be synced only weakens durability.
    calls().fsync(fd);
    calls().close(fd);
}

} // namespace

// Callers can swap single entries through this reference and restore them from systemCalls().
// Nothing locks the table, so change it only while no other thread uses it.
FileCalls &calls()
{
    static FileCalls current = system;
    return current;
}

const FileCalls &systemCalls()
{
    return system;
}

std::optional<QString> makeFolder(const QString &path)
{
    // Each missing folder is made for the user alone; existing ones are left as they are.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    qsizetype at = 0;
    while (at >= 0) {
        // "/a/b/c" yields "/a", "/a/b" and then the whole path, where at becomes -1 and ends the
        // loop. Searching from at + 1 passes over the root slash.
        at = absolute.indexOf(QLatin1Char('/'), at + 1);
        const QString part = at < 0 ? absolute : absolute.left(at);
        if (part.isEmpty())
            continue;
        const QByteArray name = QFile::encodeName(part);
        if (::mkdir(name.constData(), 0700) == 0 || errno == EEXIST)
            continue;
        return errorText(errno);
    }
    struct stat info {};
    // mkdir also reports EEXIST for a plain file, so this stat, which follows symbolic links,
    // confirms that a folder is there.
    if (::stat(QFile::encodeName(absolute).constData(), &info) != 0)
        return errorText(errno);
    if (!S_ISDIR(info.st_mode))
        return errorText(ENOTDIR);
    return std::nullopt;
}

bool outOfSpace(int errorNumber)
{
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

std::optional<qint64> freeBytes(const QString &path)
{
    struct statvfs info {};
    if (calls().statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    constexpr auto most = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    const unsigned long long unit = info.f_frsize;
    const unsigned long long blocks = info.f_bavail;
    // Dividing first keeps the product from overflowing; larger results are capped. A unit of 0
    // skips the division and gives 0.
    if (unit != 0 && blocks > most / unit)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(blocks * unit);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::optional<QString> replaceFile(const QString &path, const QByteArray &bytes)
{
    const QByteArrayView whole(bytes);
    return replaceFile(path, std::span<const QByteArrayView>(&whole, 1));
}

std::optional<QString> replaceFile(const QString &path, std::span<const QByteArrayView> parts, int *errorNumber)
{
    int unused = 0;
    int &number = errorNumber ? *errorNumber : unused;
    number = 0;
    const QFileInfo info(path);
    // The temporary file shares the target's folder because rename cannot cross file systems.
    const QString temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName()
        + QStringLiteral(".") + temporaryID() + QStringLiteral(".tmp");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // The target ends up with this file's mode, whatever the old one had.
    const int fd = calls().open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        number = errno;
        return errorText(number);
    }
    if (const auto error = fill(fd, parts)) {
        calls().unlink(temporaryName.constData());
        number = *error;
        return errorText(*error);
    }
    if (calls().rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        // Taken before unlink, which can change errno.
        number = errno;
        calls().unlink(temporaryName.constData());
        return errorText(number);
    }
    syncFolder(path);
    return std::nullopt;
}

std::optional<QString> createFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL means the unlink below can only follow a creation by this call. Unlike with
    // replaceFile, the path is visible before its content is complete.
    const int fd = calls().open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errorText(errno);
    const QByteArrayView whole(bytes);
    if (const auto error = fill(fd, std::span<const QByteArrayView>(&whole, 1))) {
        calls().unlink(name.constData());
        return errorText(*error);
    }
    syncFolder(path);
    return std::nullopt;
}

} // namespace durable
