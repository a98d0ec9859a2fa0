// The tray item as a panel host meets it on a private session bus: its label,
// icon and tool tip following the tray settings and the clock, its activation
// opening the panel, and its menu.
#include "tray_item.h"

#include "app_fixture.h"
#include "dbus_status_item.h"
#include "menu_bar_settings.h"
#include "menu_panel.h"
#include "menu_popup.h"
#include "menu_ticker.h"
#include "popup_placement.h"
#include "required.h"
#include "screenshots.h"
#include "status_host.h"
#include "vantlo_app.h"

#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two spaces, a middle dot and two spaces stand between the progress and the clock. The expected
// strings are built with it, so a change of spacing in the label fails the tests as well.
const QString dot = QStringLiteral("  \u00B7  ");

// Puts an application and its tray item on one bus connection and a host with a watcher on
// another, so whatever a test reads has crossed the bus. Members are initialised in declaration
// order, which means the scene, both connections and the watcher exist before the constructor body
// builds the app from the scene's services and the tray from the app.
struct TrayScene {
    explicit TrayScene(const Store::Library &library, bool withWatcher = true)
        : scene(library)
    {
        // Served before the tray item is built, so a watcher is already there when the item first
        // looks for one. Passing false leaves the bus without it, and that brings up the fallback
        // icon.
        if (withWatcher)
            host.serveWatcher(watcher);
        app = std::make_unique<VantloApp>(*scene.services);
        tray = std::make_unique<TrayItem>(*app, bus);
    }
    // The tray goes before the app it was built from, and both go before the connection is closed
    // under them. Left to the members' own destruction, they would outlive the disconnect. Closing
    // by name also matters for the next test: connectToBus with a name still in use hands back the
    // old connection instead of opening a new one.
    ~TrayScene()
    {
        tray.reset();
        app.reset();
        QDBusConnection::disconnectFromBus(bus.name());
    }
    bool connected() const { return bus.isConnected() && host.bus.isConnected(); }
    QString service() const { return tray->statusItem()->serviceName(); }
    // Spins the event loop for up to five seconds, because registering with the watcher takes
    // messages in both directions. False means the time ran out.
    bool shown() { return QTest::qWaitFor([&] { return tray->isShown(); }, 5000); }
    QString label() { return host.property(service(), QStringLiteral("XAyatanaLabel")).toString(); }
    QString guide() { return host.property(service(), QStringLiteral("XAyatanaLabelGuide")).toString(); }
    // A structure or an array arrives inside the variant still marshalled, so it takes qdbus_cast
    // to turn it into the C++ type; the plain strings above need no more than toString.
    DBusToolTip toolTip() { return qdbus_cast<DBusToolTip>(host.property(service(), QStringLiteral("ToolTip"))); }
    DBusImages icon() { return qdbus_cast<DBusImages>(host.property(service(), QStringLiteral("IconPixmap"))); }

    AppScene scene;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tray-app"));
    StatusHost host{QStringLiteral("tray-host")};
    FakeWatcher watcher;
    std::unique_ptr<VantloApp> app;
    std::unique_ptr<TrayItem> tray;
};

// Keeps the order of the images, so comparing the result checks the order of the sizes along with
// the sizes.
QList<int> widths(const DBusImages &images)
{
    QList<int> all;
    for (const DBusImage &image : images)
        all << image.width;
    return all;
}

// Turns published bytes back into an image. Each pixel is four bytes, alpha first, while
// Format_ARGB32 holds a pixel as one number in the machine's own byte order; FF 10 20 30 becomes
// 0xFF102030 on either kind of machine. The read pointer runs on from row to row without a reset,
// so the rows must be packed and the array must hold width × height × 4 bytes.
QImage decoded(const DBusImage &image)
{
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    const auto *from = reinterpret_cast<const uchar *>(image.pixels.constData());
    for (int y = 0; y < image.height; ++y) {
        auto *row = reinterpret_cast<quint32 *>(out.scanLine(y));
        for (int x = 0; x < image.width; ++x, from += 4)
            row[x] = qFromBigEndian<quint32>(from);
    }
    return out;
}

} // namespace

