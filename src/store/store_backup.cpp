/*
 * Keeps JSON copies of the library in a Backups folder and brings one back on request. A scheduled
 * backup runs under the store's lock and is skipped when the revision on disk is no longer the one
 * this store knows. It overwrites the rolling file while that is young, or else writes a new file
 * and prunes old ones. Pruning, freeing space for the library and listing backups all work from
 * one folder listing, newest first.
 */
#include "store.h"

#include "continuous_timer.h"
#include "durable_file.h"
#include "library_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr Seconds rollingWindow = 900;
constexpr qsizetype keptBackups = 20;
// Marks the files that may be deleted here; other .json files in the folder can be listed as
// backups but are not removed.
const QString backupPrefix = QStringLiteral("kelvor-backup-");

// The modification time of a regular file, or absent.
std::optional<Instant> regularFileDate(const QString &path)
{
    struct stat info {};
    // lstat does not follow a symbolic link, so a link is turned down even when it points to a
    // regular file.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9 - unixEpochOffset;
}

qint64 sizeOf(const std::vector<QByteArrayView> &data)
{
    qint64 size = 0;
    for (const QByteArrayView part : data)
        size += part.size();
    return size;
}

} // namespace

QString Store::backupFolder() const
{
    return folder() + QStringLiteral("/Backups");
}

void Store::scheduleBackup()
{
    if (m_backupPending)
        return;
    m_backupPending = true;
    m_pendingBackup->start();
}

void Store::flushBackup()
{
    if (!m_backupPending)
        return;
    m_pendingBackup->stop();
    m_backupPending = false;
    if (m_committed.projects.isEmpty() || !hasCurrentData())
        return;
    const Error error = withLock([&]() -> Error {
        std::optional<Revision> fresh;
        if (const Error e = readRevision(m_url, fresh))
            return e;
        if (fresh != m_revision)
            return std::nullopt;
        return snapshot(currentParts(), true, true);
    });
    if (error)
        setErrorMessage(QStringLiteral("Your projects were saved but the backup failed. ") + *error);
}

std::vector<QByteArrayView> Store::currentParts() const
{
    // The views own nothing and hold only as long as m_encoded or m_loadedData is left alone.
    if (m_encoded)
        return m_encoded->parts();
    if (m_loadedData)
        return {QByteArrayView(*m_loadedData)};
    return {};
}

Store::Error Store::snapshot(const std::vector<QByteArrayView> &data, bool rolling, bool mayGiveWay)
{
    if (const Error e = durable::makeFolder(backupFolder()))
        return e;
    // A backup that may give way to the edits is not written where it would leave less than twice
    // the library's size free, nor where the file system turns out to be full.
    const qint64 size = sizeOf(data);
    // With a size of 10, 29 free would leave 19 and skips the backup, while 30 leaves 20 and goes
    // ahead. Unknown free space does not stop it.
    if (const auto free = durable::freeBytes(backupFolder()); mayGiveWay && free && *free - size < 2 * size)
        return std::nullopt;
    bool full = false;
    const auto write = [&](const QString &file) -> Error {
        int number = 0;
        const Error e = durable::replaceFile(file, data, &number);
        full = durable::outOfSpace(number);
        return full && mayGiveWay ? std::nullopt : e;
    };
    const Instant t = m_now();
    // Age counts from the first write, not the latest: at 899 seconds the file is overwritten, at
    // 900 a new one begins. A negative age, after the clock was set back, also begins a new one.
    if (rolling && m_rollingSnapshot) {
        const Seconds age = t - m_rollingSnapshot->started;
        if (age >= 0 && age < rollingWindow)
            return write(m_rollingSnapshot->file);
    }
    const QString file = backupFolder() + QLatin1Char('/') + backupPrefix
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
    // A full disk can come back as success, so full is tested too: without a new file, nothing may
    // be recorded as rolling and no old backup pruned.
    if (const Error e = write(file); e || full)
        return e;
    // A snapshot that is not rolling also ends the current rolling file, so the next rolling one
    // starts afresh.
    if (rolling)
        m_rollingSnapshot = RollingSnapshot{file, t};
    else
        m_rollingSnapshot.reset();
    qsizetype kept = 0;
    for (const auto &[path, date] : backupFiles()) {
        Q_UNUSED(date);
        if (!QFileInfo(path).fileName().startsWith(backupPrefix))
            continue;
        if (++kept > keptBackups)
            QFile::remove(path);
    }
    return std::nullopt;
}

