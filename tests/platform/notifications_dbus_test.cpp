// The notification centre, the probe and a click's way to its list, against a fake
// notification server on a private session bus.
#include "desktop_notification_centre.h"
#include "desktop_notification_probe.h"
#include "reminder_scheduler.h"
#include "store_fixture.h"
#include "uuid.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tests drive the centre, the probe and the scheduler from the bus side: requests go out as
// Notify calls that a fake server in this process records, and clicks come back as signals it
// sends. Both directions use this name and path, and the name also serves as the interface of the
// signals. Time is the fixture's own value, so a test moves the clock, calls checkDue() and then
// runs the event loop until the calls or signals have arrived.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

// connectToBus() hands back the existing connection when a name is reused, so the counter gives
// peer-1, peer-2 and so on. Each is a separate peer on the bus, distinct from sessionBus(), which
// the centre uses.
QDBusConnection newConnection()
{
    static int count = 0;
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer-%1").arg(++count));
}

// The class info sets the interface name under which the slots are exported. QDBusContext lets a
// slot hold back its reply.
class FakeServer final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // The fields stand in the order of Notify's arguments, because Notify fills them by position.
    struct Call {
        QString app;
        uint replaces = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    QList<Call> calls;
    // Read when a GetServerInformation call is handled, not when it is sent.
    bool hang = false;
    // No body-markup by default, so bodies are expected unescaped. A test that wants markup adds
    // it before it creates the centre.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};

    FakeServer()
        : m_bus(newConnection())
    {
        // The object goes up before the name, so a peer that sees the name already finds something
        // to call.
        EXPECT_TRUE(m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(m_bus.registerService(service));
    }
    ~FakeServer() override
    {
        m_bus.unregisterService(service);
        m_bus.unregisterObject(path);
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    // Gives up the name but keeps the connection and the object, so another FakeServer can take
    // the name while this one is still alive.
    void release() { m_bus.unregisterService(service); }
    void send(const QString &name, const QVariantList &args) { sendFrom(m_bus, name, args); }
    // Static and given its bus, so a connection that doesn't own the name can send a signal that
    // differs only in its sender.
    static void sendFrom(QDBusConnection &bus, const QString &name, const QVariantList &args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, service, name);
        signal.setArguments(args);
        EXPECT_TRUE(bus.send(signal));
    }

public Q_SLOTS:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        calls.append({app, replaces, icon, summary, body, actions, hints, timeout});
        // The call is already appended, so the first id is 101, the second 102: calls[i] has id
        // 101 + i. Tests rely on this when they send signals by number.
        return uint(100 + calls.size());
    }
    // The return value and the three references together form the reply's four output arguments.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        if (hang) {
            // With a delayed reply Qt doesn't send the returned value, so the caller gets no
            // answer and runs into its own time-out.
            setDelayedReply(true);
            return {};
        }
        vendor = QStringLiteral("Test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
    QStringList GetCapabilities() { return capabilities; }
    void CloseNotification(uint) {}

private:
    QDBusConnection m_bus;
};

// Every test needs the private session bus; in CI its absence is a failure.
class NotificationBus : public StoreTest {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << "no session bus";
            GTEST_SKIP() << "no session bus";
        }
    }

    // Dates are in seconds. The id also travels as the "list" entry of the user data.
    NotificationRequest request(const QString &id, Instant date)
    {
        return {id, QStringLiteral("Beds"), QStringLiteral("Due today in Garden. 2 tasks left."), date,
                {{QStringLiteral("list"), id}}};
    }
    // The fake server has seen n notifications, and no more arrive in a short while.
    void expectCalls(const FakeServer &server, qsizetype n)
    {
        // Waits up to five seconds for the nth call, then a little longer to catch a surplus one.
        // These checks don't stop the test, so callers assert the size again before they index
        // into calls.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.calls.size() >= n; }, 5000));
        QTest::qWait(50);
        EXPECT_EQ(server.calls.size(), n);
    }
    DesktopNotificationCentre::Clock clock()
    {
        // Reads the fixture's time at each call, so adding to now moves the clock of a centre that
        // already exists.
        return [this] { return now; };
    }
};

} // namespace