TEST(TrayItemDBus, LabelFollowsTheStyleTheTimerAndTheGhost)
{
    TrayScene t(libraryOf({projectWith(QStringLiteral("Garden"), 2, 3)}));
    VANTLO_REQUIRE(t.connected(), "no session bus");
    ASSERT_TRUE(t.shown());
    EXPECT_EQ(t.tray->icon(), nullptr); // no fallback beside our own item
    EXPECT_EQ(t.watcher.items(), QStringList{t.service()});
    EXPECT_EQ(t.label(), QStringLiteral("2 of 5 done"));
    // The guide is the label with its digits set to zero, a text whose width a host can reserve so
    // the panel does not shift as the numbers change.
    EXPECT_EQ(t.guide(), QStringLiteral("0 of 0 done"));
    EXPECT_EQ(t.toolTip().title, QStringLiteral("Vantlo"));
    EXPECT_EQ(t.toolTip().text, QStringLiteral("2 of 5 done"));
    // Four sizes in rising order; the comparison below relies on pixmaps() returning them in the
    // same order.
    EXPECT_EQ(widths(t.icon()), (QList<int>{16, 22, 32, 48}));
    EXPECT_EQ(t.icon(), DBusImages{} << DBusImage::from(TrayItem::pixmaps(GhostMood::calm)[0])
                                     << DBusImage::from(TrayItem::pixmaps(GhostMood::calm)[1])
                                     << DBusImage::from(TrayItem::pixmaps(GhostMood::calm)[2])
                                     << DBusImage::from(TrayItem::pixmaps(GhostMood::calm)[3]));

    // Every style, and the settings' preview showing the same title and mood.
    MenuBarSettings settings(t.scene.store(), *t.scene.defaults);
    settings.show(); // a page follows the settings while it is seen
    struct Case {
        const char *style;
        QString label;
        QString guide;
    };
    // Two done and three open give 2/5, 2 × 100 / 5 = 40% and 5 - 2 = 3 left. The row "full" comes
    // last on purpose: the steps after the loop expect the label "2 of 5 done" without setting the
    // style again.
    for (const Case &c : {Case{"fraction", QStringLiteral("2/5"), QStringLiteral("0/0")},
                          Case{"percent", QStringLiteral("40%"), QStringLiteral("000%")},
                          Case{"left", QStringLiteral("3 left"), QStringLiteral("0 left")},
                          Case{"none", QString(), QString()},
                          Case{"full", QStringLiteral("2 of 5 done"), QStringLiteral("0 of 0 done")}}) {
        t.scene.defaults->set(QStringLiteral("menuProgress"), QString::fromLatin1(c.style));
        EXPECT_EQ(t.label(), c.label) << c.style;
        EXPECT_EQ(t.guide(), c.guide) << c.style;
        EXPECT_EQ(t.toolTip().text, c.label) << c.style;
        EXPECT_EQ(settings.previewTitle(), c.label) << c.style;
        EXPECT_EQ(settings.preview()->accessibleName(), c.label) << c.style;
        EXPECT_EQ(settings.previewMood(), t.app->mood()) << c.style;
    }

    // The ghost off: no icon beside a title; with no title the ghost shows anyway.
    ASSERT_TRUE(t.host.listen(t.service()));
    t.scene.defaults->set(QStringLiteral("menuGhost"), false);
    EXPECT_TRUE(t.icon().isEmpty());
    EXPECT_EQ(t.label(), QStringLiteral("2 of 5 done"));
    // The label and tool tip texts are the same with the ghost off, so the icon is the one thing
    // announced.
    EXPECT_EQ(t.host.signalsSoFar(t.service()), QStringList{QStringLiteral("NewIcon")});
    t.scene.defaults->set(QStringLiteral("menuProgress"), QStringLiteral("none"));
    EXPECT_EQ(widths(t.icon()), (QList<int>{16, 22, 32, 48}));
    // Both settings go back to where they were, so that the timer checks below start from the full
    // title with the ghost on.
    t.scene.defaults->set(QStringLiteral("menuProgress"), QStringLiteral("full"));
    t.scene.defaults->set(QStringLiteral("menuGhost"), true);

    // A running timer joins the label while showMenuTime is on; a paused one says so.
    Store &store = t.scene.store();
    store.startTimer(t.scene.store().committed().projects[0].id);
    EXPECT_EQ(t.label(), QStringLiteral("2 of 5 done") + dot + QStringLiteral("0:00:00"));
    EXPECT_EQ(t.guide(), QStringLiteral("0 of 0 done") + dot + QStringLiteral("0:00:00"));
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Moving the scene's clock does not change
    // the label by itself; the tick after it does.
    t.scene.now += 3725;
    t.app->ticker().tick();
    EXPECT_EQ(t.label(), QStringLiteral("2 of 5 done") + dot + QStringLiteral("1:02:05"));
    // Pausing reaches the label without a tick. The guide takes the word "Paused" too and zeroes
    // just the digits, since the word adds to the width.
    store.pauseTimer();
    EXPECT_EQ(t.label(), QStringLiteral("2 of 5 done") + dot + QStringLiteral("Paused 1:02:05"));
    EXPECT_EQ(t.guide(), QStringLiteral("0 of 0 done") + dot + QStringLiteral("Paused 0:00:00"));
    t.scene.defaults->set(QStringLiteral("showMenuTime"), false);
    EXPECT_EQ(t.label(), QStringLiteral("2 of 5 done"));
    // The preview never carries the clock.
    EXPECT_EQ(settings.previewTitle(), QStringLiteral("2 of 5 done"));
}

