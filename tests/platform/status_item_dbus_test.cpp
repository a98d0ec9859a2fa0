// The panel item and its menu as a host meets them on a private session bus.
#include "dbus_menu.h"
#include "dbus_status_item.h"
#include "required.h"
#include "status_host.h"

#include <QAction>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// ARGB32 stores colours without multiplying them by alpha, so a half-transparent colour keeps its
// own channel values for the byte checks on the wire.
QImage filled(int pixels, QColor color)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The item and the host sit on two separately named connections, so calls between them really
// cross the bus although both live in this process. The actions are declared before the item and
// so outlive it.
struct ItemScene {
    QDBusConnection app = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("item-app"));
    StatusHost host{QStringLiteral("item-host")};
    FakeWatcher watcher;
    QAction open{QStringLiteral("Open Vantlo")};
    QAction quit{QStringLiteral("Quit Vantlo")};
    std::unique_ptr<DBusStatusItem> item;

    ItemScene(bool withWatcher = true)
    {
        // The watcher has to be on the bus before the item is built: the tests read hasWatcher()
        // straight after construction, without running the event loop.
        if (withWatcher)
            host.serveWatcher(watcher);
        item = std::make_unique<DBusStatusItem>(app, QList<QAction *>{&open, &quit}, QStringLiteral("vantlo"),
                                                QStringLiteral("Vantlo"));
    }
    ~ItemScene()
    {
        // The item is destroyed while its connection is still open. Closing the connection by name
        // afterwards lets the next scene start with a fresh one under the same name.
        item.reset();
        QDBusConnection::disconnectFromBus(app.name());
    }
    QString service() const { return item->serviceName(); }
};

} // namespace

TEST(StatusItemDBus, RegistersAndPublishesEveryPropertyOnTheWire)
{
    ItemScene s;
    VANTLO_REQUIRE(s.app.isConnected() && s.host.bus.isConnected(), "no session bus");
    ASSERT_TRUE(s.item->isExported());
    EXPECT_TRUE(s.item->hasWatcher());
    // The spy is attached before the item is wanted, so the count of one below covers the whole
    // way to being shown.
    QSignalSpy shown(s.item.get(), &StatusItem::shownChanged);
    s.item->setIcon({filled(16, QColor(0x42, 0x80, 0xe8)), filled(22, QColor(0x11, 0x22, 0x33, 0x80))});
    s.item->setToolTip(QStringLiteral("Vantlo"), QStringLiteral("2 of 5 done"));
    s.item->setLabel(QStringLiteral("2 of 5 done"), QStringLiteral("5 of 5 done"));
    s.item->setWanted(true);
    // Being shown depends on an exchange over the bus, so the event loop has to run first. The
    // 5000 ms are an upper limit, not a fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.item->isShown(); }, 5000));
    EXPECT_EQ(shown.size(), 1);
    // Registered under its own name, which it owns.
    EXPECT_EQ(s.watcher.items(), QStringList{s.service()});
    EXPECT_TRUE(s.service().startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));
    EXPECT_TRUE(s.host.bus.interface()->isServiceRegistered(s.service()).value());

    const QVariantMap all = s.host.properties(s.service());
    EXPECT_EQ(all.value(QStringLiteral("Category")).toString(), QStringLiteral("ApplicationStatus"));
    EXPECT_EQ(all.value(QStringLiteral("Id")).toString(), QStringLiteral("vantlo"));
    EXPECT_EQ(all.value(QStringLiteral("Title")).toString(), QStringLiteral("Vantlo"));
    EXPECT_EQ(all.value(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    // Compared as a variant on purpose: a missing property gives an invalid variant, which differs
    // from false, while toBool() would turn both into false.
    EXPECT_EQ(all.value(QStringLiteral("ItemIsMenu")), QVariant(false));
    EXPECT_EQ(all.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));
    EXPECT_EQ(all.value(QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("2 of 5 done"));
    EXPECT_EQ(all.value(QStringLiteral("XAyatanaLabelGuide")).toString(), QStringLiteral("5 of 5 done"));
    EXPECT_EQ(all.value(QStringLiteral("IconName")).toString(), QString());

    // a(iiay): each size in ARGB, most significant byte first, alpha unpremultiplied.
    const QDBusArgument icon = all.value(QStringLiteral("IconPixmap")).value<QDBusArgument>();
    // The signature is read from the raw argument, before the cast turns it into C++ types,
    // because a host depends on the exact wire type.
    EXPECT_EQ(icon.currentSignature(), QStringLiteral("a(iiay)"));
    const auto sizes = qdbus_cast<DBusImages>(icon);
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes[0].width, 16);
    EXPECT_EQ(sizes[0].height, 16);
    ASSERT_EQ(sizes[0].pixels.size(), 16 * 16 * 4);
    // The bytes are alpha, red, green, blue: the colour was given without alpha and is therefore
    // opaque, ff, followed by 42 80 e8.
    EXPECT_EQ(sizes[0].pixels.left(4), QByteArray("\xff\x42\x80\xe8", 4));
    EXPECT_EQ(sizes[1].width, 22);
    // Alpha 80 comes first and 11 22 33 follow unscaled. Premultiplied, they would be about 09 11
    // 1a.
    EXPECT_EQ(sizes[1].pixels.left(4), QByteArray("\x80\x11\x22\x33", 4));

    const QDBusArgument tip = all.value(QStringLiteral("ToolTip")).value<QDBusArgument>();
    EXPECT_EQ(tip.currentSignature(), QStringLiteral("(sa(iiay)ss)"));
    const auto toolTip = qdbus_cast<DBusToolTip>(tip);
    EXPECT_EQ(toolTip.title, QStringLiteral("Vantlo"));
    EXPECT_EQ(toolTip.text, QStringLiteral("2 of 5 done"));
    EXPECT_TRUE(toolTip.icon.isEmpty());
}