TEST_F(NotificationBus, DueRequestReachesNotify)
{
    FakeServer server;
    DesktopNotificationCentre centre(QDBusConnection::sessionBus(), clock());
    EXPECT_TRUE(centre.add(request(QStringLiteral("deadline-a-0"), now + 3 * 86400)));
    // Three days are 259200 seconds, far beyond the cap, so the cap is the answer.
    EXPECT_EQ(centre.nextCheck(), DesktopNotificationCentre::maxWait) << "armed at most a minute ahead";
    EXPECT_TRUE(centre.add(request(QStringLiteral("deadline-b-0"), now + 5)));
    // The nearest date decides: 5 seconds ahead gives 5000 milliseconds.
    EXPECT_EQ(centre.nextCheck(), 5000);
    EXPECT_TRUE(centre.add(request(QStringLiteral("deadline-b-0"), now + 10))) << "re-adding replaces";
    EXPECT_EQ(centre.pendingIdentifiers(), (QStringList{QStringLiteral("deadline-a-0"), QStringLiteral("deadline-b-0")}));
    // An empty id and a date that is not a number are both refused.
    EXPECT_FALSE(centre.add(request(QString(), now + 10)));
    EXPECT_FALSE(centre.add(request(QStringLiteral("x"), std::nan(""))));

    // Eleven seconds pass the replaced date of b, at 10, but not a's, three days ahead. Only b
    // goes out and a stays pending.
    now += 11;
    centre.checkDue();
    expectCalls(server, 1);
    ASSERT_EQ(server.calls.size(), 1);
    const FakeServer::Call &call = server.calls[0];
    EXPECT_EQ(call.app, QStringLiteral("Vantlo"));
    EXPECT_EQ(call.replaces, 0u);
    EXPECT_EQ(call.icon, QStringLiteral("example.pelmar.Vantlo"));
    EXPECT_EQ(call.summary, QStringLiteral("Beds"));
    EXPECT_EQ(call.body, QStringLiteral("Due today in Garden. 2 tasks left."));
    // Actions alternate key and label: the key is "default" and the label is the title.
    EXPECT_EQ(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Beds")}));
    EXPECT_EQ(call.hints, (QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("example.pelmar.Vantlo")},
                                       {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}}));
    EXPECT_EQ(call.timeout, -1);
    EXPECT_EQ(centre.pendingIdentifiers(), (QStringList{QStringLiteral("deadline-a-0")}));
}

TEST_F(NotificationBus, TheBodyIsEscapedOnlyForAServerThatReadsMarkup)
{
    // The text holds tags, a bare ampersand, quotes and a ready-made entity. The entity is escaped
    // again, from &amp; to &amp;amp;, so that it shows as typed, while quotes stay as they are.
    const QString body = QStringLiteral("Due today in <b>R&D</b> <img src=\"/dev/zero\">. &amp;");
    const QString escaped = QStringLiteral("Due today in &lt;b&gt;R&amp;D&lt;/b&gt; &lt;img src=\"/dev/zero\"&gt;. &amp;amp;");
    for (const bool markup : {false, true}) {
        // Made anew in each round: the earlier server has given up the name at the end of its
        // scope, and the new centre has to learn the capabilities afresh.
        FakeServer server;
        if (markup)
            server.capabilities << QStringLiteral("body-markup");
        DesktopNotificationCentre centre(QDBusConnection::sessionBus(), clock());
        NotificationRequest due = request(QStringLiteral("deadline-a-0"), now);
        due.title = QStringLiteral("<b>x</b> & <a href=\"x\">y</a>");
        due.body = body;
        // Dated now, so it goes out without a call to checkDue().
        centre.add(due);
        expectCalls(server, 1);
        ASSERT_EQ(server.calls.size(), 1);
        EXPECT_EQ(server.calls[0].summary, due.title) << markup; // a summary is plain text to every server
        EXPECT_EQ(server.calls[0].actions[1], due.title) << markup;
        EXPECT_EQ(server.calls[0].body, markup ? escaped : body) << markup;
        // Two due at once after the answer keep their order and form.
        due.id = QStringLiteral("deadline-b-0");
        centre.add(due);
        due.id = QStringLiteral("deadline-c-0");
        due.body = QStringLiteral("plain");
        centre.add(due);
        expectCalls(server, 3);
        ASSERT_EQ(server.calls.size(), 3);
        EXPECT_EQ(server.calls[1].body, markup ? escaped : body);
        EXPECT_EQ(server.calls[2].body, QStringLiteral("plain"));
        now += 1;
    }
}

