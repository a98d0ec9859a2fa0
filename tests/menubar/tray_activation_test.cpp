// The tray item's activation over D-Bus, as a panel host sends it, opens and
// closes the popup. Runs on an X server with a private session bus on which the
// test itself plays the status-notifier watcher.
#include "panel_fixture.h"

#include "menu_popup.h"
#include "required.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QProcess>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// The watcher's registered items, read over the bus.
QStringList registeredItems(QDBusConnection &bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant().toStringList();
}

} // namespace

class TrayActivationTest : public PanelTest {};

TEST_F(TrayActivationTest, ActivateOpensThePanelAndASecondClosesIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs on an X server (the tray_activation_x11 test)";
    QDBusConnection host = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tray-host"));
    VANTLO_REQUIRE(host.isConnected(), "no session bus");
    // The watcher first, in its own process, as a running panel offers it.
    QProcess watcher;
    watcher.start(QStringLiteral(FAKE_STATUS_WATCHER), {});
    ASSERT_TRUE(watcher.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return host.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value(); },
        10000));

    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"), 1, 1)};
    makePanel(library);
    MenuPopup popup(panel.release());
    QSystemTrayIcon icon;
    icon.setIcon(QIcon(QPixmap(22, 22)));
    popup.attach(&icon);
    icon.show();
    ASSERT_TRUE(MenuPopup::isAvailable());
    QStringList items;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(items = registeredItems(host)).isEmpty(); }, 10000));
    const QString item = items.first();

    const auto activate = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QStringLiteral("Activate"));
        call << 640 << 10;
        host.asyncCall(call); // answered by this very process: never block on it
    };
    activate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup.isOpen(); }, 10000));
    EXPECT_TRUE(popup.panel()->isVisible());
    // Placed on the screen.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(popup.window()->frameGeometry()));
    QTest::qWait(300); // past the click-outside guard
    activate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isOpen(); }, 10000));
    watcher.kill();
    watcher.waitForFinished();
}
