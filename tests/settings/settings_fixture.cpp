/*
 * Sets up, drives and removes the settings window for tests. openWindow hands Preferences
 * callbacks that record into the fixture's members, so a test acts on the window and then reads
 * those members; showTab needs the window open.
 */
#include "settings_fixture.h"

#include "library_json.h"
#include "look_fixture.h"

#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

void SettingsTest::SetUp()
{
    useAppearance(Appearance::light);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    open();
}

void SettingsTest::TearDown()
{
    // The QPointer is null if the window is already gone, so this can't delete it twice.
    delete window;
    useAppearance(Appearance::light);
}

Preferences *SettingsTest::openWindow(int tab)
{
    Preferences::Services services;
    services.probe = &probe;
    services.openSettings = [this] { ++settingsOpened; };
    services.players = [this] { return std::make_unique<FakePlayer>(sounds); };
    services.reveal = [this](const QString &path) { revealed.append(path); };
    window = Preferences::present(store(), *defaults, services);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    if (tab != 0)
        showTab(tab);
    return window;
}

void SettingsTest::showTab(int tab)
{
    QTabBar *bar = window->tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    EXPECT_EQ(window->tabs()->currentIndex(), tab);
}

QString SettingsTest::writeBackup(const QString &name, int projects, Instant at)
{
    Store::Library library;
    for (int i = 0; i < projects; ++i)
        library.projects.append(makeProject(QStringLiteral("P%1").arg(i), {makeList(QStringLiteral("To Do"))}));
    QDir().mkpath(backupFolder());
    const QString path = backupFolder() + QLatin1Char('/') + name;
    writeFile(path, *libraryjson::write(library));
    // Dated after the write, which would otherwise set the modification time to the present.
    setFileDate(path, at);
    return path;
}

void setFileDate(const QString &path, Instant at)
{
    struct timespec times[2];
    // Adding the offset turns an Instant into Unix seconds; the cast drops any fraction.
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(at + unixEpochOffset);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    // ASSERT_EQ needs a function that returns void.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}
