/*
 * Runs the store against real files and checks when backups are written, what they hold, and what
 * listing and restoring make of them. Tests commit small libraries through StoreTestAccess, move
 * time by changing the fixture's `now`, and compare the backup folder with the library file. A
 * delayed backup is brought forward with elapseBackupDelay(), except where a ManualClock lets the
 * timer itself run out. File dates drive the ordering of backups, the check before a restore and
 * the time credited to a restored timer, so setDate() pins them where a test depends on them.
 */
#include "store_fixture.h"

#include "continuous_timer.h"

#include "library_json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Access = StoreTestAccess;

Store::Library libraryOf(int projects)
{
    Store::Library library;
    for (int i = 0; i < projects; ++i)
        library.projects.append(makeProject(QStringLiteral("P%1").arg(i), {makeList(QStringLiteral("To Do"))}));
    return library;
}

// Sets both access and modification time, shifting the Instant by unixEpochOffset to get Unix
// seconds. Fractions of a second are cut off. A failed assertion here ends this helper, not the
// test that called it.
void setDate(const QString &path, Instant instant)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(instant + unixEpochOffset);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class BackupsTest : public StoreTest {
protected:
    QStringList backupNames() const
    {
        return QDir(backupFolder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    }
    QByteArray read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Lets the pending backup's delay run out.
    void elapseBackupDelay() { store().flushBackup(); }
};

TEST_F(BackupsTest, RollingBackupFollowsSavesWithinItsWindow)
{
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    // The first save of a run is backed up at once.
    ASSERT_EQ(backupNames().size(), 1);
    // With one file in the folder, its name identifies the rolling backup that later saves should
    // overwrite.
    const QString rolling = backupFolder() + QLatin1Char('/') + backupNames().first();
    EXPECT_EQ(read(rolling), fileBytes());
    EXPECT_FALSE(Access::backupPending(s));

    // Ten seconds later is still inside the rolling file's window, so both commits share one
    // pending backup and the file keeps its old content until the delay ends.
    now += 10;
    ASSERT_TRUE(Access::commit(s, libraryOf(2)));
    EXPECT_TRUE(Access::backupPending(s));
    ASSERT_TRUE(Access::commit(s, libraryOf(3)));
    EXPECT_NE(read(rolling), fileBytes());
    elapseBackupDelay();
    EXPECT_EQ(backupNames().size(), 1);
    EXPECT_EQ(read(rolling), fileBytes());

    // Now 910 seconds after the first save, which is past the window: the next backup goes to a
    // second file and the first one stays as it was.
    now += 900;
    ASSERT_TRUE(Access::commit(s, libraryOf(4)));
    elapseBackupDelay();
    EXPECT_EQ(backupNames().size(), 2);
    EXPECT_NE(Access::rollingFile(s), rolling);
}

TEST_F(BackupsTest, TheBackupWaitsThreeSecondsOfTheContinuousClockOnceForABurst)
{
    // With this clock in place the backup timer moves only through advance(), so the millisecond
    // checks below are exact.
    ManualClock clock;
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    // The first commit was backed up at once; this second one starts the delay that the rest of
    // the test measures.
    ASSERT_TRUE(Access::commit(s, libraryOf(2)));
    auto *timer = s.findChild<ContinuousTimer *>(QStringLiteral("backup"));
    ASSERT_TRUE(timer && timer->isActive());
    EXPECT_EQ(timer->interval(), 3000);
    clock.advance(2000);
    ASSERT_TRUE(Access::commit(s, libraryOf(3)));
    // 3000 - 2000 = 1000 ms remain although another commit came in between. A restart would show
    // 3000 here, and a steady stream of saves could then postpone the backup indefinitely.
    EXPECT_EQ(timer->remainingTime(), 1000); // not restarted
    clock.advance(999);
    EXPECT_TRUE(Access::backupPending(s));
    // At 2999 ms the rolling file still holds the first commit; the last millisecond below brings
    // it level with the third.
    EXPECT_NE(read(*Access::rollingFile(s)), fileBytes());
    clock.advance(1);
    EXPECT_FALSE(Access::backupPending(s));
    EXPECT_EQ(read(*Access::rollingFile(s)), fileBytes());
}

TEST_F(BackupsTest, ClockMovedBackwardsStartsANewRollingFile)
{
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    // The save now lies before the start of the rolling file, so it does not count as inside the
    // window even though the distance is just five seconds.
    now -= 5;
    ASSERT_TRUE(Access::commit(s, libraryOf(2)));
    elapseBackupDelay();
    EXPECT_EQ(backupNames().size(), 2);
}

TEST_F(BackupsTest, RemovingAProjectKeepsTheContentBeforeAndAfter)
{
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(3)));
    const QByteArray three = fileBytes();
    ASSERT_EQ(backupNames().size(), 1);
    now += 10;
    Store::Library fewer = s.committed();
    fewer.projects.removeLast();
    ASSERT_TRUE(Access::commit(s, fewer));
    // The removal writes its copies at once, without elapseBackupDelay(): one file from the first
    // save plus two more.
    EXPECT_EQ(backupNames().size(), 3);
    QList<QByteArray> contents;
    // Searches by content rather than by position, so the test does not depend on the order of
    // files written close together.
    for (const auto &[path, date] : Access::backupFiles(s))
        contents.append(read(path));
    EXPECT_TRUE(contents.contains(three));
    EXPECT_TRUE(contents.contains(fileBytes()));

    // Adding or keeping projects takes no extra backup.
    now += 10;
    // The project count is unchanged, so no file may appear at once. The delay is not elapsed
    // here, which keeps an ordinary rolling backup out of the count.
    ASSERT_TRUE(Access::commit(s, s.committed()));
    EXPECT_EQ(backupNames().size(), 3);
}

