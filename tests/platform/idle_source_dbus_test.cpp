/*
 * Runs the D-Bus idle source against fake services on a real session bus. The fakes live in a
 * worker thread shared by the suite, while each test gets its own connection to publish them on. A
 * test serves a fake, sets its atomic fields from the main thread and reads the idle time through
 * the source. The cases cover units, a service that never replies, one that is missing at first,
 * and the choice between the two services.
 */
#include "dbus_idle_source.h"
#include "idle_source.h"
#include "required.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// Fake desktop services, served from a thread of their own: the source under test
// blocks the main thread while it waits for an answer.
class FakeMutter final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

public:
    // Written by the test's thread and read by the serving thread, hence atomic.
    std::atomic<quint64> milliseconds{0};

public Q_SLOTS:
    quint64 GetIdletime() { return milliseconds; }
};

class FakeScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    std::atomic<uint> value{0};
    std::atomic<bool> silent{false};

public Q_SLOTS:
    // Once the reply is marked as delayed, Qt sends none for the returned value, so the caller
    // waits until its own timeout.
    uint GetSessionIdleTime(const QDBusMessage &message)
    {
        // A silent service takes the call and never answers.
        if (silent)
            message.setDelayedReply(true);
        return value;
    }
};

namespace {

const QString mutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

class DBusIdleSourceTest : public ::testing::Test {
protected:
    // Moving the fakes to the running thread makes its event loop handle their calls, so they can
    // answer while the main thread is blocked.
    static void SetUpTestSuite()
    {
        thread = new QThread;
        thread->start();
        mutter = new FakeMutter;
        screenSaver = new FakeScreenSaver;
        mutter->moveToThread(thread);
        screenSaver->moveToThread(thread);
    }

    static void TearDownTestSuite()
    {
        // The thread must have finished before the fakes are deleted from here, or it could still
        // be running one of their slots.
        thread->quit();
        thread->wait();
        delete mutter;
        delete screenSaver;
        delete thread;
    }

    void SetUp() override
    {
        VANTLO_REQUIRE(QDBusConnection::sessionBus().isConnected(), "no session bus (run under dbus-run-session)");
        // A connection of its own, apart from the source's sessionBus(), makes the calls travel
        // over the bus as they would between two processes.
        services = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-services")));
        ASSERT_TRUE(services->isConnected());
        // The fakes outlive each test, so their values are reset before the next one.
        mutter->milliseconds = 0;
        screenSaver->value = 0;
        screenSaver->silent = false;
    }

    void TearDown() override
    {
        // Stays null when SetUp ends before connecting.
        if (!services)
            return;
        // Names and paths are released so that the next test starts with neither service present.
        // The handle goes before the named connection is closed.
        services->unregisterService(IdleSources::mutterService);
        services->unregisterService(IdleSources::screenSaverService);
        services->unregisterObject(mutterPath);
        services->unregisterObject(screenSaverPath);
        services.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-services"));
    }