TEST(StatusItemDBus, SignalsGoOutOnlyForChangedValues)
{
    ItemScene s;
    VANTLO_REQUIRE(s.app.isConnected(), "no session bus");
    s.item->setLabel(QStringLiteral("a"), QStringLiteral("b"));
    s.item->setWanted(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.item->isShown(); }, 5000));
    // Listening begins once the item is shown, so that what it sends while registering does not
    // mix with the signals under test.
    ASSERT_TRUE(s.host.listen(s.service()));
    s.host.signalsSoFar(s.service());

    // None of these three calls changes a value: the label is the one set above, and an untouched
    // item already has its title as tooltip title, no tooltip text and no icon.
    s.item->setLabel(QStringLiteral("a"), QStringLiteral("b"));
    s.item->setToolTip(QStringLiteral("Vantlo"), QString());
    s.item->setIcon({});
    EXPECT_TRUE(s.host.signalsSoFar(s.service()).isEmpty());

    s.item->setLabel(QStringLiteral("0:00:01"), QStringLiteral("0:00:00"));
    s.item->setToolTip(QStringLiteral("Vantlo"), QStringLiteral("0:00:01"), false); // read, not announced
    EXPECT_EQ(s.host.signalsSoFar(s.service()), QStringList{QStringLiteral("XAyatanaNewLabel")});
    // The signal carries the new label and its guide, in that order, so a host need not read the
    // properties back.
    EXPECT_EQ(s.host.messages.last().arguments(),
              (QVariantList{QStringLiteral("0:00:01"), QStringLiteral("0:00:00")}));
    const auto tip = qdbus_cast<DBusToolTip>(s.host.property(s.service(), QStringLiteral("ToolTip")));
    EXPECT_EQ(tip.text, QStringLiteral("0:00:01"));

    // The list of names starts afresh here, so the comparison below covers just the calls that
    // follow.
    s.host.names.clear();
    s.item->setToolTip(QStringLiteral("Vantlo"), QStringLiteral("1 of 2 done"));
    s.item->setIcon({filled(16, Qt::blue)});
    // filled() builds a new image each time, so a single NewIcon shows that icons are compared by
    // their pixels and not by image identity.
    s.item->setIcon({filled(16, Qt::blue)});
    EXPECT_EQ(s.host.signalsSoFar(s.service()), (QStringList{QStringLiteral("NewToolTip"), QStringLiteral("NewIcon")}));
}

TEST(StatusItemDBus, RegistersAgainWithEachNewWatcherAndLeavesWhenNotWanted)
{
    ItemScene s;
    VANTLO_REQUIRE(s.app.isConnected(), "no session bus");
    s.item->setWanted(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.item->isShown(); }, 5000));

    // The panel restarts: its watcher leaves, a new one comes on another connection.
    ASSERT_TRUE(s.host.bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    // Losing the watcher's name is enough to make the item count as not shown; nobody calls the
    // item here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.item->isShown(); }, 5000));
    StatusHost restarted(QStringLiteral("item-host-2"));
    FakeWatcher second;
    ASSERT_TRUE(restarted.serveWatcher(second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.item->isShown(); }, 5000));
    EXPECT_EQ(second.items(), QStringList{s.service()});

    // Not wanted: its name goes, which is how a watcher drops an item.
    s.item->setWanted(false);
    // This is checked without waiting: the item's own state changes within setWanted(). The
    // release of the name is observed over another connection and therefore gets a wait.
    EXPECT_FALSE(s.item->isShown());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !restarted.bus.interface()->isServiceRegistered(s.service()).value(); }, 5000));
    s.item->setWanted(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.item->isShown(); }, 5000));
    // The fake watcher keeps earlier entries, so the list counts registrations: one when this
    // watcher appeared and one after the item was wanted again, both under the same name.
    EXPECT_EQ(second.items(), (QStringList{s.service(), s.service()}));
}

