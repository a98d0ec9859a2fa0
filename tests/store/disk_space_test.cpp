#include "store_fixture.h"

#include "durable_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

using Access = StoreTestAccess;

// A small file system over the test's folder: writes beyond its capacity stop short and then fail
// with ENOSPC, and statvfs reports what is left, as a full disk does.
struct SmallDisk {
    static inline QString root;
    static inline qint64 capacity = 0;
    static inline bool knowsFreeSpace = true;

    static qint64 used()
    {
        qint64 total = 0;
        QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext())
            total += QFileInfo(files.next()).size();
        return total;
    }

    static ssize_t writev(int fd, const struct iovec *parts, int count)
    {
        qint64 room = capacity - used();
        if (room <= 0) {
            errno = ENOSPC;
            return -1;
        }
        std::vector<iovec> fitting;
        for (int i = 0; i < count && room > 0; ++i) {
            fitting.push_back({parts[i].iov_base, std::min(parts[i].iov_len, static_cast<size_t>(room))});
            room -= static_cast<qint64>(fitting.back().iov_len);
        }
        return durable::systemCalls().writev(fd, fitting.data(), static_cast<int>(fitting.size()));
    }

    static int statvfs(const char *path, struct statvfs *info)
    {
        if (!knowsFreeSpace) {
            errno = ENOSYS;
            return -1;
        }
        const int result = durable::systemCalls().statvfs(path, info);
        info->f_frsize = 1;
        info->f_bavail = static_cast<fsblkcnt_t>(std::max<qint64>(0, capacity - used()));
        return result;
    }
};

class DiskSpaceTest : public StoreTest {
protected:
    void SetUp() override
    {
        SmallDisk::root = dir.path();
        SmallDisk::knowsFreeSpace = true;
        durable::calls().writev = SmallDisk::writev;
        durable::calls().statvfs = SmallDisk::statvfs;
    }
    void TearDown() override { durable::calls() = durable::systemCalls(); }

    // A library whose file is about size bytes.
    static Store::Library libraryOf(int projects, int noteSize)
    {
        Store::Library library;
        for (int i = 0; i < projects; ++i) {
            TodoList list = makeList(QStringLiteral("To Do"), {makeItem(QStringLiteral("Water the roses"))});
            list.note = QString(noteSize, QLatin1Char('n'));
            library.projects.append(makeProject(QStringLiteral("P%1").arg(i), {list}));
        }
        return library;
    }

    QStringList backups()
    {
        QStringList names;
        for (const auto &[path, date] : Access::backupFiles(store()))
            names.append(QFileInfo(path).fileName());
        return names;
    }

    // Saves an edit of the first project's name, as the user's next keystroke would.
    bool edit(const QString &name)
    {
        Store::Library library = store().committed();
        library.projects[0].name = name;
        return Access::apply(store(), library, QStringLiteral("Rename"));
    }
};

// Backups taken every rolling window on a disk that holds about twelve copies: every edit saves,
// and the newest backup stays.
TEST_F(DiskSpaceTest, BackupsGiveWayBeforeEditsOnASmallDisk)
{
    SmallDisk::capacity = 12 * 20000;
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(1, 20000)));
    const qint64 size = QFileInfo(libraryPath()).size();
    for (int i = 0; i < 60; ++i) {
        now += 901; // each backup a new file
        ASSERT_TRUE(edit(QStringLiteral("Edit %1").arg(i))) << i << " " << s.errorMessage()->toStdString();
        s.flushBackup();
        EXPECT_FALSE(s.errorMessage()) << i;
        ASSERT_FALSE(backups().isEmpty());
        EXPECT_GE(SmallDisk::capacity - SmallDisk::used(), size) << i;
    }
    EXPECT_EQ(fileLibrary().projects[0].name, QStringLiteral("Edit 59"));
    EXPECT_LT(backups().size(), 12);
}

