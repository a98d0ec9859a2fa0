/*
 * Checks that a pin action and its window's stay-on-top flag change together, both when toggled on
 * a visible window and when the pin is set before the window is shown.
 */
#include "window_pin.h"

#include <QAction>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

TEST(WindowPin, ToggleSetsFlagLabelAndTooltip)
{
    QWidget window;
    WindowPin pin(&window, false);
    // The flag is read from the native window, and windowHandle() is null until that exists, so
    // the window is shown before the first check.
    window.show();
    QAction *action = pin.action();
    EXPECT_EQ(action->text(), QStringLiteral("Keep on Top"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Keep window on top"));
    EXPECT_EQ(action->property("symbol").toString(), QStringLiteral("pin"));
    EXPECT_FALSE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QSignalSpy changed(&pin, &WindowPin::pinnedChanged);
    action->trigger();
    EXPECT_TRUE(pin.pinned());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(action->text(), QStringLiteral("Unpin Window"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Unpin window"));
    EXPECT_EQ(action->property("symbol").toString(), QStringLiteral("pin.fill"));
    action->trigger();
    EXPECT_FALSE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(WindowPin, PinnedBeforeShownAppliesOnShow)
{
    QWidget window;
    // No native window exists yet, so the pinned state has to be kept until show() creates one.
    WindowPin pin(&window, true);
    window.show();
    EXPECT_TRUE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}
