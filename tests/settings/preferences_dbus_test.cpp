// The Today page's notification warning and the backup reveal, against fake
// desktop services on a private session bus.
#include "settings_fixture.h"

#include "desktop_notification_probe.h"
#include "file_reveal.h"
#include "look_fixture.h"
#include "today_settings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Each call raises the counter, so the names run fake-1, fake-2 and so on. connectToBus hands back
// the existing connection for a name already in use, so a repeated name would make two fake
// services share one connection.
QDBusConnection newConnection()
{
    static int count = 0;
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-%1").arg(++count));
}

bool haveBus()
{
    if (QDBusConnection::sessionBus().isConnected())
        return true;
    return false;
}

// A macro, because FAIL and GTEST_SKIP return from the function they stand in; inside a helper
// they would leave only the helper and the test would run on. With CI set to "true" a missing bus
// is a failure, elsewhere a skip.
#define REQUIRE_BUS()                                                                                                 \
    do {                                                                                                              \
        if (!haveBus()) {                                                                                             \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                  \
                FAIL() << "no session bus";                                                                           \
            GTEST_SKIP() << "no session bus";                                                                         \
        }                                                                                                             \
    } while (false)

// Exports obj under service on a connection of its own.
class FakeService {
public:
    // The object is exported before the name is claimed, so a client that sees the name can
    // already reach the object. The object is not owned here and has to outlive this instance.
    FakeService(const QString &service, const QString &path, QObject *object)
        : m_bus(newConnection())
        , m_service(service)
        , m_path(path)
    {
        EXPECT_TRUE(m_bus.registerObject(path, object, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(m_bus.registerService(service));
    }
    // Gives up the name first, so new callers stop finding the service before its object goes. The
    // connection is then dropped by name, since Qt keeps named connections in a global table.
    ~FakeService()
    {
        m_bus.unregisterService(m_service);
        m_bus.unregisterObject(m_path);
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

private:
    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
};

// The class info fixes the D-Bus interface name the slots are exported under. Without it Qt would
// derive one from the C++ class name, and calls to the standard interface would not match.
class FakeNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public Q_SLOTS:
    // QtDBus sends the return value as the first output and the non-const reference parameters
    // after it, so the reply carries four strings in order: fake, Fake, 1, 1.2.
    QString GetServerInformation(QString &vendor, QString &version, QString &spec)
    {
        vendor = QStringLiteral("Fake");
        version = QStringLiteral("1");
        spec = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
};

class FakeFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One entry per call, each holding that call's URIs, so one call with one URI can be told from
    // several calls or a longer list.
    QList<QStringList> shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startup)
    {
        Q_UNUSED(startup);
        shown.append(uris);
    }
};

// The URL handler QDesktopServices calls for file URLs.
class UrlCatcher final : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

class PreferencesDbusTest : public SettingsTest {
protected:
    // Fills the services by hand so that a test can pass in a probe that talks to the real bus.
    // The players made here record into the fixture's sounds list.
    TodaySettings *openToday(NotificationProbe *desktop)
    {
        Preferences::Services services;
        services.probe = desktop;
        services.players = [this] { return std::make_unique<FakePlayer>(sounds); };
        window = Preferences::present(store(), *defaults, services);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        showTab(1);
        return page<TodaySettings>();
    }
};

TEST_F(PreferencesDbusTest, NoServerShowsTheRedRowAndAServerRemovesItOnActivation)
{
    REQUIRE_BUS();
    DesktopNotificationProbe desktop(QDBusConnection::sessionBus(), 1000);
    TodaySettings *today = openToday(&desktop);
    // Needs a bus on which nobody owns the notifications name; a real notification server there
    // would keep the row hidden and fail the test.
    EXPECT_TRUE(waitFor([&] { return today->blocked(); }, 5000));
    EXPECT_TRUE(today->blockedRow()->isVisible());

    // Declared before the service, so it is destroyed after it: the name and the object are
    // unregistered while the server still exists.
    FakeNotifications server;
    FakeService service(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                        &server);
    // The application becomes active again, as on coming back from the desktop's settings.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    // The signal is emitted by hand, so the page has to react to its argument. The row goes away
    // only after a new answer has come over the bus, hence the wait.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(waitFor([&] { return !today->blocked(); }, 5000));
    EXPECT_TRUE(today->blockedRow()->isHidden());
}

TEST_F(PreferencesDbusTest, RevealSendsThePathAsOneUrlAndFallsBackToTheFolder)
{
    REQUIRE_BUS();
    // Spaces, quotes, a shell substitution and a semicolon: the path comes back unchanged only if
    // it is encoded as a URL and not split or expanded on the way.
    const QString name = QStringLiteral("a \"b\" $(x); c.json");
    const QString path = writeBackup(name, 1, now);
    {
        // The inner block ends the fake file manager's life, so its name is off the bus before the
        // fallback is tried below.
        FakeFileManager manager;
        FakeService service(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                            &manager);
        FileReveal::reveal(path, QDBusConnection::sessionBus(), [](const QUrl &) {
            ADD_FAILURE() << "fallback used";
            return true;
        });
        ASSERT_TRUE(waitFor([&] { return !manager.shown.isEmpty(); }, 5000));
        ASSERT_EQ(manager.shown.size(), 1);
        ASSERT_EQ(manager.shown.first().size(), 1);
        EXPECT_EQ(QUrl(manager.shown.first().first()).toLocalFile(), path);
    }

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    FileReveal::reveal(path);
    EXPECT_TRUE(waitFor([&] { return !catcher.urls.isEmpty(); }, 5000));
    // The handler is global to the process, so it is removed before the ASSERT below, which could
    // leave the test early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    // The fallback opens the folder that holds the backup, not the file itself, which could start
    // a program for JSON files.
    EXPECT_EQ(catcher.urls.first(), QUrl::fromLocalFile(backupFolder()));
}

} // namespace

#include "preferences_dbus_test.moc"