TEST(StatusItemDBus, WithoutAWatcherItWaitsForOne)
{
    ItemScene s(false);
    VANTLO_REQUIRE(s.app.isConnected(), "no session bus");
    EXPECT_FALSE(s.item->hasWatcher());
    s.item->setWanted(true);
    // There is no event to wait for when nothing should happen, so the loop runs for a short while
    // to give a mistaken registration the chance to show.
    QTest::qWait(50);
    EXPECT_FALSE(s.item->isShown());
    ASSERT_TRUE(s.host.serveWatcher(s.watcher));
    // setWanted() is not called again: the item has to remember the earlier wish and register by
    // itself once a watcher appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.item->isShown(); }, 5000));
    EXPECT_EQ(s.watcher.items(), QStringList{s.service()});
}

TEST(StatusItemDBus, HostCallsReachTheItemWithTheirPoint)
{
    ItemScene s;
    VANTLO_REQUIRE(s.app.isConnected(), "no session bus");
    s.item->setWanted(true);
    QSignalSpy activated(s.item.get(), &StatusItem::activated);
    QSignalSpy secondary(s.item.get(), &StatusItem::secondaryActivated);
    QSignalSpy context(s.item.get(), &StatusItem::contextMenuRequested);
    const QString service = s.service();
    EXPECT_EQ(s.host.itemCall(service, QStringLiteral("Activate"), {640, 12}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(s.host.itemCall(service, QStringLiteral("SecondaryActivate"), {5, 6}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(s.host.itemCall(service, QStringLiteral("ContextMenu"), {7, 8}).type(), QDBusMessage::ReplyMessage);
    // Scroll takes a distance and a direction instead of a point. No signal is expected from it
    // here, but the host must still get a normal reply and not an error.
    EXPECT_EQ(s.host.itemCall(service, QStringLiteral("Scroll"), {120, QStringLiteral("vertical")}).type(),
              QDBusMessage::ReplyMessage);
    // The counts are read without another wait, so each signal must have been emitted by the time
    // the calls have returned.
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toPoint(), QPoint(640, 12));
    ASSERT_EQ(secondary.size(), 1);
    EXPECT_EQ(secondary[0][0].toPoint(), QPoint(5, 6));
    ASSERT_EQ(context.size(), 1);
    EXPECT_EQ(context[0][0].toPoint(), QPoint(7, 8));
}

TEST(StatusItemDBus, TheMenuLaysOutItsActionsAndRunsClicks)
{
    ItemScene s;
    VANTLO_REQUIRE(s.app.isConnected(), "no session bus");
    s.item->setWanted(true);
    const QString service = s.service();
    DBusMenu::registerTypes();

    // The arguments are the parent id, the depth and the wanted property names: 0 is the root, -1
    // asks for all levels, and an empty list asks for all properties.
    const QDBusMessage layout = s.host.menuCall(service, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    EXPECT_EQ(layout.signature(), QStringLiteral("u(ia{sv}av)"));
    // The reply starts with the layout's revision number, so the layout itself is the second
    // argument.
    const auto root = qdbus_cast<DBusMenuLayout>(layout.arguments().at(1));
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.properties.value(QStringLiteral("children-display")).toString(), QStringLiteral("submenu"));
    ASSERT_EQ(root.children.size(), 2);
    // Ids follow the order in which the actions were handed over, starting at 1 because 0 is the
    // root: Open is 1 and Quit is 2. The calls below rely on this.
    EXPECT_EQ(root.children[0].id, 1);
    EXPECT_EQ(root.children[0].properties.value(QStringLiteral("label")).toString(), QStringLiteral("Open Vantlo"));
    EXPECT_EQ(root.children[1].properties.value(QStringLiteral("label")).toString(), QStringLiteral("Quit Vantlo"));
    // Depth 0: the root alone.
    const auto shallow =
        qdbus_cast<DBusMenuLayout>(s.host.menuCall(service, QStringLiteral("GetLayout"), {0, 0, QStringList()}).arguments().at(1));
    EXPECT_TRUE(shallow.children.isEmpty());

    // Id 9 does not exist and is left out without failing the call, so two requested ids give one
    // entry. The name filter reduces that entry to its label.
    const QDBusMessage group = s.host.menuCall(service, QStringLiteral("GetGroupProperties"),
                                               {QVariant::fromValue(QList<int>{2, 9}), QStringList{QStringLiteral("label")}});
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage);
    const auto items = qdbus_cast<DBusMenuItems>(group.arguments().first());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].id, 2);
    EXPECT_EQ(items[0].properties, (QVariantMap{{QStringLiteral("label"), QStringLiteral("Quit Vantlo")}}));
    const QDBusMessage label = s.host.menuCall(service, QStringLiteral("GetProperty"), {1, QStringLiteral("label")});
    EXPECT_EQ(label.arguments().value(0).value<QDBusVariant>().variant().toString(), QStringLiteral("Open Vantlo"));
    EXPECT_EQ(s.host.menuCall(service, QStringLiteral("AboutToShow"), {0}).arguments().value(0), QVariant(false));

    QSignalSpy quit(&s.quit, &QAction::triggered);
    QSignalSpy open(&s.open, &QAction::triggered);
    // Event declares its data as a variant. The extra QDBusVariant makes it travel as one, where a
    // plain QVariant would be sent as the integer inside it.
    const QVariant noData = QVariant::fromValue(QDBusVariant(QVariant(0)));
    // Hovering is accepted but must not trigger the action, which the count of zero for Open
    // confirms further down.
    EXPECT_EQ(s.host.menuCall(service, QStringLiteral("Event"), {1, QStringLiteral("hovered"), noData, 0u}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(s.host.menuCall(service, QStringLiteral("Event"), {2, QStringLiteral("clicked"), noData, 0u}).type(),
              QDBusMessage::ReplyMessage);
    // The reply does not promise that the action has already run, so the trigger is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return quit.size() == 1; }, 5000));
    EXPECT_EQ(open.size(), 0);
    const QDBusMessage unknown = s.host.menuCall(service, QStringLiteral("Event"), {7, QStringLiteral("clicked"), noData, 0u});
    EXPECT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
    // Leaves time for a late trigger, so the unchanged counts show that the refused click ran
    // neither action.
    QTest::qWait(20);
    EXPECT_EQ(quit.size(), 1);
    EXPECT_EQ(open.size(), 0);

    const QVariantMap menu = qdbus_cast<QVariantMap>(
        s.host.call(service, QStringLiteral("/MenuBar"), QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("GetAll"), {QStringLiteral("com.canonical.dbusmenu")})
            .arguments()
            .value(0));
    EXPECT_EQ(menu.value(QStringLiteral("Version")).toUInt(), 3u);
    EXPECT_EQ(menu.value(QStringLiteral("Status")).toString(), QStringLiteral("normal"));
}

TEST(StatusItemDBus, MenuLabelsMarkMnemonicsTheHostsWay)
{
    struct Case {
        const char *text;
        const char *label;
    };
    // Qt marks a mnemonic with & and the menu protocol with _. A literal underscore must therefore
    // be doubled, && becomes a plain &, and a trailing & with no letter to mark is dropped.
    for (const Case &c : {Case{"Open Vantlo", "Open Vantlo"}, Case{"&Open", "_Open"}, Case{"snake_case", "snake__case"},
                          Case{"Fish && Chips", "Fish & Chips"}, Case{"trailing&", "trailing"}}) {
        QAction action(QString::fromUtf8(c.text));
        DBusMenu menu({&action});
        EXPECT_EQ(menu.properties(1, {})->value(QStringLiteral("label")).toString(), QString::fromUtf8(c.label)) << c.text;
    }
    // A hidden or disabled action still takes its id and is described through its properties
    // instead of being left out.
    QAction hidden(QStringLiteral("Hidden"));
    hidden.setVisible(false);
    hidden.setEnabled(false);
    DBusMenu menu({&hidden});
    EXPECT_EQ(menu.properties(1, {})->value(QStringLiteral("visible")), QVariant(false));
    EXPECT_EQ(menu.properties(1, {})->value(QStringLiteral("enabled")), QVariant(false));
    // With one action, 1 is the only id besides the root, so asking for 2 or 5 gives an empty
    // result that tests as false.
    EXPECT_FALSE(menu.properties(2, {}));
    EXPECT_FALSE(menu.layout(5, -1, {}));
}