TEST(TrayItemDBus, ASecondsTickSendsOneLabelSignalAndNothingElse)
{
    TrayScene t(libraryOf({projectWith(QStringLiteral("Garden"), 2, 3)}));
    VANTLO_REQUIRE(t.connected(), "no session bus");
    ASSERT_TRUE(t.shown());
    Store &store = t.scene.store();
    // A copy, not a reference, so the ids used further down stay valid while the store changes its
    // library.
    const Project garden = store.committed().projects[0];
    store.startTimer(garden.id);
    ASSERT_TRUE(t.host.listen(t.service()));
    // The returned list is not needed here. What has been recorded so far is dropped by the two
    // clears, so the loop counts nothing but what its own ticks send.
    t.host.signalsSoFar(t.service());
    t.host.names.clear();
    t.host.messages.clear();
    for (int i = 1; i <= 3; ++i) {
        t.scene.now += 1;
        t.app->ticker().tick();
        const QString label = QStringLiteral("2 of 5 done") + dot + QStringLiteral("0:00:0%1").arg(i);
        // The names pile up over the rounds: after tick i the list must be exactly i label
        // signals. A single NewToolTip or NewIcon among them would break the equality.
        ASSERT_EQ(t.host.signalsSoFar(t.service()), QStringList(i, QStringLiteral("XAyatanaNewLabel"))) << i;
        // The signal carries the label and the guide as arguments, so a host need not read them
        // back. The guide is the same in each round because the clock's digits are zeros in it.
        EXPECT_EQ(t.host.messages.last().arguments(),
                  (QVariantList{label, QStringLiteral("0 of 0 done") + dot + QStringLiteral("0:00:00")}));
        // The tool tip is read as it is now, unannounced.
        EXPECT_EQ(t.toolTip().text, label);
    }

    // A change of the library is announced: label, tool tip and, for a new mood, the icon.
    t.host.names.clear();
    // The first two items are done, so index 2 is an open one. Toggling it moves the share from
    // 0.4 to 0.6, across the limit of 0.5, and the mood from calm to happy.
    store.toggleItem(garden.lists[0].items[2].id); // 3 of 5: happy
    const QStringList changed = t.host.signalsSoFar(t.service());
    EXPECT_EQ(changed.count(QStringLiteral("XAyatanaNewLabel")), 1);
    EXPECT_EQ(changed.count(QStringLiteral("NewToolTip")), 1);
    EXPECT_EQ(changed.count(QStringLiteral("NewIcon")), 1);
    // Together with the three counts above this rules out any further signal, without fixing the
    // order in which they come.
    EXPECT_EQ(changed.size(), 3);
    EXPECT_EQ(t.icon()[0], DBusImage::from(TrayItem::pixmaps(GhostMood::happy)[0]));

    // Stopping the session is no tick either: the tool tip is announced.
    t.host.names.clear();
    // The share stays 3 of 5, hence no NewIcon. The clock leaves the text, which changes both the
    // label and the tool tip.
    store.stopTimer();
    EXPECT_EQ(t.host.signalsSoFar(t.service()),
              (QStringList{QStringLiteral("NewToolTip"), QStringLiteral("XAyatanaNewLabel")}));
}

