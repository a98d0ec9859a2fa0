/*
 * Checks how the wish for reduced motion is read from the desktop's settings portal and followed
 * as it changes. The first tests need no bus: they cover the decoding of values and the change
 * signal. The others put FakePortal on a connection of its own while PortalReducedMotion asks
 * through the session bus. For a portal with settings, the values are filled in first, then
 * serve() publishes it, then the reader is built. Replies and signals arrive only while the event
 * loop runs, so each of those tests waits before it judges.
 */
#include "reduced_motion.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts the value into depth layers of D-Bus variant: 0 leaves it plain, 1 is the shape ReadOne
// returns, 2 the shape Read returns.
QVariant wrapped(const QVariant &value, int depth)
{
    QVariant v = value;
    for (int i = 0; i < depth; ++i)
        v = QVariant::fromValue(QDBusVariant(v));
    return v;
}

TEST(ReducedMotionValues, ReadsTheirTypesStrictly)
{
    for (int depth : {0, 1, 2}) {
        EXPECT_EQ(PortalReducedMotion::fromReducedMotion(wrapped(1u, depth)), true) << depth;
        EXPECT_EQ(PortalReducedMotion::fromReducedMotion(wrapped(0u, depth)), false) << depth;
        // This key has the opposite sense: animations switched off mean that motion is reduced.
        EXPECT_EQ(PortalReducedMotion::fromEnableAnimations(wrapped(false, depth)), true) << depth;
        EXPECT_EQ(PortalReducedMotion::fromEnableAnimations(wrapped(true, depth)), false) << depth;
    }
    // A text, an invalid value and a number where a boolean belongs give no answer at all instead
    // of being converted.
    EXPECT_EQ(PortalReducedMotion::fromReducedMotion(QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(PortalReducedMotion::fromReducedMotion(QVariant()), std::nullopt);
    EXPECT_EQ(PortalReducedMotion::fromEnableAnimations(1u), std::nullopt);
}

TEST(ReducedMotionValues, FixedSourceAnnouncesChangesOnce)
{
    ReducedMotion motion;
    QSignalSpy changed(&motion, &ReducedMotion::reducedChanged);
    motion.setReduced(true);
    motion.setReduced(true);
    motion.setReduced(false);
    // Three calls but two changes: the second true repeats the current state and stays silent.
    EXPECT_EQ(changed.size(), 2);
}

// The settings portal as a desktop serves it: a table of values, ReadOne or only the older Read.
class FakePortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Keyed by group and key; a pair that is not in the table is answered with a NotFound error.
    QMap<QPair<QString, QString>, QVariant> values;
    bool hasReadOne = true;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &group, const QString &key)
    {
        // Answers as a portal that does not have this method, which pushes the client towards
        // Read.
        if (!hasReadOne) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        return lookup(group, key);
    }
    QDBusVariant Read(const QString &group, const QString &key)
    {
        const QDBusVariant value = lookup(group, key);
        // A value found is wrapped once more, so the client gets a variant inside a variant. After
        // a failed lookup the error has already been sent, and QtDBus ignores what the slot
        // returns.
        return calledFromDBus() && lastFailed ? value : QDBusVariant(QVariant::fromValue(value));
    }

Q_SIGNALS:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    QDBusVariant lookup(const QString &group, const QString &key)
    {
        lastFailed = !values.contains({group, key});
        if (lastFailed) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Not found"));
            return {};
        }
        return QDBusVariant(values.value({group, key}));
    }
    // Set by every lookup and read by Read directly after it.
    bool lastFailed = false;
};

class PortalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << "no session bus";
            GTEST_SKIP() << "no session bus";
        }
        service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")));
        ASSERT_TRUE(service->isConnected());
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp skipped the test, and then there is no connection to clean
        // up. Disconnecting by name matters because the next test connects under the same name and
        // needs a new connection.
        if (service) {
            service->unregisterObject(QString::fromLatin1(PortalReducedMotion::path));
            service->unregisterService(QString::fromLatin1(PortalReducedMotion::service));
            service.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        }
    }
    void serve()
    {
        // The object is registered before the name, so the portal can answer as soon as it can be
        // found.
        ASSERT_TRUE(service->registerObject(QString::fromLatin1(PortalReducedMotion::path), &portal,
                                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(service->registerService(QString::fromLatin1(PortalReducedMotion::service)));
    }
    // Waits until every answer has arrived: the bus round trips settle.
    static void settle() { QTest::qWait(200); }

    FakePortal portal;
    std::unique_ptr<QDBusConnection> service;
    const QString appearance = QString::fromLatin1(PortalReducedMotion::appearance);
    const QString gnome = QString::fromLatin1(PortalReducedMotion::gnome);
};

TEST_F(PortalTest, AppearanceKeyWinsAndIsFollowed)
{
    // The two settings disagree on purpose: this one asks for reduced motion, the enabled
    // animations below do not. A true result can come only from this key.
    portal.values[{appearance, QStringLiteral("reduced-motion")}] = 1u;
    portal.values[{gnome, QStringLiteral("enable-animations")}] = true;
    serve();
    PortalReducedMotion motion(QDBusConnection::sessionBus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return motion.reduced(); }, 3000));

    Q_EMIT portal.SettingChanged(appearance, QStringLiteral("reduced-motion"), QDBusVariant(0u));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !motion.reduced(); }, 3000));
    // GNOME's key no longer counts once the portal's own has answered.
    Q_EMIT portal.SettingChanged(gnome, QStringLiteral("enable-animations"), QDBusVariant(false));
    // Here the proof is that nothing changes, so there is no condition to wait for. Had the signal
    // counted, disabled animations would have turned reduced() to true.
    settle();
    EXPECT_FALSE(motion.reduced());
}

TEST_F(PortalTest, GnomeAnimationsWhenThePortalLacksTheKey)
{
    portal.values[{gnome, QStringLiteral("enable-animations")}] = false;
    serve();
    PortalReducedMotion motion(QDBusConnection::sessionBus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return motion.reduced(); }, 3000));
    Q_EMIT portal.SettingChanged(gnome, QStringLiteral("enable-animations"), QDBusVariant(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !motion.reduced(); }, 3000));
}

TEST_F(PortalTest, OlderPortalAnswersThroughRead)
{
    // ReadOne now fails with UnknownMethod, so the 1 can reach the reader only through Read, in
    // its double wrapping.
    portal.hasReadOne = false;
    portal.values[{appearance, QStringLiteral("reduced-motion")}] = 1u;
    serve();
    PortalReducedMotion motion(QDBusConnection::sessionBus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return motion.reduced(); }, 3000));
}

TEST_F(PortalTest, NoPortalKeepsMotion)
{
    PortalReducedMotion motion(QDBusConnection::sessionBus());
    settle();
    // Nobody owns the portal's name at this point, and the failed request must leave the default
    // of full motion.
    EXPECT_FALSE(motion.reduced());
    // A portal that knows neither key leaves motion on as well.
    serve();
    PortalReducedMotion unknown(QDBusConnection::sessionBus());
    settle();
    EXPECT_FALSE(unknown.reduced());
}

} // namespace

#include "reduced_motion_dbus_test.moc"
