/*
 * Checks how the store loads, saves and recovers its library file, mostly by preparing the folder
 * on disk, opening a store on it and reading back the file, the backups and the error message.
 * Some later tests put their own functions into durable::calls() to fail a chosen system call, cut
 * writes short or record created files. These functions share global counters, so a test sets
 * active and zeroes calls before installing them, and restores the real calls before it checks
 * results. The last test kills a forked child while it saves and compares the file with what the
 * child announced.
 */
#include "store_fixture.h"

#include "date_text.h"

#include "durable_file.h"
#include "library_json.h"
#include "uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utime.h>
#include <vector>

namespace {

using Access = StoreTestAccess;

// Names the projects by prefix and index, so libraryOf(2) holds P0 and P1, each with one empty
// list. Zero gives a library without projects, which recovery does not accept as a backup.
Store::Library libraryOf(int projects, const QString &prefix = QStringLiteral("P"))
{
    Store::Library library;
    for (int i = 0; i < projects; ++i)
        library.projects.append(makeProject(prefix + QString::number(i), {makeList(QStringLiteral("To Do"))}));
    return library;
}

// Takes a library that can be written, since the result is dereferenced at once. An infinite
// number, for example, must not get here.
QByteArray encode(const Store::Library &library)
{
    return *libraryjson::write(library);
}

// Sets a file's modification time to `instant`.
void setDate(const QString &path, Instant instant)
{
    struct timespec times[2];
    // Adding the offset turns an instant into Unix time. The cast drops fractions of a second, and
    // the access time is set along with the modification time.
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(instant + unixEpochOffset);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    // A failed ASSERT leaves this helper only; the calling test carries on.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

QString dateText(Instant instant)
{
    return DateText::shortDateTime(instant);
}

QStringList entries(const QString &folder)
{
    // Hidden files are included so that a leftover temporary, whose name starts with a dot, shows
    // up when two listings are compared. Sorting by name makes the lists comparable.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class LibraryFileTest : public StoreTest {
protected:
    QString backupPath(const QString &name) const { return backupFolder() + QLatin1Char('/') + name; }
};

TEST_F(LibraryFileTest, NoFileAndNoBackupsStartsEmptyAndTheFirstSaveCreatesTheFile)
{
    Store &s = open();
    EXPECT_TRUE(s.committed().projects.isEmpty());
    EXPECT_FALSE(s.errorMessage());
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    // Opening creates the folder but not the file, which first appears with the commit below.
    EXPECT_FALSE(QFileInfo::exists(libraryPath()));

    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    EXPECT_EQ(fileLibrary().projects, s.committed().projects);
    // The mask covers Qt's permission bits for owner, user, group and others, so equality also
    // proves that group and others have no access. Qt reports the owner's rights a second time as
    // those of the user.
    EXPECT_EQ(QFileInfo(folder() + QStringLiteral("/.kelvor.lock")).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(LibraryFileTest, MissingFileIsRecoveredFromTheNewestBackupWithProjects)
{
    const Store::Library three = libraryOf(3);
    // The two newer backups, a and b, are valid but hold no projects. Recovery has to pass over
    // them and take c, although it is the oldest.
    writeFile(backupPath(QStringLiteral("kelvor-backup-a.json")), encode(libraryOf(0)));
    writeFile(backupPath(QStringLiteral("kelvor-backup-b.json")), encode(libraryOf(0)));
    writeFile(backupPath(QStringLiteral("kelvor-backup-c.json")), encode(three));
    setDate(backupPath(QStringLiteral("kelvor-backup-a.json")), now - 100);
    setDate(backupPath(QStringLiteral("kelvor-backup-b.json")), now - 200);
    setDate(backupPath(QStringLiteral("kelvor-backup-c.json")), now - 300);

    Store &s = open();
    EXPECT_EQ(s.committed().projects, three.projects);
    EXPECT_EQ(fileLibrary().projects, three.projects);
    // With value_or a missing message fails the comparison instead of dereferencing an empty
    // optional.
    EXPECT_EQ(s.errorMessage().value_or(QString()),
              QStringLiteral("The library file was missing. Recovered 3 projects from the backup dated ")
                  + dateText(now - 300) + QStringLiteral("."));
    // A successful recovery does not count as a read failure, so saving stays enabled, as the next
    // commit shows.
    EXPECT_FALSE(Access::readFailure(s));
    EXPECT_TRUE(Access::commit(s, libraryOf(3)));
}

TEST_F(LibraryFileTest, OneRecoveredProjectStillSaysProjects)
{
    writeFile(backupPath(QStringLiteral("kelvor-backup-a.json")), encode(libraryOf(1)));
    setDate(backupPath(QStringLiteral("kelvor-backup-a.json")), now);
    EXPECT_TRUE(open().errorMessage()->contains(QStringLiteral(" Recovered 1 projects from the backup dated ")));
}

TEST_F(LibraryFileTest, UnreadableFileIsPreservedByteForByteAndRecovered)
{
    // JSON that breaks off in the middle, so parsing fails while the bytes remain easy to compare.
    const QByteArray broken("{\"projects\": [ {\"id\": oops");
    writeFile(libraryPath(), broken);
    const Store::Library two = libraryOf(2);
    writeFile(backupPath(QStringLiteral("kelvor-backup-a.json")), encode(two));

    Store &s = open();
    EXPECT_EQ(s.committed().projects, two.projects);
    EXPECT_EQ(fileLibrary().projects, two.projects);
    const QStringList copies = QDir(folder()).entryList({QStringLiteral("unreadable-*.json")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = folder() + QLatin1Char('/') + copies.first();
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
    // The prefix "unreadable-" is 11 characters long and a UUID in text form is 36, so mid(11, 36)
    // cuts out the id. The next line checks that it is in upper case.
    EXPECT_TRUE(uuid::parse(copies.first().mid(11, 36)));
    EXPECT_EQ(copies.first().mid(11, 36), copies.first().mid(11, 36).toUpper());
    EXPECT_TRUE(s.errorMessage()->startsWith(QStringLiteral("The unreadable original was preserved at ") + copy
                                             + QStringLiteral(". Recovered 2 projects from the backup dated ")));
}

TEST_F(LibraryFileTest, UnreadableFileWithoutUsableBackupDisablesSaving)
{
    const QByteArray broken("[1, 2, 3]");
    writeFile(libraryPath(), broken);
    // Neither file in the backup folder can be used: this one holds no projects, and the other is
    // not JSON.
    writeFile(backupPath(QStringLiteral("kelvor-backup-a.json")), encode(libraryOf(0)));
    writeFile(backupPath(QStringLiteral("other.json")), "not json");

    Store &s = open();
    const QString prefix = QStringLiteral("Cannot load ") + libraryPath()
        + QStringLiteral(". Saving is disabled to protect your data. ");
    ASSERT_TRUE(s.errorMessage());
    EXPECT_TRUE(s.errorMessage()->startsWith(prefix)) << s.errorMessage()->toStdString();
    // The reason for the failure follows the prefix. Its wording is left open here; it just must
    // not be empty.
    EXPECT_GT(s.errorMessage()->size(), prefix.size());
    const QString message = *s.errorMessage();
    EXPECT_TRUE(s.committed().projects.isEmpty());

    for (int i = 0; i < 2; ++i) {
        // The message is cleared first, so finding it again proves that a refused change puts the
        // load error back. The second round shows that the refusal lasts.
        s.setErrorMessage(std::nullopt);
        s.addProject(QStringLiteral("Home"));
        EXPECT_FALSE(Access::commit(s, libraryOf(1)));
        EXPECT_EQ(s.errorMessage(), message);
    }
    EXPECT_EQ(fileBytes(), broken);
    // A copy of the original is made when a backup replaces it. Here nothing replaces the file, so
    // it stays where it is and no copy appears.
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("unreadable-*")}, QDir::Files).isEmpty());
    EXPECT_FALSE(Access::backupPending(s));
}

TEST_F(LibraryFileTest, NonRegularEntryAtThePathFailsTheLoad)
{
    const QString expected = QStringLiteral("Cannot load ") + libraryPath()
        + QStringLiteral(". Saving is disabled to protect your data. Expected a regular file at ") + libraryPath()
        + QStringLiteral(".");
    // A folder at the path is the first kind of entry that is not a regular file; a symbolic link
    // follows below.
    QDir().mkpath(libraryPath());
    EXPECT_EQ(open().errorMessage(), expected);
    close();

    QDir().rmdir(libraryPath());
    writeFile(folder() + QStringLiteral("/real.json"), encode(libraryOf(1)));
    // The link leads to a valid library, so the load can fail only because the path itself is a
    // link.
    ASSERT_TRUE(QFile::link(folder() + QStringLiteral("/real.json"), libraryPath()));
    EXPECT_EQ(open().errorMessage(), expected);
    EXPECT_FALSE(Access::commit(store(), libraryOf(2)));
    // The refused commit must not have replaced the link with a regular file.
    EXPECT_TRUE(QFileInfo(libraryPath()).isSymLink());
}

TEST_F(LibraryFileTest, ARelativeLibraryPathIsNamedAbsoluteInTheMessage)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QDir().mkpath(libraryPath());
    // The relative path resolves against the temporary folder made current above, which makes it
    // the same file as libraryPath().
    Store s(QStringLiteral("Kelvor/projects.json"), [this] { return now; }, defaults.get());
    // The current folder belongs to the whole process, so it is put back before an expectation can
    // fail. The message was already made in the constructor.
    QDir::setCurrent(before);
    EXPECT_TRUE(s.errorMessage()->endsWith(QStringLiteral("Expected a regular file at ") + libraryPath()
                                           + QStringLiteral(".")))
        << s.errorMessage()->toStdString();
}

TEST_F(LibraryFileTest, LeftoverTemporariesOfKilledSavesAreRemovedAtLoad)
{
    writeFile(libraryPath(), encode(libraryOf(1)));
    // A temporary is named with a dot, the target's file name, another dot, this id in lower case
    // and ".tmp". The id inside a backup's own name is in upper case.
    const QString id = QStringLiteral("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");
    const QString backupName = QStringLiteral("kelvor-backup-0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9.json");
    const QStringList leftovers = {folder() + QStringLiteral("/.projects.json.") + id + QStringLiteral(".tmp"),
                                   backupFolder() + QStringLiteral("/.") + backupName + QLatin1Char('.') + id
                                       + QStringLiteral(".tmp")};
    // Names of other shapes, and a folder of the right name, are not the store's.
    const QStringList others = {folder() + QStringLiteral("/.projects.json.tmp"),
                                folder() + QStringLiteral("/.other.json.") + id + QStringLiteral(".tmp"),
                                folder() + QStringLiteral("/.projects.json.") + id.toUpper() + QStringLiteral(".tmp"),
                                folder() + QStringLiteral("/projects.json.") + id + QStringLiteral(".tmp"),
                                backupFolder() + QStringLiteral("/.notes.json.") + id + QStringLiteral(".tmp"),
                                backupFolder() + QStringLiteral("/") + backupName};
    for (const QString &path : leftovers + others)
        writeFile(path, "partial");
    // Changes the last character of the id from 9 to a. The name still has the right shape, so
    // being a folder is the one thing that protects it from removal.
    const QString folderLeftover = folder() + QStringLiteral("/.projects.json.") + id.left(35) + QStringLiteral("a.tmp");
    QDir().mkpath(folderLeftover);

    open();
    for (const QString &path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString &path : others)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(folderLeftover).isDir());
    EXPECT_EQ(store().committed().projects.size(), 1);
}

TEST_F(LibraryFileTest, ALinkPlantedAsTheLockFileIsNotFollowed)
{
    QDir().mkpath(folder());
    // The target does not exist. Opening the lock file through the link with O_CREAT would create
    // it, which the last check of this test would notice.
    const QString target = dir.path() + QStringLiteral("/created-through-the-link");
    ASSERT_TRUE(QFile::link(target, folder() + QStringLiteral("/.kelvor.lock")));
    Store &s = open();
    ASSERT_TRUE(s.errorMessage());
    EXPECT_TRUE(s.errorMessage()->startsWith(QStringLiteral("Cannot load "))) << s.errorMessage()->toStdString();
    EXPECT_FALSE(Access::commit(s, libraryOf(1)));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(LibraryFileTest, FoldersTheStoreCreatesAreTheUsersAlone)
{
    // With the umask cleared, the modes seen below are those the store asked for, not ones the
    // environment narrowed. The umask belongs to the process, so it is restored right after the
    // save.
    const mode_t mask = ::umask(0);
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    ::umask(mask);
    for (const QString &path : {folder(), backupFolder()}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << path.toStdString();
    }
    // An existing folder keeps its mode; one in the way of a folder fails the save.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0750), 0);
    // A further save into the folder, now at 0750, must not set it back to 0700.
    ASSERT_TRUE(Access::commit(s, libraryOf(2)));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
}

TEST_F(LibraryFileTest, AFileThatCouldNeverBeSavedAgainIsRecoveredFromABackup)
{
    // Every number finite, the total written with every save not.
    const QByteArray unsaveable = R"({"projects":[{"id":"00000000-0000-4000-8000-000000000001","name":"P","lists":[],)"
                                  R"("earlierSeconds":1e308,"sessions":[{"id":"00000000-0000-4000-8000-000000000004",)"
                                  R"("start":0,"seconds":1e308}]}]})";
    // The two values of 1e308 add up to 2e308, past the largest double of about 1.8e308, so their
    // sum is infinite and JSON has no number for it.
    writeFile(libraryPath(), unsaveable);
    const Store::Library two = libraryOf(2);
    writeFile(backupPath(QStringLiteral("kelvor-backup-a.json")), encode(two));
    Store &s = open();
    EXPECT_EQ(s.committed().projects, two.projects);
    EXPECT_TRUE(s.errorMessage()->startsWith(QStringLiteral("The unreadable original was preserved at ")));
    EXPECT_TRUE(Access::commit(s, libraryOf(3)));
}

TEST_F(LibraryFileTest, LockHeldAtStartDisablesSavingForTheRun)
{
    writeFile(libraryPath(), encode(libraryOf(1)));
    // An flock lock belongs to the open file description. This separate open therefore conflicts
    // with the store's lock although both are in the same process.
    const int fd = ::open(QFile::encodeName(folder() + QStringLiteral("/.kelvor.lock")).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    Store &s = open();
    const QString message = QStringLiteral("Cannot load ") + libraryPath()
        + QStringLiteral(". Saving is disabled to protect your data. Another copy of Vantlo is saving. Please try again.");
    EXPECT_EQ(s.errorMessage(), message);
    ::close(fd);
    // Closing the descriptor has released the lock, yet saving stays off, because the failure
    // happened during the load.
    EXPECT_FALSE(Access::commit(s, libraryOf(2)));
    EXPECT_EQ(s.errorMessage(), message);
    EXPECT_EQ(fileLibrary().projects.size(), 1);
}

TEST_F(LibraryFileTest, LockBusyDuringASaveFailsAtOnce)
{
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    // No O_CREAT is needed here, since the commit above has already created the lock file.
    const int fd = ::open(QFile::encodeName(folder() + QStringLiteral("/.kelvor.lock")).constData(), O_RDWR);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(Access::commit(s, libraryOf(2)));
    EXPECT_EQ(s.errorMessage(), QStringLiteral("Could not save changes. Another copy of Vantlo is saving. Please try again."));
    ::close(fd);
    // Unlike a lock held during the load, one met during a save fails that save alone; the next
    // one goes through.
    EXPECT_TRUE(Access::commit(s, libraryOf(2)));
}

TEST_F(LibraryFileTest, ReplacedFileRefusesEveryLaterSaveAndSkipsBackups)
{
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    s.flushBackup();
    const QStringList backupsBefore = entries(backupFolder());

    const QByteArray foreign = encode(libraryOf(4, QStringLiteral("Other")));
    const QString other = folder() + QStringLiteral("/other.tmp");
    writeFile(other, foreign);
    // The two renames put a different file at the path without writing into the one the store
    // saved. The old file lives on under another name.
    ASSERT_TRUE(QFile::rename(libraryPath(), folder() + QStringLiteral("/old.json")));
    ASSERT_TRUE(QFile::rename(other, libraryPath()));

    const QString message = QStringLiteral("Could not save changes. The library changed on disk. Reopen Vantlo to load it before editing.");
    // Repeated tries show that a refused save does not make the store accept the foreign file as
    // its own.
    for (int i = 0; i < 3; ++i) {
        s.setErrorMessage(std::nullopt);
        EXPECT_FALSE(Access::commit(s, libraryOf(2 + i)));
        EXPECT_EQ(s.errorMessage(), message);
    }
    EXPECT_EQ(fileBytes(), foreign);
    // Asks for a backup although the file has been replaced. The flush must then write none and
    // also raise no error.
    Access::scheduleBackup(s);
    s.setErrorMessage(std::nullopt);
    s.flushBackup();
    EXPECT_FALSE(s.errorMessage());
    EXPECT_EQ(entries(backupFolder()), backupsBefore);
}

TEST_F(LibraryFileTest, RevisionChangesWithEverySave)
{
    Store &s = open();
    // Without a library file there is no revision; the first save provides one.
    EXPECT_FALSE(Access::revision(s));
    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    const auto first = Access::revision(s);
    ASSERT_TRUE(first);
    // This library again has a single project of the same name, and the revision must still differ
    // from the first.
    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    EXPECT_NE(Access::revision(s), first);
    EXPECT_EQ(Access::currentData(s), fileBytes());
}

TEST_F(LibraryFileTest, UnwritableLibraryFailsWithoutTouchingTheFile)
{
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    const QByteArray before = fileBytes();
    Store::Library bad = libraryOf(1);
    // JSON cannot express infinity, so the save fails while encoding and the file keeps its bytes.
    bad.projects[0].earlierSeconds = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(Access::commit(s, bad));
    EXPECT_TRUE(s.errorMessage()->startsWith(QStringLiteral("Could not save changes. ")));
    EXPECT_EQ(fileBytes(), before);
}

// Fault injection: each step of the durable write fails once.
struct Fault {
    const char *name;
    // The numbers count calls from 1, so 3 fails the third call of that kind. The counters are
    // raised before they are compared, so 0 matches no call and stands for no failure.
    int openFailsAt = 0;
    int writeFailsAt = 0;
    int fsyncFailsAt = 0;
    int closeFailsAt = 0;
    int renameFailsAt = 0;
};

// Counts by index: 0 for open, 1 for writev, 2 for fsync, 3 for close and 4 for rename. The
// replacement functions are plain functions, so their state is global and has to be reset between
// runs.
int calls[5];
Fault active;
QStringList created; // the files opened to be made new

int fakeOpen(const char *path, int flags, mode_t mode)
{
    // The two flags together open a file only if it does not exist yet, so files opened for other
    // reasons are not recorded. Recording comes before the failure check, so a creation made to
    // fail is listed too.
    if ((flags & O_CREAT) && (flags & O_EXCL))
        created.append(QFile::decodeName(path));
    if (++calls[0] == active.openFailsAt) {
        errno = EMFILE; // a full disk is tried again once backups gave way
        return -1;
    }
    return durable::systemCalls().open(path, flags, mode);
}
ssize_t fakeWritev(int fd, const struct iovec *parts, int count)
{
    ++calls[1];
    if (calls[1] == active.writeFailsAt) {
        errno = EIO;
        return -1;
    }
    // Short writes, also ending inside a part, exercise the retry loop.
    std::vector<iovec> first;
    // One call passes on at most 4096 bytes. Of two parts of 3000 bytes each, the first goes whole
    // and the second gives 1096 bytes, so the caller must continue inside the second part.
    size_t left = 4096;
    for (int i = 0; i < count && left > 0; ++i) {
        first.push_back({parts[i].iov_base, std::min(parts[i].iov_len, left)});
        left -= first.back().iov_len;
    }
    return durable::systemCalls().writev(fd, first.data(), int(first.size()));
}
int fakeFsync(int fd)
{
    if (++calls[2] == active.fsyncFailsAt) {
        errno = EIO;
        return -1;
    }
    return durable::systemCalls().fsync(fd);
}
int fakeClose(int fd)
{
    // The descriptor is really closed before a failure is reported, so the injected error does not
    // leak it.
    const int r = durable::systemCalls().close(fd);
    if (++calls[3] == active.closeFailsAt) {
        errno = EIO;
        return -1;
    }
    return r;
}
int fakeRename(const char *from, const char *to)
{
    // Fails before the real rename runs, so the target still has its old contents.
    if (++calls[4] == active.renameFailsAt) {
        errno = EXDEV;
        return -1;
    }
    return durable::systemCalls().rename(from, to);
}

TEST_F(LibraryFileTest, AFailureAtAnyStepOfTheWriteLeavesEverythingAsItWas)
{
    // The later write fails at the third call. The 40 notes of 400 characters set below come to
    // 16000 bytes, and with 4096 per call the file needs at least four writes, so the third is
    // reached.
    const Fault faults[] = {
        {"open", 1, 0, 0, 0, 0},  {"first write", 0, 1, 0, 0, 0}, {"later write", 0, 3, 0, 0, 0},
        {"fsync", 0, 0, 1, 0, 0}, {"close", 0, 0, 0, 1, 0},       {"rename", 0, 0, 0, 0, 1},
    };
    Store &s = open();
    Store::Library big = libraryOf(40);
    for (Project &p : big.projects)
        p.lists[0].note = QString(400, QLatin1Char('n'));
    ASSERT_TRUE(Access::apply(s, big, QStringLiteral("First")));
    // Writes the backup now, so that the first save is not still waiting for one when the faults
    // begin.
    s.flushBackup();

    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.name);
        const QByteArray before = fileBytes();
        const auto revision = Access::revision(s);
        const auto committed = s.committed().projects;
        // A failed edit must not leave an undo step behind, so the size of the history is compared
        // along with the file, its revision and the committed projects.
        const auto undoSize = Access::undoStack(s).size();
        // The listing includes hidden files, so a temporary that the failed save did not clean up
        // would be found.
        const QStringList folderBefore = entries(folder());

        active = fault;
        std::fill(std::begin(calls), std::end(calls), 0);
        durable::calls() = {fakeOpen, fakeWritev, fakeFsync, fakeClose, fakeRename, durable::systemCalls().unlink,
                            durable::systemCalls().statvfs};
        s.setErrorMessage(std::nullopt);
        Store::Library edited = s.committed();
        edited.projects[0].name = QStringLiteral("Changed");
        const bool saved = Access::apply(s, edited, QStringLiteral("Rename"));
        // Restored before the checks, so that neither they nor the next round run on calls set to
        // fail.
        durable::calls() = durable::systemCalls();

        EXPECT_FALSE(saved);
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(entries(folder()), folderBefore);
        EXPECT_EQ(Access::revision(s), revision);
        EXPECT_EQ(s.committed().projects, committed);
        EXPECT_EQ(Access::undoStack(s).size(), undoSize);
        ASSERT_TRUE(s.errorMessage());
        EXPECT_TRUE(s.errorMessage()->startsWith(QStringLiteral("Could not save changes. ")));
    }
    // With the real calls back, the same store can still save: the failures did not disable it.
    EXPECT_TRUE(Access::apply(s, s.committed(), QStringLiteral("Again")));
}

// A save's temporaries, of the library and of its backup, are named as the clean-up at load
// looks for them: were the run killed before the rename, none would stay behind.
TEST_F(LibraryFileTest, TheTemporariesOfASaveAreThoseTheNextLoadRemoves)
{
    Store &s = open();
    // The counts left out are zero, so nothing fails. The functions serve here to record the
    // created files and to shorten the writes.
    active = {"none"};
    std::fill(std::begin(calls), std::end(calls), 0);
    created.clear();
    durable::calls() = {fakeOpen, fakeWritev, fakeFsync, fakeClose, fakeRename, durable::systemCalls().unlink,
                            durable::systemCalls().statvfs};
    const bool saved = Access::apply(s, libraryOf(2), QStringLiteral("Edit"));
    s.flushBackup();
    durable::calls() = durable::systemCalls();
    ASSERT_TRUE(saved);
    // Makes sure the list holds a temporary of the library and, in the next line, one of the
    // backup. Otherwise the loops below could pass without testing either name.
    ASSERT_TRUE(std::any_of(created.cbegin(), created.cend(), [&](const QString &p) { return p.startsWith(folder() + QStringLiteral("/.")); }));
    ASSERT_TRUE(std::any_of(created.cbegin(), created.cend(), [&](const QString &p) { return p.startsWith(backupFolder()); }));
    for (const QString &path : created) {
        // The finished save has renamed its temporaries away. Writing them again under the same
        // names imitates a run killed before the rename.
        ASSERT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        writeFile(path, "partial");
    }
    close();
    open();
    for (const QString &path : created)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
}

TEST_F(LibraryFileTest, AFileOfManyPartsIsWrittenWholeThroughShortWrites)
{
    // More parts than one batch of vectors holds, empty ones among them, each write cut at 4 KB.
    open();
    QList<QByteArray> texts;
    QByteArray whole;
    // Every fifth part is empty and the others have i * 7 % 3000 bytes, so part 429 holds 3 bytes
    // of n. Neighbours use different letters, so parts written in the wrong order or twice would
    // change the result.
    for (int i = 0; i < 700; ++i) {
        texts.append(i % 5 == 0 ? QByteArray() : QByteArray(i * 7 % 3000, char('a' + i % 26)));
        whole += texts.back();
    }
    // The views point into the byte arrays of texts, which must stay unchanged until the write is
    // done.
    std::vector<QByteArrayView> parts(texts.begin(), texts.end());
    active = {"none"};
    std::fill(std::begin(calls), std::end(calls), 0);
    durable::calls() = {fakeOpen, fakeWritev, fakeFsync, fakeClose, fakeRename, durable::systemCalls().unlink,
                            durable::systemCalls().statvfs};
    const auto error = durable::replaceFile(libraryPath(), parts);
    durable::calls() = durable::systemCalls();
    ASSERT_FALSE(error) << error->toStdString();
    EXPECT_EQ(fileBytes(), whole);
}

// A library that holds its number in its only project's name.
Store::Library numbered(int n)
{
    Store::Library library;
    Project p;
    // Fixed ids make two libraries with the same number equal, which the comparison with the file
    // after a kill relies on.
    p.id = QUuid(0x12345678, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
    p.name = QStringLiteral("Save %1").arg(n);
    TodoList list;
    list.id = QUuid(0x22345678, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
    list.title = QStringLiteral("To Do");
    // The note's length runs from 2000 to 8000 characters and depends on the number: 3 gives 5000.
    // Consecutive saves thus differ in size, and a mixture of two would not compare equal.
    list.note = QString(2000 + n % 7 * 1000, QLatin1Char('x'));
    p.lists.append(list);
    library.projects.append(p);
    return library;
}

TEST_F(LibraryFileTest, KilledWhileSavingAlwaysLeavesACommittedLibrary)
{
    open();
    ASSERT_TRUE(Access::commit(store(), numbered(0)));
    // Closed before the first fork, so that the children do not start with a copy of an open
    // store.
    close();
    // The fixed seed repeats the same waits in each run of the test, though the exact moment of a
    // kill still depends on the machine.
    QRandomGenerator random(7);
    int saved = 0;
    for (int round = 0; round < 200; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child ends through _exit or the signal and does not return from here, since it would
        // otherwise go on running the parent's test and teardown.
        if (child == 0) {
            ::close(pipeFds[0]);
            Store s(libraryPath(), [] { return 700000000.0; }, defaults.get());
            // Skips the five characters of "Save ", so "Save 12" gives 12 and the child carries on
            // with 13. The numbers grow across rounds instead of starting over.
            int n = s.committed().projects.value(0).name.mid(5).toInt();
            for (;;) {
                ++n;
                // Announce the save in flight before it starts, then its end.
                if (::write(pipeFds[1], &n, sizeof n) != sizeof n)
                    ::_exit(2);
                if (!Access::commit(s, numbered(n)))
                    ::_exit(3);
            }
        }
        ::close(pipeFds[1]);
        // Kill at a random moment, but only once the child is saving: a busy
        // machine may take long to start it.
        int announced = 0, last = 0;
        // Waits for one to three announcements, so that kills hit the first save of a child as
        // well as later ones.
        const int waitFor = 1 + int(random.bounded(3));
        // If the child exits early, read returns 0 and the loop ends. That works because the
        // parent has closed its own writing end.
        for (int seen = 0; seen < waitFor && ::read(pipeFds[0], &announced, sizeof announced) == sizeof announced; ++seen)
            last = announced;
        ::usleep(random.bounded(5000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that ended by itself fails the test here: 2 means the announcement failed, 3
        // that a commit was refused.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        // Collects what the child still announced before it died, so that last is its final
        // number. The pipe then reports its end, as no writer is left.
        while (::read(pipeFds[0], &announced, sizeof announced) == sizeof announced)
            last = announced;
        ::close(pipeFds[0]);

        const Store::Library onDisk = fileLibrary();
        ASSERT_EQ(onDisk.projects.size(), 1);
        const int n = onDisk.projects[0].name.mid(5).toInt();
        // The file holds the save in flight or the one before it.
        if (last > 0) {
            // Announcing 12 means that the commit of 11 had returned. The file may then hold 11,
            // or 12 if the rename was already done, but nothing older.
            EXPECT_TRUE(n == last || n == last - 1) << "file " << n << " last announced " << last;
        }
        // Compares the contents and not just the number, so a file put together from two saves
        // would fail.
        EXPECT_EQ(onDisk.projects, numbered(n).projects);
        // Keeps the highest number found in the file, not a count of rounds.
        saved = std::max(saved, n);
        // A save killed before its rename can leave its temporary behind. These are removed so
        // that they do not carry over into the next round.
        const QStringList left = QDir(folder()).entryList({QStringLiteral(".projects.json.*")}, QDir::Files | QDir::Hidden);
        for (const QString &name : left)
            QFile::remove(folder() + QLatin1Char('/') + name);
    }
    // The children got well past their first saves.
    EXPECT_GT(saved, 20);
}

} // namespace
