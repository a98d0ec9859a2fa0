// The Backups page: listing, selection, reveal and restore.
#include "settings_fixture.h"

#include "alert.h"
#include "backup_settings.h"
#include "look_fixture.h"
#include "screenshots.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Clicks are sent as mouse events, so a disabled button stays inert here as it would for a user.
// Instants count seconds from the store's own epoch, which soon() reaches by subtracting
// unixEpochOffset from Unix time.
class BackupSettingsTest : public SettingsTest {
protected:
    // Later than the store's own backups, which carry the real time.
    static Instant soon() { return Instant(QDateTime::currentSecsSinceEpoch()) - unixEpochOffset + 3600; }

    static constexpr int backupsTab = 5;

    BackupSettings *openBackups()
    {
        openWindow(backupsTab);
        return page<BackupSettings>();
    }
    // Reads column 1, the project count, from top to bottom, so comparing the result checks the
    // order as well as the texts.
    QStringList rows(BackupSettings *backups) const
    {
        QStringList texts;
        for (int i = 0; i < backups->list()->topLevelItemCount(); ++i)
            texts.append(backups->list()->topLevelItem(i)->text(1));
        return texts;
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // visualItemRect answers in viewport coordinates, so the click goes to the viewport and not to
    // the tree around it. The row must exist and be scrolled into view.
    void clickRow(BackupSettings *backups, int row)
    {
        QTreeWidget *list = backups->list();
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Needs a selected backup, since the restore button is disabled without one. EXPECT is used
    // because ASSERT can't stand in a function that returns a value.
    Alert *openAlert(BackupSettings *backups)
    {
        click(backups->restoreButton());
        Alert *alert = backups->confirmation();
        EXPECT_TRUE(alert && QTest::qWaitForWindowExposed(alert));
        return alert;
    }
};

TEST_F(BackupSettingsTest, WithoutBackupsNothingIsSelectedOrOffered)
{
    BackupSettings *backups = openBackups();
    EXPECT_TRUE(backups->backups().isEmpty());
    EXPECT_FALSE(backups->selectedID());
    EXPECT_TRUE(find<QLabel>(QStringLiteral("noBackups"))->isVisible());
    EXPECT_FALSE(backups->revealButton()->isEnabled());
    EXPECT_FALSE(backups->restoreButton()->isEnabled());
    saveScreenshots(window, QStringLiteral("settings-backups"), QStringLiteral("empty"));
}

// The files are written oldest first, so the expected rows reverse the order of writing. The
// counts 0, 1 and 3 tell the rows apart, and the unparsable broken.json must be left out.
TEST_F(BackupSettingsTest, ListsNewestFirstAndKeepsOrRepairsTheSelection)
{
    const QString old = writeBackup(QStringLiteral("a.json"), 0, now - 7200);
    const QString mid = writeBackup(QStringLiteral("b.json"), 1, now - 3600);
    const QString newest = writeBackup(QStringLiteral("c.json"), 3, now - 60);
    writeFile(backupFolder() + QStringLiteral("/broken.json"), "{");
    BackupSettings *backups = openBackups();
    EXPECT_EQ(rows(backups), (QStringList{"3 projects", "1 project", "0 projects"}));
    EXPECT_EQ(backups->selectedID(), newest);
    EXPECT_FALSE(find<QLabel>(QStringLiteral("noBackups"))->isVisible());

    clickRow(backups, 1);
    EXPECT_EQ(backups->selectedID(), mid);
    // d.json is 30 seconds old against 60 for c.json, so it goes on top and pushes the selected
    // backup from row 1 to row 2. The selection must follow the ID and not the row number.
    writeBackup(QStringLiteral("d.json"), 2, now - 30);
    click(backups->refreshButton());
    EXPECT_EQ(rows(backups).size(), 4);
    EXPECT_EQ(backups->selectedID(), mid);

    // With the selected file gone, the refresh falls back to the newest backup left, d.json.
    QFile::remove(mid);
    click(backups->refreshButton());
    EXPECT_EQ(backups->selectedID(), backupFolder() + QStringLiteral("/d.json"));
    Q_UNUSED(old);

    click(backups->revealButton());
    EXPECT_EQ(revealed, QStringList{backupFolder() + QStringLiteral("/d.json")});
}

// The zone is passed in, so the text doesn't depend on the machine's own: 15:04:05 becomes 3:04:05
// PM, with U+202F, a narrow no-break space, before PM.
TEST_F(BackupSettingsTest, DateAndCountTexts)
{
    const QTimeZone zone("America/New_York");
    const Instant at = QDateTime(QDate(2026, 12, 21), QTime(15, 4, 5), zone).toSecsSinceEpoch() - unixEpochOffset;
    EXPECT_EQ(BackupSettings::dateText(Store::Backup{QStringLiteral("x"), at, 1}, zone),
              QStringLiteral("Dec 21, 2026, 3:04:05\u202FPM"));
    // The singular belongs to 1 alone; 0 takes the plural just as 12 does.
    EXPECT_EQ(BackupSettings::countText(Store::Backup{QStringLiteral("x"), at, 1}), QStringLiteral("1 project"));
    EXPECT_EQ(BackupSettings::countText(Store::Backup{QStringLiteral("x"), at, 0}), QStringLiteral("0 projects"));
    EXPECT_EQ(BackupSettings::countText(Store::Backup{QStringLiteral("x"), at, 12}), QStringLiteral("12 projects"));
}

TEST_F(BackupSettingsTest, RestoreAfterConfirmingReplacesTheProjectsAndSaysSo)
{
    store().addProject(QStringLiteral("Current"));
    // soon() dates the file an hour ahead, so it sorts above backups the store makes itself and is
    // the one selected on opening.
    const QString path = writeBackup(QStringLiteral("a.json"), 2, soon());
    BackupSettings *backups = openBackups();
    ASSERT_EQ(backups->selectedID(), path);
    // A copy, since the restore changes the list and the texts below still need this backup's date
    // and count.
    const Store::Backup backup = *backups->selected();

    Alert *alert = openAlert(backups);
    EXPECT_EQ(alert->title(), QStringLiteral("Restore this backup?"));
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Restore this backup?"));
    EXPECT_EQ(alert->message().toStdString(),
              (QStringLiteral("This replaces all current projects with 2 projects from ") +
                  BackupSettings::dateText(backup) +
                  QStringLiteral(". Vantlo backs up your current projects first. Restored timers will be paused.")).toStdString());
    saveScreenshots(alert, QStringLiteral("settings-backups"), QStringLiteral("restore-alert"));
    click(alert->findChild<QPushButton *>(QStringLiteral("cancelRestore")));
    EXPECT_EQ(store().committed().projects.size(), 1);

    alert = openAlert(backups);
    click(alert->findChild<QPushButton *>(QStringLiteral("confirmRestore")));
    // Two projects and not three: the restore replaces the library instead of adding to it.
    ASSERT_EQ(store().committed().projects.size(), 2);
    EXPECT_EQ(backups->result(),
              QStringLiteral("Restored 2 projects from ") + BackupSettings::dateText(backup) + QStringLiteral("."));
    EXPECT_TRUE(backups->resultLabel()->isVisible());
    EXPECT_GE(backups->backups().size(), 2); // the current projects were backed up first
    Q_UNUSED(path);
    saveScreenshots(window, QStringLiteral("settings-backups"), QStringLiteral("restored"));

    // A refresh clears the message of the last restore and hides its label.
    click(backups->refreshButton());
    EXPECT_FALSE(backups->result());
    EXPECT_FALSE(backups->resultLabel()->isVisible());
}

// The file goes away between the opening of the alert and the confirmation, so the failure comes
// from the restore itself. The library keeps its one project, and the list and the selection must
// both drop the dead path.
TEST_F(BackupSettingsTest, BackupDeletedAfterListingFailsAndKeepsTheLibrary)
{
    store().addProject(QStringLiteral("Current"));
    const QString path = writeBackup(QStringLiteral("a.json"), 2, soon());
    BackupSettings *backups = openBackups();
    ASSERT_EQ(backups->selectedID(), path);
    Alert *alert = openAlert(backups);
    ASSERT_TRUE(QFile::remove(path));
    click(alert->findChild<QPushButton *>(QStringLiteral("confirmRestore")));
    EXPECT_EQ(store().committed().projects.size(), 1);
    EXPECT_EQ(backups->result(), QStringLiteral("Restore failed. Refresh the list or choose another backup."));
    EXPECT_TRUE(store().errorMessage().value_or(QString()).contains(QStringLiteral("no longer available")));
    for (const Store::Backup &listed : backups->backups())
        EXPECT_NE(listed.id, path);
    EXPECT_NE(backups->selectedID(), path);
}

} // namespace