TEST(TrayItemDBus, ActivateOpensThePanelAtThePointAndMenuEntriesAct)
{
    TrayScene t(libraryOf({projectWith(QStringLiteral("Garden"), 2, 3)}));
    VANTLO_REQUIRE(t.connected(), "no session bus");
    ASSERT_TRUE(t.shown());
    MenuPopup popup(new MenuPanel(t.scene.store(), *t.scene.defaults, [](QUuid) {}, [] {}, [] {}));
    t.tray->setPopup(&popup);

    const QPoint point(500, 4);
    // The type is checked because a D-Bus call the item does not handle comes back as an error
    // message, not as a reply.
    EXPECT_EQ(t.host.itemCall(t.service(), QStringLiteral("Activate"), {point.x(), point.y()}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(popup.isOpen());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected place comes from popupPosition with the window's real size, so the check holds
    // on any screen. The next line pins one number: a click at y = 4 opens the window at y = 5.
    EXPECT_EQ(popup.window()->pos(), popupPosition(popup.window()->size(), std::nullopt, point, available));
    EXPECT_EQ(popup.window()->pos().y(), point.y() + 1); // below a point in the upper half
    // A second activation while the panel is open closes it, so the call works as a toggle.
    t.host.itemCall(t.service(), QStringLiteral("Activate"), {point.x(), point.y()});
    EXPECT_FALSE(popup.isOpen());
    QTest::qWait(300); // past the click-outside guard
    // From a point low on the screen it opens above it.
    const QPoint low(100, available.bottom() - 2);
    t.host.itemCall(t.service(), QStringLiteral("Activate"), {low.x(), low.y()});
    ASSERT_TRUE(popup.isOpen());
    EXPECT_EQ(popup.window()->pos(), popupPosition(popup.window()->size(), std::nullopt, low, available));
    popup.close();

    // The host asks for the menu: ours, at its point; its entries, and the middle click, act.
    QSignalSpy open(t.tray.get(), &TrayItem::openRequested);
    QSignalSpy quit(t.tray.get(), &TrayItem::quitRequested);
    t.host.itemCall(t.service(), QStringLiteral("ContextMenu"), {40, 30});
    EXPECT_TRUE(t.tray->menu()->isVisible());
    t.tray->menu()->hide();
    // The event's data argument has the D-Bus type variant. The value has to be wrapped in
    // QDBusVariant to be sent as one; a bare 0 would go out as a plain integer and change the
    // call's signature. For the same reason the timestamp is written 0u, an unsigned number.
    const QVariant noData = QVariant::fromValue(QDBusVariant(QVariant(0)));
    // Menu entry 1 asks to open and entry 2 to quit. The signals are waited for, as they need not
    // have been emitted by the time the call returns.
    t.host.menuCall(t.service(), QStringLiteral("Event"), {1, QStringLiteral("clicked"), noData, 0u});
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.size() == 1; }, 5000));
    t.host.menuCall(t.service(), QStringLiteral("Event"), {2, QStringLiteral("clicked"), noData, 0u});
    EXPECT_TRUE(QTest::qWaitFor([&] { return quit.size() == 1; }, 5000));
    t.host.itemCall(t.service(), QStringLiteral("SecondaryActivate"), {1, 1});
    EXPECT_EQ(open.size(), 2);
    // Scrolling must have no effect: the panel stays closed and both counts keep their values from
    // before.
    t.host.itemCall(t.service(), QStringLiteral("Scroll"), {1, QStringLiteral("vertical")});
    EXPECT_FALSE(popup.isOpen());
    EXPECT_EQ(open.size(), 2);
    EXPECT_EQ(quit.size(), 1);
}