Store::Error Store::replaceLibrary(const std::vector<QByteArrayView> &data)
{
    int number = 0;
    const Error e = durable::replaceFile(m_url, data, &number);
    // The second try is made only if space ran out and at least one backup was removed.
    if (!durable::outOfSpace(number) || !giveWay(sizeOf(data)))
        return e;
    return durable::replaceFile(m_url, data);
}

bool Store::giveWay(qint64 size)
{
    QStringList rolling;
    for (const auto &[path, date] : backupFiles()) {
        Q_UNUSED(date);
        if (QFileInfo(path).fileName().startsWith(backupPrefix))
            rolling.append(path);
    }
    bool removed = false;
    // Newest first: the first stays.
    while (rolling.size() > 1) {
        // Space is measured only after a first removal, because the failed write has already shown
        // that there is too little. If it cannot be measured, removal goes on until one backup is
        // left.
        if (const auto free = durable::freeBytes(folder()); removed && free && *free >= 2 * size)
            break;
        removed = QFile::remove(rolling.takeLast()) || removed;
    }
    return removed;
}

QList<std::pair<QString, Instant>> Store::backupFiles() const
{
    QList<std::pair<QString, Instant>> files;
    const QDir dir(backupFolder());
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        // ".json" alone is a hidden file without an extension.
        if (!name.endsWith(QLatin1String(".json")) || name.size() == 5)
            continue;
        const QString path = dir.filePath(name);
        if (const auto date = regularFileDate(path))
            files.append({path, *date});
    }
    std::stable_sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return files;
}

QList<Store::Backup> Store::backups() const
{
    QList<Backup> result;
    for (const auto &[path, date] : backupFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto library = libraryjson::read(file.readAll());
        if (!library)
            continue;
        result.append(Backup{path, date, library->projects.size()});
    }
    return result;
}

std::optional<Store::Library> Store::loadBackup(const Backup &backup, QString *error) const
{
    QFile file(backup.id);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    auto library = libraryjson::read(file.readAll(), error);
    if (!library)
        return std::nullopt;
    if (library->session) {
        Session &s = *library->session;
        Seconds counted = s.accumulated.value_or(0);
        // A timer running at backup time is credited up to the file's date: 600 accumulated,
        // started at 1000 and dated 1300 gives 900. With startedAt cleared below, the time between
        // backup and restore is not counted.
        if (s.startedAt)
            counted += std::max(0.0, backup.date - *s.startedAt);
        s.accumulated = counted;
        s.startedAt.reset();
        s.resumesAt.reset();
        s.awayFrom.reset();
        s.awayTo.reset();
        s.awayEarlier.reset();
    }
    return library;
}

bool Store::restoreBackup(const Backup &backup)
{
    const Batch batch(this, Edit::Kind::restore);
    auto fail = [this](const QString &description) {
        setErrorMessage(QStringLiteral("Could not restore the backup. ") + description);
        return false;
    };
    // A rolling file keeps its path when it is overwritten, so the date must match too, or other
    // contents than the chosen ones would be restored.
    const QList<Backup> listed = backups();
    const bool available = std::any_of(listed.begin(), listed.end(), [&](const Backup &b) {
        return b.id == backup.id && b.date == backup.date;
    });
    if (!available)
        return fail(QStringLiteral("This backup is no longer available."));
    QString error;
    const auto library = loadBackup(backup, &error);
    if (!library)
        return fail(error);
    if (!commit(*library, true))
        return false;
    m_pendingEdit->wide = true;
    // Undo entries hold whole contents from before the restore, and stepping to one would replace
    // the restored projects.
    clearHistory();
    return true;
}