TEST_F(BackupsTest, DeletingTheLastProjectKeepsOnlyTheExtraBackup)
{
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    const QByteArray one = fileBytes();
    now += 10;
    ASSERT_TRUE(Access::commit(s, libraryOf(0)));
    // An empty library is not worth a rolling backup, and writing one would replace the last copy
    // that still has the project.
    EXPECT_FALSE(Access::backupPending(s));
    EXPECT_EQ(backupNames().size(), 2);
    EXPECT_EQ(read(Access::backupFiles(s).first().first), one);
}

TEST_F(BackupsTest, PruningKeepsTheTwentyNewestAndOtherJsonFiles)
{
    writeFile(backupFolder() + QStringLiteral("/mine.json"), *libraryjson::write(libraryOf(2)));
    // Dated well before the generated backups, this file would be the first to go if pruning
    // looked at age alone.
    setDate(backupFolder() + QStringLiteral("/mine.json"), now - 100000);
    Store &s = open();
    for (int i = 0; i < 25; ++i) {
        // 1000 seconds exceed the window, so each round starts a new rolling file and 25 are made
        // in all.
        now += 1000;
        ASSERT_TRUE(Access::commit(s, libraryOf(1)));
        elapseBackupDelay();
        // Distinct dates keep the order of the files well defined.
        setDate(*Access::rollingFile(s), now);
    }
    const QStringList names = backupNames();
    // Twenty generated backups plus mine.json, which neither counts towards the limit nor is
    // removed by it.
    EXPECT_EQ(names.size(), 21);
    EXPECT_TRUE(names.contains(QStringLiteral("mine.json")));

    const auto listed = s.backups();
    ASSERT_EQ(listed.size(), 21);
    // The listing runs from newest to oldest, so the file dated far back comes last.
    EXPECT_EQ(listed.last().id, backupFolder() + QStringLiteral("/mine.json"));
    EXPECT_EQ(listed.last().projectCount, 2);
    EXPECT_TRUE(s.restoreBackup(listed.last()));
    EXPECT_EQ(s.committed().projects.size(), 2);
}

TEST_F(BackupsTest, ListingSkipsWhatIsNoLibrary)
{
    // Each entry but good.json fails for its own reason: unreadable JSON, another extension, an
    // upper-case extension, a name that is nothing but the extension, and a folder.
    writeFile(backupFolder() + QStringLiteral("/broken.json"), "{");
    writeFile(backupFolder() + QStringLiteral("/notes.txt"), *libraryjson::write(libraryOf(1)));
    writeFile(backupFolder() + QStringLiteral("/upper.JSON"), *libraryjson::write(libraryOf(1)));
    writeFile(backupFolder() + QStringLiteral("/good.json"), *libraryjson::write(libraryOf(1)));
    writeFile(backupFolder() + QStringLiteral("/.json"), *libraryjson::write(libraryOf(1))); // no extension
    QDir().mkpath(backupFolder() + QStringLiteral("/folder.json"));
    Store &s = open();
    const auto listed = s.backups();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().id.endsWith(QStringLiteral("/good.json")));
}

TEST_F(BackupsTest, RestoreRefusesABackupChangedSinceItWasListed)
{
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(2)));
    const auto listed = s.backups();
    ASSERT_EQ(listed.size(), 1);
    // The listed entry keeps the date it was read with. Moving the file's date back by 60 seconds
    // makes the two differ, and the restore must refuse instead of loading content the user did
    // not choose.
    setDate(listed.first().id, listed.first().date - 60);
    EXPECT_FALSE(s.restoreBackup(listed.first()));
    EXPECT_EQ(s.errorMessage(), QStringLiteral("Could not restore the backup. This backup is no longer available."));
}

