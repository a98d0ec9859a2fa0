/*
 * Checks that the scroll area around a widget gets thin scroll bars that lie over its content.
 * slimScroller() attaches a ScrollTuner to the content, and the tuner finds the enclosing area and
 * restyles its bars later, from the event loop. Tests therefore wait for pending() to clear, or
 * for the visible result, before they check anything. Further tests replace bars, styles, parents
 * and sizes to see that the tuning is repeated where it is needed and that the area's ranges stay
 * right.
 */
#include "slim_scroller.h"

#include "look_fixture.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class SlimScrollerTest : public LookTest {
protected:
    void SetUp() override
    {
        LookTest::SetUp();
        area.resize(200, 150);
        content = new QWidget;
        content->setMinimumHeight(600);
        content->setAutoFillBackground(true);
        QPalette p = content->palette();
        // ScrollBarsHideThemselves finds the bar as pixels that are not white, so the content must
        // be plain white whatever the appearance.
        p.setColor(QPalette::Window, QColor(255, 255, 255));
        content->setPalette(p);
        // The area takes ownership of the content here, so the fixture does not delete it.
        area.setWidget(content);
        area.setWidgetResizable(true);
        // A frame would take pixels from the viewport, and the tests compare its size with that of
        // the whole area.
        area.setFrameShape(QFrame::NoFrame);
        area.show();
    }

    // Tuning is deferred, so a check made straight after slimScroller() could still see the
    // untouched bars.
    bool tuned(ScrollTuner *tuner) { return waitFor([tuner] { return !tuner->pending(); }); }

    QScrollArea area;
    QWidget *content = nullptr;
};

TEST_F(SlimScrollerTest, ThinOverlayScrollBars)
{
    ScrollTuner *tuner = slimScroller(content);
    ASSERT_TRUE(tuned(tuner));
    EXPECT_EQ(tuner->scrollArea(), &area);
    QScrollBar *bar = area.verticalScrollBar();
    EXPECT_TRUE(ScrollTuner::isSlim(bar));
    EXPECT_TRUE(ScrollTuner::isSlim(area.horizontalScrollBar()));
    EXPECT_TRUE(bar->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar));
    EXPECT_EQ(bar->sizeHint().width(), ScrollTuner::extent);
    // Over the content: the viewport keeps the full width while the bar is needed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisibleTo(&area));
    // An ordinary bar would take its width away from the viewport; equal widths show that this one
    // floats above it.
    EXPECT_EQ(area.viewport()->width(), area.width());

    // Tuning again changes nothing.
    QStyle *style = bar->style();
    tuner->tune();
    EXPECT_EQ(area.verticalScrollBar(), bar);
    // The same style object, not just an equal one: a second pass must not stack another style on
    // the bar.
    EXPECT_EQ(bar->style(), style);
    EXPECT_EQ(slimScroller(content), tuner);
}

TEST_F(SlimScrollerTest, ScrollBarsHideThemselves)
{
    ASSERT_TRUE(tuned(slimScroller(content)));
    ASSERT_TRUE(waitFor([&] { return area.verticalScrollBar()->isVisible(); }));
    // The range runs to 600 - 150 = 450, so 40 is a real move and not one clamped away.
    area.verticalScrollBar()->setValue(40); // scrolling shows the bar
    auto barShows = [&] {
        const QImage shot = area.grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = area.width() - ScrollTuner::extent; x < area.width(); ++x)
                if (!near(shot.pixelColor(x, y), Qt::white, 8))
                    return true;
        return false;
    };
    // The bar has to be seen first, or the check that it disappears would also pass for a bar that
    // was never drawn.
    EXPECT_TRUE(waitFor(barShows));
    // The style fades it out shortly after scrolling stops; the content shows through.
    EXPECT_TRUE(waitFor([&] { return !barShows(); }, 3000));
}

TEST_F(SlimScrollerTest, NothingOutsideAScrollArea)
{
    QWidget loose;
    auto *inner = new QWidget(&loose);
    ScrollTuner *tuner = slimScroller(inner);
    ASSERT_TRUE(tuned(tuner));
    // Finding no area is a finished state: the tuner is no longer pending and simply has nothing
    // to tune.
    EXPECT_EQ(tuner->scrollArea(), nullptr);

    // Moved into a scroll area later: tuned then.
    QScrollArea later;
    // Reparents the widget, so it now belongs to this area and no longer to the loose parent.
    later.setWidget(inner);
    later.show();
    ASSERT_TRUE(waitFor([&] { return ScrollTuner::isSlim(later.verticalScrollBar()); }));
    EXPECT_EQ(tuner->scrollArea(), &later);
}

