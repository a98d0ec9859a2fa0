/*
 * Checks column layout arithmetic, and a Qt layout with the same values, against figures worked
 * out by hand. The Masonry cases share one object with a minimum column width of 225 and a gap of
 * 12 and compare plain rectangles, so they need no widgets. Child heights go in as a list or as a
 * callback that is told the column width. The last case puts real widgets into a MasonryLayout and
 * checks the geometry they end up with in whole pixels.
 */
#include "masonry.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The ideas board's values.
const Masonry board(225, 12);

void expectFrame(const QRectF &frame, double x, double y, double width, double height)
{
    EXPECT_DOUBLE_EQ(frame.x(), x);
    EXPECT_DOUBLE_EQ(frame.y(), y);
    EXPECT_DOUBLE_EQ(frame.width(), width);
    EXPECT_DOUBLE_EQ(frame.height(), height);
}

TEST(Masonry, threeColumnsAtSevenHundredFillTheShortestColumn)
{
    // Three columns need 3 * 225 + 2 * 12 = 699, so 700 leaves (700 - 24) / 3 for each. After the
    // first row the columns stand at 112, 62 and 92, gaps included, which sends the fourth child
    // to the middle one at 62.
    const Masonry::Frames f = board.frames(700, {100, 50, 80, 30});
    const double w = 676.0 / 3; // 225.33
    ASSERT_EQ(f.frames.size(), 4);
    expectFrame(f.frames[0], 0, 0, w, 100);
    expectFrame(f.frames[1], w + 12, 0, w, 50);
    expectFrame(f.frames[2], 2 * (w + 12), 0, w, 80);
    expectFrame(f.frames[3], w + 12, 62, w, 30);
    EXPECT_DOUBLE_EQ(f.height, 100); // columns at 112, 104, 92, less the trailing gap
}

TEST(Masonry, equalColumnsSendTheNextChildLeftmost)
{
    // Two columns of (474 - 12) / 2 = 231. Both stand at 112 after the first row, and the tie goes
    // to the left.
    const Masonry::Frames f = board.frames(474, {100, 100, 40});
    ASSERT_EQ(f.frames.size(), 3);
    expectFrame(f.frames[0], 0, 0, 231, 100);
    expectFrame(f.frames[1], 243, 0, 231, 100);
    expectFrame(f.frames[2], 0, 112, 231, 40);
    EXPECT_DOUBLE_EQ(f.height, 152);
}

TEST(Masonry, aTallChildPushesOnlyItsOwnColumn)
{
    const Masonry::Frames f = board.frames(474, {300, 50, 50, 50, 50});
    ASSERT_EQ(f.frames.size(), 5);
    expectFrame(f.frames[1], 243, 0, 231, 50);
    expectFrame(f.frames[2], 243, 62, 231, 50);
    expectFrame(f.frames[3], 243, 124, 231, 50);
    expectFrame(f.frames[4], 243, 186, 231, 50);
    // The right column ends at 186 + 50 = 236, so the tall child alone sets the height.
    EXPECT_DOUBLE_EQ(f.height, 300);
}

TEST(Masonry, columnsChangeExactlyAtTheThresholds)
{
    struct Case {
        double width;
        int columns;
        double columnWidth;
    };
    // n columns need n * 225 + (n - 1) * 12, so two start at 462 and three at 699. One unit less
    // keeps the smaller count and widens the columns: 698 gives (698 - 12) / 2 = 343.
    const Case cases[] = {
        {100, 1, 100}, // narrower than minimum: one column that wide
        {461, 1, 461},
        {462, 2, 225},
        {698, 2, 343},
        {699, 3, 225},
        {700, 3, 676.0 / 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(board.columns(c.width), c.columns);
        QList<double> widths;
        const Masonry::Frames f = board.frames(c.width, c.columns, [&widths](qsizetype, double width) {
            widths.append(width);
            return 10.0;
        });
        ASSERT_EQ(widths.size(), c.columns); // measured once each, at the column width
        for (int i = 0; i < c.columns; ++i) {
            EXPECT_DOUBLE_EQ(widths[i], c.columnWidth);
            expectFrame(f.frames[i], i * (c.columnWidth + 12), 0, c.columnWidth, 10); // first row left to right
        }
        EXPECT_DOUBLE_EQ(f.height, 10);
    }
}

TEST(Masonry, sizeThatFitsIsNeverNarrowerThanMinimum)
{
    const auto heights = [](qsizetype, double) { return 40.0; };
    EXPECT_EQ(board.sizeThatFits(100, 2, heights), QSizeF(225, 92)); // one column of two
    EXPECT_EQ(board.sizeThatFits(std::nullopt, 2, heights), QSizeF(225, 92));
    EXPECT_EQ(board.sizeThatFits(474, 2, heights), QSizeF(474, 40));
    // Without children the height is 0, not a gap less than that.
    EXPECT_EQ(board.sizeThatFits(700, 0, heights), QSizeF(700, 0));
    EXPECT_EQ(board.sizeThatFits(std::nullopt, 0, heights), QSizeF(225, 0));
    EXPECT_TRUE(board.frames(700, QList<double>{}).frames.isEmpty());
}

TEST(MasonryLayout, placesWidgetsOnWholePixelsAndReportsItsHeight)
{
    // Hides the namespace's Masonry of the same name within this test.
    QWidget board;
    auto *layout = new MasonryLayout(225, 12, &board);
    QList<QWidget *> cards;
    for (int height : {100, 50, 80, 30, 70}) {
        auto *card = new QWidget;
        card->setFixedHeight(height);
        layout->addWidget(card);
        cards.append(card);
    }
    cards[4]->hide(); // hidden cards take no place

    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->heightForWidth(700), 100);
    EXPECT_EQ(layout->heightForWidth(474), 142); // 100+12+30 | 50+12+80
    // The preferred size is a single column of minimum width: the four visible cards and three
    // gaps.
    EXPECT_EQ(layout->sizeHint(), QSize(225, 100 + 50 + 80 + 30 + 3 * 12));
    EXPECT_EQ(layout->minimumSize().width(), 225);

    layout->setGeometry(QRect(0, 0, 700, 100));
    EXPECT_EQ(cards[0]->geometry(), QRect(0, 0, 225, 100));
    // Edges are rounded, not widths: 237.33 to 462.67 becomes 237 to 463, hence 226 here and 225
    // for the neighbours.
    EXPECT_EQ(cards[1]->geometry(), QRect(237, 0, 226, 50));
    EXPECT_EQ(cards[2]->geometry(), QRect(475, 0, 225, 80));
    EXPECT_EQ(cards[3]->geometry(), QRect(237, 62, 226, 30));

    layout->setGeometry(QRect(0, 0, 461, 300));
    EXPECT_EQ(cards[3]->geometry(), QRect(0, 100 + 50 + 80 + 36, 461, 30));
}

} // namespace
