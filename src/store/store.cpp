/*
 * Loads the library file at start and replaces it on each commit, keeping the library in memory in
 * step with the one on disk. Reads and writes run under an exclusive lock on a file beside the
 * library. The revision (inode and modification time) remembered from the last read or write tells
 * whether something else has changed the file since, and then the save is refused. The committed
 * library changes only after the file was replaced. A failed load leaves a message in
 * m_readFailure, and commit() refuses while it is set.
 */
#include "store.h"

#include "continuous_timer.h"
#include "date_text.h"
#include "defaults.h"
#include "durable_file.h"
#include "library_json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaMethod>
#include <QRegularExpression>

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const QUuid Store::todayID = QUuid::fromString(QStringLiteral("700DA100-0000-4000-8000-000000000001"));

namespace {

const QString lockBusy = QStringLiteral("Another copy of Vantlo is saving. Please try again.");

QString posixError(int error)
{
    return durable::errorText(error == 0 ? EIO : error);
}

// The bytes may be kept as m_loadedData, so spare capacity is given back.
Store::Error readAll(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    bytes = file.readAll();
    bytes.squeeze();
    // QFile::readAll() returns what it got and reports no failure itself, so a read that broke off
    // shows only here.
    if (file.error() != QFile::NoError)
        return file.errorString();
    return std::nullopt;
}

} // namespace

Instant Store::systemClock()
{
    // Milliseconds since 1970 become seconds since 2001: 978307201500 gives 978307201.5, less the
    // offset 1.5.
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - unixEpochOffset;
}

Store::Store(QString url, Clock now, Defaults *defaults, QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_now(std::move(now))
    , m_defaults(defaults ? defaults : &Defaults::shared())
    , m_pendingBackup(new ContinuousTimer(this))
{
    m_pendingBackup->setObjectName(QStringLiteral("backup"));
    m_pendingBackup->setInterval(3000);
    connect(m_pendingBackup, &ContinuousTimer::timeout, this, &Store::flushBackup);
    // The timer must be set up by now, since load() may schedule a backup. Purging comes after,
    // when the library is in memory.
    load();
    purgeExpired();
}

// Defined here because destroying m_encoded needs the complete Encoded type, which the header only
// declares.
Store::~Store() = default;

void Store::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    signal(Signal::error);
}

QString Store::folder() const
{
    return QFileInfo(m_url).absolutePath();
}

// Runs body only while holding the lock, and returns the lock's error or body's. A busy lock fails
// at once instead of waiting. Each call opens the file anew, and flock treats that as a separate
// holder, so body must not call withLock() again: it would find the lock busy.
Store::Error Store::withLock(const std::function<Error()> &body) const
{
    if (const Error error = durable::makeFolder(folder()))
        return error;
    const QByteArray path = QFile::encodeName(folder() + QStringLiteral("/.kelvor.lock"));
    // Never through a link: one planted there would make the store create its target.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return posixError(errno);
    Error result;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        result = lockBusy;
    else
        result = body();
    ::close(fd);
    return result;
}

void Store::removeLeftovers() const
{
    // The temporaries of durable::replaceFile: ".<name>.<uuid>.tmp". Writes happen only under the
    // lock, so any found while it is held were left by a run that was killed.
    const QString uuid = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    // Takes name as a regular expression: the library's file name must come escaped, while the
    // backups' name is passed as a pattern.
    const auto remove = [&uuid](const QString &folder, const QString &name) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(
            QStringLiteral("\\.") + name + QStringLiteral("\\.") + uuid + QStringLiteral("\\.tmp")));
        const QDir dir(folder);
        // The names start with a dot, so they are listed only with QDir::Hidden.
        for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!pattern.match(entry).hasMatch())
                continue;
            const QByteArray path = QFile::encodeName(dir.filePath(entry));
            // lstat does not follow links, so a link or folder with a matching name stays.
            struct stat info {};
            if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode))
                ::unlink(path.constData());
        }
    };
    remove(folder(), QRegularExpression::escape(QFileInfo(m_url).fileName()));
    remove(backupFolder(), QStringLiteral("kelvor-backup-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json"));
}

// A missing file is a success with an absent revision, which compares unequal to that of any
// existing file. On other errors revision keeps its former value.
Store::Error Store::readRevision(const QString &path, std::optional<Revision> &revision)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT) {
            revision.reset();
            return std::nullopt;
        }
        return posixError(errno);
    }
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("Expected a regular file at ") + QFileInfo(path).absoluteFilePath() + QStringLiteral(".");
    revision = Revision{static_cast<quint64>(info.st_ino), static_cast<qint64>(info.st_mtim.tv_sec),
                        static_cast<qint64>(info.st_mtim.tv_nsec)};
    return std::nullopt;
}