TEST_F(SlimScrollerTest, FollowsTheContentIntoAnotherScrollArea)
{
    ScrollTuner *tuner = slimScroller(content);
    ASSERT_TRUE(tuned(tuner));
    QScrollArea other;
    // takeWidget() gives up ownership and setWidget() passes it on, so the content is deleted with
    // the local area at the end of the test.
    other.setWidget(area.takeWidget());
    other.show();
    ASSERT_TRUE(waitFor([&] { return ScrollTuner::isSlim(other.verticalScrollBar()); }));
    EXPECT_EQ(tuner->scrollArea(), &other);

    // The old area is no longer looked after.
    area.setVerticalScrollBar(new QScrollBar);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tuner->pending());
    EXPECT_FALSE(ScrollTuner::isSlim(area.verticalScrollBar()));
}

// The area lays its bars out only to show or hide one; in between, the content and the ranges
// still follow every change of the content's size.
TEST_F(SlimScrollerTest, BarsFollowTheContentGrowingAndShrinking)
{
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ASSERT_TRUE(tuned(slimScroller(content)));
    // Also after a new release of Qt, whose private names it depends on.
    ASSERT_TRUE(ScrollTuner::laysOutOnlyToShowOrHide(&area));
    QScrollBar *v = area.verticalScrollBar();
    QScrollBar *h = area.horizontalScrollBar();
    // The steps run one after another, so each also tests the change from the size before. The
    // page is 200 × 150: 140 fits and needs no bar, while 151 overflows by one and must show a bar
    // with a maximum of 1.
    const struct {
        int width;
        int height;
    } sizes[] = {{0, 600}, {0, 900}, {0, 100}, {0, 140}, {0, 800}, {500, 800}, {520, 100}, {0, 100}, {0, 151}};
    for (const auto &size : sizes) {
        content->setMinimumSize(size.width, size.height);
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        const QSize page = area.viewport()->size();
        // A resizable area stretches its widget to the viewport at least: a minimum of 500 × 800
        // gives maxima of 500 - 200 = 300 and 800 - 150 = 650, while 0 × 100 gives 200 × 150 and
        // no range.
        const int tall = std::max(size.height, page.height());
        const int wide = std::max(size.width, page.width());
        ASSERT_TRUE(waitFor([&] { return content->size() == QSize(wide, tall); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(area.viewport()->size(), area.size());
        EXPECT_EQ(v->maximum(), tall - page.height());
        EXPECT_EQ(h->maximum(), wide - page.width());
        EXPECT_EQ(v->isVisibleTo(&area), tall > page.height());
        EXPECT_EQ(h->isVisibleTo(&area), wide > page.width());
        if (v->isVisibleTo(&area)) {
            // The bar sits in a container widget of the area, and that container must touch the
            // right edge, pixel 199 of 200.
            EXPECT_EQ(v->parentWidget()->geometry().right(), area.width() - 1);
        }
    }
}

TEST_F(SlimScrollerTest, ScrollBarChromeIsNotContent)
{
    // A widget inside the area's scroll bar container is no content of it.
    EXPECT_EQ(ScrollTuner::enclosingScrollArea(area.verticalScrollBar()), nullptr);
    EXPECT_EQ(ScrollTuner::enclosingScrollArea(content), &area);
    EXPECT_EQ(ScrollTuner::enclosingScrollArea(&area), &area);
}

TEST_F(SlimScrollerTest, StaysSlimAfterTheScrollBarsChange)
{
    ASSERT_TRUE(tuned(slimScroller(content)));
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.setVerticalScrollBar(new QScrollBar);
    ASSERT_TRUE(waitFor([&] { return ScrollTuner::isSlim(area.verticalScrollBar()); }));
    // The policy set above is put back along with the new bar's style, as a bar that is always on
    // would not hide itself.
    EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    // A new style for the whole area (as when the desktop's scroll bar setting changes).
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    area.setStyle(windows.get());
    ASSERT_TRUE(waitFor([&] { return ScrollTuner::isSlim(area.verticalScrollBar()); }));
    EXPECT_TRUE(ScrollTuner::isSlim(area.horizontalScrollBar()));
    // setStyle() takes no ownership and the area outlives this function, so it must let go of the
    // style before the unique_ptr deletes it.
    area.setStyle(nullptr);
}

TEST_F(SlimScrollerTest, ItemViewDrawsNoSelectionOfItsOwn)
{
    QListWidget list;
    list.addItems({QStringLiteral("one"), QStringLiteral("two")});
    list.show();
    ASSERT_TRUE(tuned(slimScroller(&list)));
    EXPECT_EQ(list.palette().color(QPalette::Highlight).alpha(), 0);
    // With no highlight behind it, selected text must keep the ordinary text colour to stay
    // readable.
    EXPECT_EQ(list.palette().color(QPalette::HighlightedText), QApplication::palette().color(QPalette::Text));

    useAppearance(Appearance::dark);
    // The list's palette may be brought up to date some time after the application's, so the test
    // waits for the two to agree.
    ASSERT_TRUE(waitFor([&] {
        return list.palette().color(QPalette::HighlightedText) == QApplication::palette().color(QPalette::Text);
    }));
    EXPECT_EQ(list.palette().color(QPalette::Highlight).alpha(), 0);
}

} // namespace