    void serveMutter()
    {
        // The object comes before the name: whoever sees the name owned can already call the
        // object.
        ASSERT_TRUE(services->registerObject(mutterPath, mutter, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(services->registerService(IdleSources::mutterService));
    }

    void serveScreenSaver()
    {
        ASSERT_TRUE(services->registerObject(screenSaverPath, screenSaver, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(services->registerService(IdleSources::screenSaverService));
    }

    static QThread *thread;
    static FakeMutter *mutter;
    static FakeScreenSaver *screenSaver;
    std::unique_ptr<QDBusConnection> services;
};

QThread *DBusIdleSourceTest::thread = nullptr;
FakeMutter *DBusIdleSourceTest::mutter = nullptr;
FakeScreenSaver *DBusIdleSourceTest::screenSaver = nullptr;

TEST_F(DBusIdleSourceTest, MutterAnswersInMilliseconds)
{
    serveMutter();
    DBusIdleSource source(QDBusConnection::sessionBus(), DBusIdleSource::mutter());
    mutter->milliseconds = 4250;
    // 4250 ms times 0.001 is 4.25 s.
    EXPECT_DOUBLE_EQ(source.idleSeconds(), 4.25);
    // Far past 32 bits of milliseconds.
    mutter->milliseconds = 5'000'000'000'000ULL;
    // 32 bits end at about 4.29 billion milliseconds, some 50 days; this value is over a thousand
    // times larger.
    EXPECT_DOUBLE_EQ(source.idleSeconds(), 5'000'000'000.0);
    EXPECT_FALSE(source.silent());
}

TEST_F(DBusIdleSourceTest, ScreenSaverAnswersInTheDesktopsUnit)
{
    serveScreenSaver();
    screenSaver->value = 7000;
    // The factor turns the service's unit into seconds: 7000 times 0.001 is 7, while 42 times 1.0
    // stays 42.
    DBusIdleSource kde(QDBusConnection::sessionBus(), DBusIdleSource::screenSaver(0.001));
    EXPECT_DOUBLE_EQ(kde.idleSeconds(), 7.0);
    screenSaver->value = 42;
    DBusIdleSource other(QDBusConnection::sessionBus(), DBusIdleSource::screenSaver(1.0));
    EXPECT_DOUBLE_EQ(other.idleSeconds(), 42.0);
}

TEST_F(DBusIdleSourceTest, SilentServiceIsAskedOnceWithinTheLimit)
{
    serveScreenSaver();
    screenSaver->silent = true;
    DBusIdleSource source(QDBusConnection::sessionBus(), DBusIdleSource::screenSaver(1.0));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(source.idleSeconds(), 0);
    // restart() returns the time of the first call and starts timing the second from zero.
    const qint64 first = clock.restart();
    // It waited (the bus's timer is coarse), but no longer than the limit allows.
    EXPECT_GE(first, DBusIdleSource::timeoutMs / 2);
    EXPECT_LT(first, DBusIdleSource::timeoutMs + 250);
    EXPECT_TRUE(source.silent());
    // Not asked again, even once the service would answer.
    screenSaver->silent = false;
    screenSaver->value = 9;
    EXPECT_EQ(source.idleSeconds(), 0);
    // A new request that went unanswered would take far longer; the quick zero shows that the
    // source no longer asks.
    EXPECT_LT(clock.elapsed(), 50);
}

TEST_F(DBusIdleSourceTest, MissingServiceAnswersZeroAndIsAskedAgain)
{
    DBusIdleSource source(QDBusConnection::sessionBus(), DBusIdleSource::mutter());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(source.idleSeconds(), 0);
    // With no owner for the name the bus replies with an error at once, so the timeout isn't used
    // up and the source isn't marked silent. That is why the same source can find the service
    // later.
    EXPECT_LT(clock.elapsed(), DBusIdleSource::timeoutMs);
    EXPECT_FALSE(source.silent());
    serveMutter();
    mutter->milliseconds = 1500;
    EXPECT_DOUBLE_EQ(source.idleSeconds(), 1.5);
}

TEST_F(DBusIdleSourceTest, MutterChosenWhenItsNameHasAnOwner)
{
    const DesktopSession::Facts wayland{QStringLiteral("wayland"), QStringLiteral("wayland"), true,
                                        {QStringLiteral("GNOME")}};
    serveScreenSaver();
    // The desktop is GNOME in both calls, yet the screen saver is chosen until Mutter's name has
    // an owner: the names on the bus decide, not the desktop's name.
    EXPECT_EQ(IdleSources::choose(wayland, IdleSources::ownedNames(QDBusConnection::sessionBus())).kind,
              IdleSources::Kind::screenSaver);
    serveMutter();
    const QStringList names = IdleSources::ownedNames(QDBusConnection::sessionBus());
    EXPECT_TRUE(names.contains(IdleSources::mutterService));
    EXPECT_EQ(IdleSources::choose(wayland, names).kind, IdleSources::Kind::mutter);
}

} // namespace

#include "idle_source_dbus_test.moc"
