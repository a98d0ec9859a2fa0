/*
 * Checks where a popup of a given size lands within an available area. An icon rectangle decides
 * first, then the cursor, then the area's top-right corner. The result is centred on its anchor
 * and pushed back inside the area, which may have any origin, negative ones included.
 */
#include "popup_placement.h"

#include <gtest/gtest.h>

namespace {

// Half the odd width is 355 / 2 = 177 in integer division, the offset used in the expected
// positions.
const QSize panel(355, 400);
const QRect screen(0, 0, 1280, 800);
// A top bar of 28 pixels; the rest is available.
const QRect belowTopBar(0, 28, 1280, 772);

bool inside(const QPoint &at, const QSize &size, const QRect &area)
{
    return area.contains(QRect(at, size));
}

} // namespace

TEST(PopupPlacement, UnderAnIconAtTheTopAndOverOneAtTheBottom)
{
    struct Case {
        const char *name;
        QRect icon;
        QRect available;
        QPoint expected;
    };
    // The first icon's middle is 600 + 12 = 612, so the left edge is 612 - 177 = 435. At the top
    // right 1262 - 177 = 1085 would end at 1440, past 1280, so it moves to 925.
    const Case cases[] = {
        {"top, centred under the icon", QRect(600, 2, 24, 24), belowTopBar, QPoint(612 - 177, 28)},
        {"top right, pushed left onto the screen", QRect(1250, 2, 24, 24), belowTopBar, QPoint(1280 - 355, 28)},
        {"top left, pushed right", QRect(4, 2, 24, 24), belowTopBar, QPoint(0, 28)},
        {"bottom, over the icon", QRect(1200, 772, 24, 24), QRect(0, 0, 1280, 770), QPoint(1280 - 355, 770 - 400)},
        {"bottom left", QRect(10, 776, 24, 24), QRect(0, 0, 1280, 772), QPoint(0, 372)},
    };
    for (const Case &c : cases) {
        // The cursor at (5, 5) is there to be ignored, as a usable icon rectangle wins.
        const QPoint at = popupPosition(panel, c.icon, QPoint(5, 5), c.available);
        EXPECT_EQ(at, c.expected) << c.name;
        EXPECT_TRUE(inside(at, panel, c.available)) << c.name;
    }
}

TEST(PopupPlacement, WithoutGeometryAtTheCursorElseTheTopRightCorner)
{
    // An empty or invalid geometry counts as none.
    for (const std::optional<QRect> &none : {std::optional<QRect>(), std::optional<QRect>(QRect()),
                                             std::optional<QRect>(QRect(0, 0, 0, 0))}) {
        EXPECT_EQ(popupPosition(panel, none, QPoint(700, 10), belowTopBar), QPoint(700 - 177, 28));
        // Below the cursor there is no room for 400 pixels, so the panel ends at it: 790 - 400 =
        // 390.
        EXPECT_EQ(popupPosition(panel, none, QPoint(700, 790), screen), QPoint(700 - 177, 390));
        EXPECT_EQ(popupPosition(panel, none, std::nullopt, belowTopBar), QPoint(1280 - 355, 28));
    }
    // A second screen to the right, with its own origin.
    const QRect right(1280, 0, 1920, 1080);
    EXPECT_EQ(popupPosition(panel, std::nullopt, std::nullopt, right), QPoint(1280 + 1920 - 355, 0));
}

TEST(PopupPlacement, AlwaysOnScreen)
{
    const QRect areas[] = {belowTopBar, QRect(1280, 0, 1920, 1080), QRect(-800, -200, 800, 600)};
    for (const QRect &area : areas) {
        // The sweep starts and ends about 100 pixels outside the area, so anchors off the screen
        // are covered too.
        for (int x = area.left() - 100; x <= area.right() + 100; x += 97) {
            for (int y = area.top() - 100; y <= area.bottom() + 100; y += 89) {
                const QPoint icon = popupPosition(panel, QRect(x, y, 22, 22), std::nullopt, area);
                const QPoint cursor = popupPosition(panel, std::nullopt, QPoint(x, y), area);
                EXPECT_TRUE(inside(icon, panel, area)) << x << "," << y;
                EXPECT_TRUE(inside(cursor, panel, area)) << x << "," << y;
            }
        }
    }
    // Larger than the area: its top-left corner.
    EXPECT_EQ(popupPosition(QSize(2000, 2000), QRect(600, 2, 24, 24), std::nullopt, belowTopBar), QPoint(0, 28));
}
