/*
 * Checks the tinted highlight behind a selected row by rendering the row and sampling two pixels,
 * one well inside and one on the left edge. Expected colours are built by blending the tint over
 * the bare row, which is measured first with no selection. The tint comes from the preferences
 * handed to selectionHighlight(), so later changes to them must show without another call. Layout
 * effects, margins and the fixed opacities are checked by value.
 */
#include "selection_highlight.h"

#include "highlight_tint.h"
#include "look_fixture.h"

#include <QHBoxLayout>
#include <QLabel>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class SelectionHighlightTest : public LookTest {
protected:
    void SetUp() override
    {
        LookTest::SetUp();
        row.resize(200, 30);
        row.setAutoFillBackground(true);
        row.show();
    }

    // The colour inside the highlight, away from its border.
    QColor inside() { return render(&row).pixelColor(100, 15); }
    // The row's content begins 6 px in and the highlight reaches 6 px beyond it, so the border
    // runs along the widget's own edge at x = 0.
    QColor border() { return render(&row).pixelColor(0, 15); }

    // Declared before the row so that it is destroyed after it: the highlight inside the row is
    // given these preferences.
    TempDefaults defaults;
    QWidget row;
};

QColor at(const DynamicColor &tint, double opacity, Appearance appearance)
{
    return tint.opacity(opacity).resolved(appearance);
}

TEST_F(SelectionHighlightTest, NothingBehindAnUnselectedRow)
{
    const QColor bare = inside();
    SelectionHighlight *highlight = selectionHighlight(&row, false, *defaults);
    EXPECT_FALSE(highlight->selected());
    EXPECT_EQ(inside(), bare);
    EXPECT_EQ(border(), bare);
    // Still stretched, content kept 6 px inside on each side.
    EXPECT_EQ(row.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(row.contentsMargins(), QMargins(6, 0, 6, 0));
}

TEST_F(SelectionHighlightTest, TintedFillAndBorderByAppearance)
{
    const QColor bare = inside();
    selectionHighlight(&row, true, *defaults);
    const DynamicColor blue = Color::kelvorBlue();
    EXPECT_TRUE(colorNear(inside(), over(at(blue, 0.2, Appearance::light), bare)));
    // The border is drawn on top of the fill, so two blends are expected: 0.2 of blue over the
    // bare row, then 0.45 of blue over that.
    EXPECT_TRUE(colorNear(border(), over(at(blue, 0.45, Appearance::light), over(at(blue, 0.2, Appearance::light), bare)), 3));

    useAppearance(Appearance::dark);
    // The bare row has another colour in dark, so the highlight is switched off to measure it
    // again before the stronger 0.34 fill is checked.
    selectionHighlight(&row, false, *defaults);
    const QColor darkBare = inside();
    selectionHighlight(&row, true, *defaults);
    EXPECT_TRUE(colorNear(inside(), over(at(blue, 0.34, Appearance::dark), darkBare)));
    // Applying again reuses the one highlight and keeps the margins.
    EXPECT_EQ(row.findChildren<SelectionHighlight *>().size(), 1);
    EXPECT_EQ(row.contentsMargins(), QMargins(6, 0, 6, 0));
}

TEST_F(SelectionHighlightTest, FollowsTheStoredTint)
{
    const QColor bare = inside();
    selectionHighlight(&row, true, *defaults);
    defaults->set(QStringLiteral("selectionColor"), QStringLiteral("Peach"));
    const DynamicColor peach = HighlightTint::color(QStringLiteral("Peach"));
    EXPECT_TRUE(colorNear(inside(), over(at(peach, 0.2, Appearance::light), bare)));
    // "Lavender" is a project colour but no highlight tint. Unlike an unknown project colour,
    // which gives clear, it falls back to the accent.
    defaults->set(QStringLiteral("selectionColor"), QStringLiteral("Lavender")); // not a tint: the accent
    EXPECT_TRUE(colorNear(inside(), over(at(Color::kelvorBlue(), 0.2, Appearance::light), bare)));
}

TEST_F(SelectionHighlightTest, RowContentDrawsOverTheHighlight)
{
    auto *layout = new QHBoxLayout(&row);
    // With the layout's own margins at zero, the 6 px found below can come only from the row's
    // contents margins.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("Project"), &row);
    layout->addWidget(label);
    selectionHighlight(&row, true, *defaults);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->geometry().left(), 6);
    // QRect::right() is the last pixel inside: 6 + 188 - 1 = 193, which is 200 - 7.
    EXPECT_EQ(label->geometry().right(), row.width() - 7);
}

TEST(SelectionHighlightPaint, ReachesSixBeyondTheRow)
{
    // Widened on both sides: x goes from 10 to 4 and the width from 100 to 112, while the height
    // stays.
    EXPECT_EQ(SelectionHighlight::highlightRect(QRectF(10, 0, 100, 30)), QRectF(4, 0, 112, 30));
    EXPECT_DOUBLE_EQ(SelectionHighlight::fillOpacity(Appearance::dark), 0.34);
    EXPECT_DOUBLE_EQ(SelectionHighlight::fillOpacity(Appearance::light), 0.2);
    EXPECT_DOUBLE_EQ(SelectionHighlight::borderOpacity, 0.45);
}

} // namespace