// The outcomes are: the file is read; a missing or unreadable file is replaced from a backup; a
// missing file without such a backup starts an empty library; anything else is an error that
// disables saving.
void Store::load()
{
    const QString path = QFileInfo(m_url).absoluteFilePath();
    const Error error = withLock([&]() -> Error {
        if (const Error e = readRevision(m_url, m_revision))
            return e;
        removeLeftovers();
        // Backups without projects are passed over, so an empty one is never taken for recovery.
        auto firstWithProjects = [this]() -> std::optional<Backup> {
            for (const Backup &backup : backups()) {
                if (backup.projectCount > 0)
                    return backup;
            }
            return std::nullopt;
        };
        if (!m_revision) {
            if (const auto backup = firstWithProjects())
                return recover(*backup, QStringLiteral("The library file was missing."));
            return std::nullopt;
        }
        QByteArray bytes;
        if (const Error e = readAll(m_url, bytes))
            return e;
        QString readError;
        if (auto library = libraryjson::read(bytes, &readError)) {
            m_committed = std::move(*library);
            m_loadedData = bytes;
            m_encoded.reset();
            // A library that has projects but no backup file yet gets one without waiting for an
            // edit.
            if (!m_committed.projects.isEmpty() && backupFiles().isEmpty())
                scheduleBackup();
            return std::nullopt;
        }
        const auto backup = firstWithProjects();
        if (!backup)
            return readError;
        const QString copy = folder() + QStringLiteral("/unreadable-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
        // The copy must exist before recover() replaces the original; if it cannot be made, the
        // original stays as it is.
        if (const Error e = durable::createFile(copy, bytes))
            return e;
        return recover(*backup, QStringLiteral("The unreadable original was preserved at ") + copy + QStringLiteral("."));
    });
    if (error) {
        const QString message = QStringLiteral("Cannot load ") + path
            + QStringLiteral(". Saving is disabled to protect your data. ") + *error;
        m_readFailure = message;
        m_committed = Library{};
        m_loadedData.reset();
        m_encoded.reset();
        m_errorMessage = message;
    }
}

// Needs the lock held and m_revision freshly read, as write() compares against it. The count in
// the message comes from m_committed, which by then is the backup's library.
Store::Error Store::recover(const Backup &backup, const QString &reason)
{
    QString readError;
    const auto library = loadBackup(backup, &readError);
    if (!library)
        return readError;
    if (const Error e = write(*library))
        return e;
    m_errorMessage = reason + QStringLiteral(" Recovered ") + QString::number(m_committed.projects.size())
        + QStringLiteral(" projects from the backup dated ") + DateText::shortDateTime(backup.date)
        + QStringLiteral(".");
    return std::nullopt;
}

// The caller holds the lock. Encoding comes first, so a library that cannot be encoded leaves the
// file untouched.
Store::Error Store::write(const Library &library)
{
    QString encodeError;
    auto encoded = libraryjson::encode(library, m_encoded.get(), &encodeError);
    if (!encoded)
        return encodeError;
    std::optional<Revision> fresh;
    if (const Error e = readRevision(m_url, fresh))
        return e;
    if (fresh != m_revision)
        return QStringLiteral("The library changed in another window or app. Reopen Vantlo to load it before editing.");
    if (const Error e = replaceLibrary(encoded->parts()))
        return e;
    // Replacing the file changed its revision; without reading it again the next save would take
    // this one for a foreign change.
    std::optional<Revision> written;
    if (const Error e = readRevision(m_url, written))
        return e;
    m_revision = written;
    m_loadedData.reset();
    // Kept for the next encode, which reuses the text of unchanged projects, and as the known
    // bytes of the file in place of m_loadedData.
    m_encoded = std::make_unique<libraryjson::Encoded>(std::move(*encoded));
    m_committed = library;
    return std::nullopt;
}

bool Store::commit(const Library &library, bool restoring)
{
    const Batch batch(this, Edit::Kind::edit);
    if (m_readFailure) {
        setErrorMessage(m_readFailure);
        return false;
    }
    // write() replaces m_committed, and collect() needs the state before it. The copy shares its
    // lists, so it is cheap.
    const Library before = m_committed;
    const Error error = withLock([&]() -> Error {
        std::optional<Revision> fresh;
        if (const Error e = readRevision(m_url, fresh))
            return e;
        // Checked before the snapshot too, so that no backup is made of text the file no longer
        // holds.
        if (fresh != m_revision)
            return QStringLiteral("The library changed on disk. Reopen Vantlo to load it before editing.");
        // Going from 5 projects to 4 backs up the current text first; an edit that keeps 5 does
        // not. A restore does so whatever the counts, and if the snapshot fails the save is given
        // up.
        if (hasCurrentData() && (library.projects.size() < m_committed.projects.size() || restoring)) {
            if (const Error e = snapshot(currentParts(), false, !restoring))
                return e;
        }
        return write(library);
    });
    if (error) {
        setErrorMessage(QStringLiteral("Could not save changes. ") + *error);
        return false;
    }
    // Commits within one batch add to the same pending Edit.
    if (!m_pendingEdit) {
        Edit edit;
        edit.kind = m_batchKind;
        m_pendingEdit = std::move(edit);
    }
    // The ids are worked out only for someone to hear them.
    static const QMetaMethod editedSignal = QMetaMethod::fromSignal(&Store::edited);
    if (isSignalConnected(editedSignal))
        m_pendingEdit->collect(before, m_committed);
    signal(Signal::committed);
    if (!m_committed.projects.isEmpty()) {
        scheduleBackup();
        // Without a rolling snapshot yet, the backup is asked for now rather than after the delay.
        if (!m_rollingSnapshot)
            flushBackup();
    }
    return true;
}
