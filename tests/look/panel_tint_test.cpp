/*
 * Renders tinted panels and compares single pixels with the text background blended with the
 * selection tint, in both appearances and after the preference changes.
 */
#include "panel_tint.h"

#include "highlight_tint.h"
#include "look_fixture.h"

#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

class PanelTintTest : public LookTest {};

TEST_F(PanelTintTest, TextBackgroundWashedWithTheTint)
{
    TempDefaults defaults;
    QWidget panel;
    panel.resize(100, 60);
    panel.show();
    panelTint(&panel, *defaults);
    const DynamicColor blue = Color::kelvorBlue();
    // The expected colour is computed with over(): the tint at 0.08 in light appearance, and at
    // 0.12 in dark below.
    EXPECT_TRUE(colorNear(render(&panel).pixelColor(50, 30),
                          over(blue.opacity(0.08).light(), Color::system(SystemColor::textBackground, Appearance::light))));

    useAppearance(Appearance::dark);
    EXPECT_TRUE(colorNear(render(&panel).pixelColor(50, 30),
                          over(blue.opacity(0.12).dark(), Color::system(SystemColor::textBackground, Appearance::dark))));

    // The preference changes after the tint was installed, and the next render must already show
    // it.
    defaults->set(QStringLiteral("selectionColor"), QStringLiteral("Slate"));
    const QColor slate = HighlightTint::color(QStringLiteral("Slate")).opacity(0.12).dark();
    EXPECT_TRUE(colorNear(render(&panel).pixelColor(0, 0),
                          over(slate, Color::system(SystemColor::textBackground, Appearance::dark))));
    // A repeated call returns the tint already on the panel.
    EXPECT_EQ(panelTint(&panel, *defaults), panel.findChild<PanelTint *>());
}

TEST_F(PanelTintTest, ScrollAreaPaintsItsViewport)
{
    TempDefaults defaults;
    QScrollArea area;
    area.resize(100, 60);
    area.show();
    PanelTint *tint = panelTint(&area, *defaults);
    // The viewport covers the area's own surface, so a tint painted on the area itself would be
    // hidden.
    EXPECT_EQ(tint->surface(), area.viewport());
    EXPECT_TRUE(colorNear(render(area.viewport()).pixelColor(30, 30),
                          over(Color::kelvorBlue().opacity(0.08).light(), Qt::white)));
}

} // namespace