TEST_F(NotificationBus, MissedWhileAsleepFiresOnceBeforeItsRemoval)
{
    FakeServer server;
    DesktopNotificationCentre centre(QDBusConnection::sessionBus(), clock());
    centre.add(request(QStringLiteral("deadline-a-0"), now + 3600));
    centre.add(request(QStringLiteral("deadline-b-0"), now + 6 * 3600));
    // At three hours a is two hours overdue and b still has three to go. The removal that follows
    // sends a and drops b unsent, and checkDue() must not send a again.
    now += 3 * 3600; // the machine slept; no timer ran
    centre.remove({QStringLiteral("deadline-a-0"), QStringLiteral("deadline-b-0")});
    centre.checkDue();
    expectCalls(server, 1);
    EXPECT_TRUE(centre.pendingIdentifiers().isEmpty());
    // -1 means that nothing is pending.
    EXPECT_EQ(centre.nextCheck(), -1);
}

TEST_F(NotificationBus, ClickOpensTheListOnce)
{
    FakeServer server;
    open();
    store().setTimeZone(QTimeZone("Europe/Berlin"));
    const QUuid garden = store().addProject(QStringLiteral("Garden"));
    const QUuid beds = store().addList(garden, QStringLiteral("Beds"));
    store().setDeadline(beds, now + 86400);
    store().addItem(beds, QStringLiteral("Dig"));

    DesktopNotificationCentre centre(QDBusConnection::sessionBus(), clock());
    DesktopNotificationProbe probe;
    QList<QUuid> opened;
    ReminderScheduler scheduler(&store(), defaults.get(), &centre, &probe, [&](const QUuid &id) { opened.append(id); });
    // The scheduler files its request only after the probe has found the server, which takes turns
    // of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !centre.pendingIdentifiers().isEmpty(); }, 5000));

    now += 86400;
    centre.checkDue();
    expectCalls(server, 1);
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls[0].summary, QStringLiteral("Beds"));
    EXPECT_EQ(server.calls[0].body, QStringLiteral("Due today in Garden. 1 task left."));
    server.send(QStringLiteral("ActionInvoked"), {101u, QStringLiteral("default")});
    // A repeated click on the same id must not open the list again; the wait below gives a second
    // opening time to show.
    server.send(QStringLiteral("ActionInvoked"), {101u, QStringLiteral("default")});
    server.send(QStringLiteral("NotificationClosed"), {101u, 2u});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(opened, QList<QUuid>{beds});
}

TEST_F(NotificationBus, OnlyTheServersSignalsForOpenNotificationsCount)
{
    auto server = std::make_unique<FakeServer>();
    DesktopNotificationCentre centre(QDBusConnection::sessionBus(), clock());
    QSignalSpy responded(&centre, &NotificationCentre::responded);
    for (const char *id : {"a", "b", "c", "d", "e"})
        centre.add(request(QString::fromLatin1(id), now));
    expectCalls(*server, 5); // ids 101 to 105, in order

    // Any action key counts.
    server->send(QStringLiteral("ActionInvoked"), {101u, QStringLiteral("1")});
    ASSERT_TRUE(responded.wait(5000));
    EXPECT_EQ(responded.takeFirst().at(0).toString(), QStringLiteral("a"));

    QDBusConnection rogue = newConnection();
    // 102 is an open notification, so only the sender can rule this signal out.
    FakeServer::sendFrom(rogue, QStringLiteral("ActionInvoked"), {102u, QStringLiteral("default")});
    rogue.interface()->isServiceRegistered(service); // a round trip: the bus has routed the signal
    server->send(QStringLiteral("ActionInvoked"), {999u, QStringLiteral("default")});
    // Closing 103 first makes the click on it count for nothing.
    server->send(QStringLiteral("NotificationClosed"), {103u, 1u});
    server->send(QStringLiteral("ActionInvoked"), {103u, QStringLiteral("default")});
    // Signals from one sender arrive in order, so once d is reported the ones before it have been
    // dealt with, and a size of one proves they were ignored.
    server->send(QStringLiteral("ActionInvoked"), {104u, QStringLiteral("default")}); // the one that counts
    ASSERT_TRUE(responded.wait(5000));
    QTest::qWait(50);
    ASSERT_EQ(responded.size(), 1);
    EXPECT_EQ(responded.takeFirst().at(0).toString(), QStringLiteral("d"));
    QDBusConnection::disconnectFromBus(rogue.name());

    // A new owner of the name knows nothing of the old one's ids.
    server->release();
    FakeServer successor;
    // 105 was never clicked or closed under the old owner, so only the change of owner makes it
    // void.
    successor.send(QStringLiteral("ActionInvoked"), {105u, QStringLiteral("default")});
    QTest::qWait(100);
    EXPECT_TRUE(responded.isEmpty());
}