// A disk already full when the library is saved: the oldest backups go, the newest stays, and the
// save is tried once more; with nothing to remove, the save fails as before.
TEST_F(DiskSpaceTest, ASaveRefusedForSpaceRemovesTheOldestBackupsAndTriesAgain)
{
    struct Case {
        const char *name;
        bool knowsFreeSpace;
        int removed; // of the four older backups
    };
    for (const Case &c : {Case{"free space known", true, 2}, Case{"free space unknown", false, 4}}) {
        SCOPED_TRACE(c.name);
        close();
        QDir(folder()).removeRecursively();
        SmallDisk::capacity = 1 << 30;
        SmallDisk::knowsFreeSpace = c.knowsFreeSpace;
        Store &s = open();
        ASSERT_TRUE(Access::commit(s, libraryOf(1, 10000)));
        const qint64 size = QFileInfo(libraryPath()).size();
        for (int i = 0; i < 4; ++i) {
            now += 901;
            ASSERT_TRUE(edit(QStringLiteral("Backed up %1").arg(i)));
            s.flushBackup();
        }
        const QStringList before = backups(); // newest first
        ASSERT_EQ(before.size(), 5);
        // Twice the library's size is free once two backups are gone.
        SmallDisk::capacity = SmallDisk::used() + size / 2;
        ASSERT_TRUE(edit(QStringLiteral("Saved"))) << s.errorMessage()->toStdString();
        EXPECT_EQ(fileLibrary().projects[0].name, QStringLiteral("Saved"));
        EXPECT_EQ(backups(), before.mid(0, 5 - c.removed));
    }

    // Only the newest is left: it stays, and the save is refused.
    SmallDisk::capacity = SmallDisk::used() + 100;
    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_FALSE(edit(QStringLiteral("Refused")));
    ASSERT_TRUE(store().errorMessage());
    EXPECT_EQ(*store().errorMessage(), QStringLiteral("Could not save changes. ") + durable::errorText(ENOSPC));
    EXPECT_EQ(backups(), kept);
    EXPECT_EQ(fileLibrary().projects[0].name, QStringLiteral("Saved"));
}

// A backup that would leave less than twice the library's size free is not written; the edit saves,
// also when it removes a project (whose extra backup is skipped alike), and nothing is reported.
TEST_F(DiskSpaceTest, ABackupThatWouldLeaveTooLittleRoomIsNotWritten)
{
    SmallDisk::capacity = 1 << 30;
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(2, 10000)));
    ASSERT_EQ(backups().size(), 1);
    const qint64 size = QFileInfo(libraryPath()).size();

    // Room for a backup and a little less than twice the library beside it.
    SmallDisk::capacity = SmallDisk::used() + 3 * size - 100;
    const QString rolling = backupFolder() + QLatin1Char('/') + backups().first();
    const QByteArray first = fileBytes();
    ASSERT_TRUE(edit(QStringLiteral("Edited")));
    s.flushBackup();
    EXPECT_FALSE(s.errorMessage());
    EXPECT_EQ(backups().size(), 1);
    QFile file(rolling);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), first);

    Store::Library fewer = s.committed();
    fewer.projects.removeLast();
    ASSERT_TRUE(Access::apply(s, fewer, QStringLiteral("Delete Project")));
    s.flushBackup();
    EXPECT_FALSE(s.errorMessage());
    EXPECT_EQ(fileLibrary().projects.size(), 1);

    // With room again, backups are taken as before.
    SmallDisk::capacity = 1 << 30;
    now += 901;
    ASSERT_TRUE(edit(QStringLiteral("Edited again")));
    s.flushBackup();
    EXPECT_EQ(backups().size(), 2);
}

// The disk fills between the free-space check and the backup's write: the edit still saves.
TEST_F(DiskSpaceTest, ABackupRefusedForSpaceDoesNotRefuseTheEdit)
{
    SmallDisk::capacity = 1 << 30;
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(3, 10000)));
    const qint64 size = QFileInfo(libraryPath()).size();
    const QStringList before = backups();
    // Room for the smaller library, not for the extra backup of the larger one.
    SmallDisk::capacity = SmallDisk::used() + size * 4 / 5;
    SmallDisk::knowsFreeSpace = false;
    Store::Library fewer = s.committed();
    fewer.projects.removeLast();
    ASSERT_TRUE(Access::apply(s, fewer, QStringLiteral("Delete Project"))) << s.errorMessage()->toStdString();
    s.flushBackup();
    EXPECT_FALSE(s.errorMessage());
    EXPECT_EQ(fileLibrary().projects.size(), 2);
    EXPECT_EQ(backups(), before);
    // No temporary is left behind.
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The copy taken before a restore is the current text's only copy: it does not give way, and the
// oldest backups make room for the restore instead.
TEST_F(DiskSpaceTest, ARestoreKeepsACopyOfTheCurrentLibraryOnAShortDisk)
{
    SmallDisk::capacity = 1 << 30;
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(2, 10000)));
    ASSERT_TRUE(edit(QStringLiteral("Edited")));
    const QByteArray current = fileBytes();
    const QList<Store::Backup> list = s.backups();
    ASSERT_EQ(list.size(), 1);
    // Room for one more copy and half of another: less than a backup that may give way leaves.
    SmallDisk::capacity = SmallDisk::used() + QFileInfo(libraryPath()).size() * 3 / 2;
    ASSERT_TRUE(s.restoreBackup(list.first())) << s.errorMessage().value_or(QString()).toStdString();
    EXPECT_NE(fileBytes(), current);
    bool kept = false;
    for (const auto &[path, date] : Access::backupFiles(s)) {
        QFile file(path);
        kept = kept || (file.open(QIODevice::ReadOnly) && file.readAll() == current);
    }
    EXPECT_TRUE(kept);
}

} // namespace