TEST(TrayItemDBus, WithoutAWatcherTheFallbackServesUntilOneComes)
{
    TrayScene t(libraryOf({projectWith(QStringLiteral("Garden"), 2, 3)}), false);
    VANTLO_REQUIRE(t.connected(), "no session bus");
    // With no watcher on the bus the QSystemTrayIcon takes over. Its tool tip is a single string,
    // so the application's name is put in front of the progress, where the D-Bus tool tip has a
    // title of its own.
    ASSERT_NE(t.tray->icon(), nullptr);
    EXPECT_EQ(t.tray->icon()->toolTip(), QStringLiteral("Vantlo, 2 of 5 done"));
    EXPECT_FALSE(t.tray->statusItem()->isShown());
    ASSERT_TRUE(t.host.serveWatcher(t.watcher));
    // The item learns of the new watcher through the event loop, hence the wait. Once it is shown
    // the fallback icon is gone, so the tray does not end up with two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.tray->statusItem()->isShown(); }, 5000));
    EXPECT_EQ(t.tray->icon(), nullptr);
    EXPECT_EQ(t.watcher.items(), QStringList{t.service()});

    // The setting off takes the item out of the panel; on again, it comes back.
    t.scene.defaults->set(QStringLiteral("menuBarItem"), false);
    EXPECT_FALSE(t.tray->isShown());
    // The bus itself is asked, through the host's connection, whether the item's name is still
    // owned. Giving up a name is seen there with a delay, so the test polls.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t.host.bus.interface()->isServiceRegistered(t.service()).value(); }, 5000));
    t.scene.defaults->set(QStringLiteral("menuBarItem"), true);
    EXPECT_TRUE(t.shown());
    // One entry before, two now: turning the setting on registers the item with the watcher again.
    EXPECT_EQ(t.watcher.items().size(), 2);
}

TEST(TrayItemDBus, GalleryThePreviewBesideWhatTheItemPublishes)
{
    TrayScene t(libraryOf({projectWith(QStringLiteral("Garden"), 2, 3)}));
    VANTLO_REQUIRE(t.connected(), "no session bus");
    ASSERT_TRUE(t.shown());
    t.scene.store().startTimer(t.scene.store().committed().projects[0].id);
    // 754 seconds are 12 minutes and 34 seconds, the 0:12:34 expected in the label below.
    t.scene.now += 754;
    t.app->ticker().tick();

    // Declared after the scene and therefore destroyed before it, taking its child widgets along
    // while the store and the defaults that the settings page was given still exist.
    QWidget gallery;
    auto *layout = new QVBoxLayout(&gallery);
    auto *settings = new MenuBarSettings(t.scene.store(), *t.scene.defaults);
    layout->addWidget(settings);
    // What a host draws from: the icon sizes, then the label text, as read over the bus.
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("publishedItem"));
    bar->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(bar);
    row->addWidget(new QLabel(QStringLiteral("Published:")));
    // The pictures are rebuilt from the bytes read over the bus and not taken from
    // TrayItem::pixmaps, so a wrong byte order would show in the screenshot as wrong colours.
    for (const DBusImage &image : t.icon()) {
        auto *icon = new QLabel;
        icon->setPixmap(QPixmap::fromImage(decoded(image)));
        row->addWidget(icon);
    }
    auto *label = new QLabel(t.label());
    // A QLabel otherwise guesses whether its text is rich text; this shows the characters exactly
    // as published.
    label->setTextFormat(Qt::PlainText);
    label->setFont(MenuLabel::titleFont());
    row->addWidget(label);
    row->addStretch();
    layout->addWidget(bar);
    gallery.resize(640, 420);
    EXPECT_EQ(label->text(), QStringLiteral("2 of 5 done") + dot + QStringLiteral("0:12:34"));
    saveScreenshots(&gallery, QStringLiteral("tray-item"), QStringLiteral("preview-and-label"));
}