TEST_F(NotificationBus, ProbeAnswersTheNewestCheck)
{
    struct Case {
        const char *what;
        bool server;
        bool hang;
        bool blocked;
    };
    // A missing server and a silent one both count as blocked; only an answer clears it.
    const Case cases[] = {
        {"no server", false, false, true},
        {"server answers", true, false, false},
        {"server never answers", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<FakeServer> server;
        if (c.server) {
            server = std::make_unique<FakeServer>();
            server->hang = c.hang;
        }
        // The probe gives up after 200 milliseconds, well within the five seconds the test waits.
        DesktopNotificationProbe probe(QDBusConnection::sessionBus(), 200);
        // The gate depends on the bus connection, not on a server: it holds in the "no server"
        // case too.
        EXPECT_TRUE(probe.gate());
        QSignalSpy checked(&probe, &NotificationProbe::checked);
        probe.check();
        ASSERT_TRUE(checked.wait(5000));
        EXPECT_EQ(checked.takeFirst().at(0).toBool(), c.blocked);
    }

    // A hanging first check is overtaken by the second; its time-out is not reported.
    FakeServer server;
    server.hang = true;
    DesktopNotificationProbe probe(QDBusConnection::sessionBus(), 200);
    QSignalSpy checked(&probe, &NotificationProbe::checked);
    probe.check();
    server.hang = false;
    probe.check();
    ASSERT_TRUE(checked.wait(5000));
    // Twice the probe's time-out, so a late report from the first check would be counted below.
    QTest::qWait(400);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_FALSE(checked.takeFirst().at(0).toBool());

    // Without a bus there is no gate, and a check says nothing.
    DesktopNotificationProbe unplugged(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                                     QStringLiteral("unplugged")));
    EXPECT_FALSE(unplugged.gate());
    QSignalSpy silent(&unplugged, &NotificationProbe::checked);
    unplugged.check();
    QTest::qWait(50);
    EXPECT_TRUE(silent.isEmpty());
}

TEST_F(NotificationBus, WithoutAServerNothingIsScheduled)
{
    open();
    const QUuid garden = store().addProject(QStringLiteral("Garden"));
    const QUuid beds = store().addList(garden, QStringLiteral("Beds"));
    store().setDeadline(beds, now + 86400);
    store().addItem(beds, QStringLiteral("Dig"));
    DesktopNotificationCentre centre(QDBusConnection::sessionBus(), clock());
    DesktopNotificationProbe probe;
    QSignalSpy checked(&probe, &NotificationProbe::checked);
    // The store has a list with a future deadline and an open task, which does get a request in
    // ClickOpensTheListOnce. Here no server owns the name, the probe reports blocked and nothing
    // becomes pending.
    ReminderScheduler scheduler(&store(), defaults.get(), &centre, &probe, [](const QUuid &) {});
    ASSERT_TRUE(checked.wait(2000)) << "no server answers at once";
    EXPECT_TRUE(checked.takeFirst().at(0).toBool());
    EXPECT_TRUE(centre.pendingIdentifiers().isEmpty());
}

#include "notifications_dbus_test.moc"
