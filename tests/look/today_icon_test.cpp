/*
 * Renders the 28-pixel icon and probes single pixels for the disc, the faint square behind it and
 * the clear corner, in light and dark.
 */
#include "today_icon.h"

#include "look_fixture.h"
#include "symbols.h"

#include <gtest/gtest.h>

namespace {

class TodayIconTest : public LookTest {};

TEST_F(TodayIconTest, SunOnOrange)
{
    TodayIcon icon(28);
    EXPECT_EQ(icon.property("symbol").toString(), QStringLiteral("sun.max.fill"));
    EXPECT_EQ(icon.size(), QSize(28, 28));
    // Both sizes scale with the icon: 28 * 0.55 = 15.4 and 28 * 0.29 = 8.12.
    EXPECT_NEAR(TodayIcon::symbolSize(28), 15.4, 1e-9);
    EXPECT_NEAR(TodayIcon::cornerRadius(28), 8.12, 1e-9);

    icon.show();
    const QImage image = render(&icon);
    const QColor orange = Color::system(SystemColor::orange, Appearance::light);
    EXPECT_TRUE(colorNear(image.pixelColor(14, 14), orange)); // the sun's disc
    QColor wash = orange;
    wash.setAlphaF(0.16f);
    EXPECT_TRUE(colorNear(image.pixelColor(14, 1), wash, 3)); // the square, outside the rays
    // The rounded corner leaves the outermost pixel fully clear.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST_F(TodayIconTest, OrangeShadeFollowsTheAppearance)
{
    TodayIcon icon(28);
    icon.show();
    useAppearance(Appearance::dark);
    EXPECT_TRUE(colorNear(render(&icon).pixelColor(14, 14), Color::system(SystemColor::orange, Appearance::dark)));
}

} // namespace