TEST_F(BackupsTest, RestoreKeepsTheStateBeforeAndEmptiesTheHistory)
{
    Store &s = open();
    ASSERT_TRUE(Access::apply(s, libraryOf(2), QStringLiteral("Two")));
    // Listed while the rolling file holds two projects. The second change below stays pending, so
    // the file and its date still match this entry at the restore.
    const auto listed = s.backups();
    now += 10;
    ASSERT_TRUE(Access::apply(s, libraryOf(5), QStringLiteral("Five")));
    // Gives the restore a notice to clear, next to the undo step left by the two applied changes.
    StoreTestAccess::announce(s, QStringLiteral("Task deleted"));
    // These bytes have not reached a backup yet, so finding them afterwards shows that the restore
    // saved the current state before replacing it.
    const QByteArray five = fileBytes();

    ASSERT_TRUE(s.restoreBackup(listed.first()));
    EXPECT_EQ(s.committed().projects.size(), 2);
    EXPECT_FALSE(s.undoLabel());
    EXPECT_FALSE(s.redoLabel());
    EXPECT_FALSE(s.notice());
    bool keptFive = false;
    for (const auto &[path, date] : Access::backupFiles(s))
        keptFive = keptFive || read(path) == five;
    EXPECT_TRUE(keptFive);
}

TEST_F(BackupsTest, RestoredRunningTimerIsPausedWithTimeUpToTheBackupDate)
{
    Store::Library library = libraryOf(1);
    Store::Session session;
    session.projectID = library.projects[0].id;
    session.beganAt = now - 500;
    session.startedAt = now - 300;
    session.accumulated = 100;
    session.awayFrom = now - 50;
    // An empty list is not the same as no list; the check on `marks` below makes sure that the
    // difference survives the file.
    session.marks = QList<Store::Mark>{};
    library.session = session;
    const QString path = backupFolder() + QStringLiteral("/kelvor-backup-x.json");
    writeFile(path, *libraryjson::write(library));
    // The file's date stands for the moment the timer is taken to have stopped.
    setDate(path, now);

    Store &s = open(); // recovers the missing file
    ASSERT_TRUE(s.committed().session);
    const Store::Session &restored = *s.committed().session;
    EXPECT_FALSE(restored.startedAt);
    EXPECT_FALSE(restored.awayFrom);
    // 100 seconds accumulated plus the 300 from startedAt to the file's date. The 50 seconds since
    // awayFrom are not taken off.
    EXPECT_EQ(restored.accumulated, 400);
    EXPECT_EQ(restored.beganAt, now - 500);
    EXPECT_TRUE(restored.marks && restored.marks->isEmpty());

    // A break that had not ended gains nothing.
    library.session->startedAt = now + 60;
    library.session->resumesAt = now + 60;
    writeFile(path, *libraryjson::write(library));
    setDate(path, now);
    const auto paused = Access::loadBackup(s, s.backups().first());
    ASSERT_TRUE(paused && paused->session);
    // startedAt lies 60 seconds after the file's date, so the running part would be -60. It counts
    // as zero and the accumulated 100 stay.
    EXPECT_EQ(paused->session->accumulated, 100);
    EXPECT_FALSE(paused->session->resumesAt);
}

TEST_F(BackupsTest, LoadSchedulesABackupOnlyWhenTheFolderHasNoJson)
{
    writeFile(libraryPath(), *libraryjson::write(libraryOf(1)));
    EXPECT_TRUE(Access::backupPending(open()));
    close();
    writeFile(backupFolder() + QStringLiteral("/junk.json"), "junk");
    // The name alone decides: junk.json is no library, yet it is enough to keep the load from
    // scheduling a backup.
    EXPECT_FALSE(Access::backupPending(open()));
}

TEST_F(BackupsTest, SaveWithoutProjectsSchedulesNoBackup)
{
    Store &s = open();
    ASSERT_TRUE(Access::commit(s, libraryOf(0)));
    EXPECT_FALSE(Access::backupPending(s));
    EXPECT_TRUE(backupNames().isEmpty());
}

TEST_F(BackupsTest, FailedBackupSaysSoButKeepsTheSave)
{
    Store &s = open();
    QDir().mkpath(folder());
    // A plain file at this path keeps the backup folder from being created, which makes the backup
    // fail while the library file can still be written.
    writeFile(backupFolder(), "a file where the folder should be");
    ASSERT_TRUE(Access::commit(s, libraryOf(1)));
    ASSERT_TRUE(s.errorMessage());
    // Compares the beginning alone, leaving the reason that follows open.
    EXPECT_TRUE(s.errorMessage()->startsWith(QStringLiteral("Your projects were saved but the backup failed. ")));
    EXPECT_EQ(fileLibrary().projects.size(), 1);
}

} // namespace
