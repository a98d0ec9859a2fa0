/*
 * Runs the tray item on a connection name that no open bus connection has, so the QSystemTrayIcon
 * fallback carries the icon and tool tip. Ticks, library edits and settings go in through the
 * scene, and the draw count tells whether the icon was painted again.
 */
#include "tray_item.h"

#include "app_fixture.h"
#include "delegate.h"
#include "menu_ticker.h"
#include "vantlo_app.h"

#include <QSystemTrayIcon>

#include <gtest/gtest.h>

TEST(TrayItem, ToolTipEachTickIconOnMoodChangeOnly)
{
    Project garden = projectWith(QStringLiteral("Garden"), 3, 2);
    AppScene scene(libraryOf({garden}));
    VantloApp app(*scene.services);
    TrayItem tray(app, QDBusConnection(QStringLiteral("no bus")));
    EXPECT_EQ(tray.drawnMood(), GhostMood::happy);
    EXPECT_EQ(tray.drawCount(), 1);
    EXPECT_EQ(tray.icon()->toolTip(), QStringLiteral("Vantlo, 3 of 5 done"));
    EXPECT_TRUE(tray.icon()->isVisible());
    // A tray image on screen can reopen the main window.
    EXPECT_EQ(bool(app.delegate().reopen()), QSystemTrayIcon::isSystemTrayAvailable());

    Store &store = scene.store();
    store.startTimer(garden.id);
    for (int i = 1; i <= 3; ++i) {
        scene.now += 1;
        app.ticker().tick();
        EXPECT_EQ(tray.icon()->toolTip(), QStringLiteral("Vantlo, 3 of 5 done  \u00B7  0:00:0%1").arg(i));
    }
    // Still the one drawing from construction: three ticks changed the text but not the mood.
    EXPECT_EQ(tray.drawCount(), 1);

    // Another open task: 3 of 6 is calm. The ghost shows with menuGhost off too.
    store.addItem(garden.lists[0].id, QStringLiteral("more"));
    scene.defaults->set(QStringLiteral("menuGhost"), false);
    EXPECT_EQ(tray.drawnMood(), GhostMood::calm);
    // The mood change from 0.6 to 0.5 cost one drawing, and switching menuGhost off added none.
    EXPECT_EQ(tray.drawCount(), 2);

    scene.defaults->set(QStringLiteral("menuBarItem"), false);
    EXPECT_FALSE(tray.icon()->isVisible());
    EXPECT_FALSE(tray.isShown());
}
