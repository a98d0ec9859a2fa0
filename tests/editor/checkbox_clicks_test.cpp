#include "checkbox_clicks.h"
#include "click_tracker.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Type = InputEvent::Type;

// Rows of checkboxes as a list shows its items. With sink, a counted click
// moves its row to the bottom at once, so the row below slides under the
// pointer before the next click of a double click arrives.
class Board final : public QWidget {
public:
    static constexpr int rowHeight = 30;

    Board(int rows, bool rowsMove, bool sink)
        : rowsMove(rowsMove)
        , sink(sink)
    {
        setFixedSize(200, rows * rowHeight);
        for (int i = 0; i < rows; ++i) {
            const QUuid id = QUuid::createUuid();
            auto *box = new QCheckBox(QStringLiteral("Task %1").arg(i), this);
            ids.append(id);
            boxes.append(box);
            order.append(i);
            QObject::connect(box, &QCheckBox::clicked, this, [this, id] { clicked(id); });
        }
        place();
    }

    // Where the pointer clicks the checkbox in a slot, in window coordinates.
    QPoint slot(int s) const
    {
        QStyleOptionButton option;
        option.initFrom(boxes[0]);
        option.rect = QRect(0, 0, width(), rowHeight);
        const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, boxes[0]);
        return indicator.center() + QPoint(0, s * rowHeight);
    }
    QUuid item(int index) const { return ids[index]; }
    QCheckBox *box(int index) const { return boxes[index]; }

    const bool rowsMove;
    const bool sink;
    CheckboxClicks clicks;
    QList<QUuid> toggled;
    QList<std::optional<InputEvent>> seen;

private:
    void clicked(const QUuid &id)
    {
        const std::optional<InputEvent> event = ClickTracker::currentEvent();
        seen.append(event);
        if (!clicks.accepts(id, event, rowsMove))
            return;
        toggled.append(id);
        if (sink) {
            order.removeOne(int(ids.indexOf(id)));
            order.append(int(ids.indexOf(id)));
            place();
        }
    }
    void place()
    {
        for (int s = 0; s < order.size(); ++s)
            boxes[order[s]]->setGeometry(0, s * rowHeight, width(), rowHeight);
    }

    QList<QUuid> ids;
    QList<QCheckBox *> boxes;
    QList<int> order; // item index in each slot
};

std::optional<InputEvent> up(int count)
{
    return InputEvent{Type::leftMouseUp, count};
}

class CheckboxClicksTest : public ::testing::Test {
protected:
    // QTest moves its clock 500 ms on after every release; a longer interval
    // lets consecutive QTest clicks form double and triple clicks, and a
    // delay beyond it separates them.
    static constexpr int interval = 1000;
    static constexpr int apart = 2 * interval;

    void SetUp() override
    {
        previousInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
    }
    void TearDown() override { QGuiApplication::styleHints()->setMouseDoubleClickInterval(previousInterval); }

    std::unique_ptr<Board> show(int rows, bool rowsMove, bool sink)
    {
        auto board = std::make_unique<Board>(rows, rowsMove, sink);
        board->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(board.get()));
        return board;
    }
    // Sent to the window, so each click takes the application's whole path.
    static void click(Board &board, int slot, int delay = -1, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(board.windowHandle(), button, {}, board.slot(slot), delay);
    }
    static void doubleClick(Board &board, int slot, int delay = -1)
    {
        QTest::mouseDClick(board.windowHandle(), Qt::LeftButton, {}, board.slot(slot), delay);
    }

    ClickTracker tracker;
    int previousInterval = 0;
};

TEST_F(CheckboxClicksTest, whenRowsMoveOnlyTheFirstClickOfAMultiClickCounts)
{
    auto board = show(5, true, true);
    doubleClick(*board, 0); // ticks the first item; the second click lands on the next
    click(*board, 0, apart); // a single click
    doubleClick(*board, 0, apart); // a triple click
    click(*board, 0);

    EXPECT_EQ(board->toggled, (QList<QUuid>{board->item(0), board->item(1), board->item(2)}));
    EXPECT_EQ(board->seen, (QList<std::optional<InputEvent>>{up(1), up(2), up(1), up(1), up(2), up(3)}));
    EXPECT_EQ(board->clicks.lastID, board->item(3));
}

TEST_F(CheckboxClicksTest, whenRowsStayALaterClickCountsOnlyOnAnotherItem)
{
    auto board = show(3, false, false);
    doubleClick(*board, 0);
    doubleClick(*board, 1, apart); // a triple click on the second item
    click(*board, 1);
    click(*board, 2, apart);
    EXPECT_EQ(board->toggled, (QList<QUuid>{board->item(0), board->item(1), board->item(2)}));
    EXPECT_EQ(board->seen.size(), 6);

    // Rows that moved for another reason: the second click hits another item.
    auto moving = show(3, false, true);
    doubleClick(*moving, 0, apart);
    EXPECT_EQ(moving->toggled, (QList<QUuid>{moving->item(0), moving->item(1)}));
}

TEST_F(CheckboxClicksTest, keyboardAndProgrammaticClicksClearTheLastItem)
{
    auto board = show(2, false, false);
    click(*board, 0);
    QTest::keyClick(board->box(0), Qt::Key_Space);
    click(*board, 0); // the second click of a double click now counts
    // Outside any input event: from a timer, then from a queued call.
    int fired = 0;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, board.get(), [&] {
        board->box(0)->click();
        ++fired;
    });
    timer.start(0);
    while (fired < 1)
        QCoreApplication::processEvents();
    click(*board, 0);
    QMetaObject::invokeMethod(
        board.get(),
        [&] {
            board->box(0)->click();
            ++fired;
        },
        Qt::QueuedConnection);
    while (fired < 2)
        QCoreApplication::processEvents();
    click(*board, 0); // later clicks of the series count as well

    EXPECT_EQ(board->toggled, QList<QUuid>(7, board->item(0)));
    EXPECT_EQ(board->seen, (QList<std::optional<InputEvent>>{up(1), InputEvent{Type::other, 0}, up(2), std::nullopt,
                                                                up(3), std::nullopt, up(4)}));
    EXPECT_EQ(board->clicks.lastID, board->item(0));
}

TEST_F(CheckboxClicksTest, trackerCountsPressesWithinTheIntervalAndDistance)
{
    auto board = show(2, false, false);
    EXPECT_EQ(ClickTracker::instance(), &tracker);
    click(*board, 0);
    click(*board, 0);
    click(*board, 0);
    click(*board, 1); // moved away
    click(*board, 1, apart); // too late
    click(*board, 1, -1, Qt::RightButton); // another button breaks the series
    click(*board, 1);
    EXPECT_EQ(board->seen, (QList<std::optional<InputEvent>>{up(1), up(2), up(3), up(1), up(1), up(1)}));
}

TEST(CheckboxClicks, withoutATrackerThereIsNoEventAndEveryClickCounts)
{
    ASSERT_EQ(ClickTracker::instance(), nullptr);
    CheckboxClicks clicks{QUuid::createUuid()};
    const QUuid id = QUuid::createUuid();
    EXPECT_TRUE(clicks.accepts(id, ClickTracker::currentEvent(), false));
    EXPECT_EQ(clicks.lastID, std::nullopt);
    EXPECT_TRUE(clicks.accepts(id, InputEvent{Type::leftMouseDown, 2}, false)); // lastID cleared
    EXPECT_FALSE(clicks.accepts(id, InputEvent{Type::leftMouseDown, 2}, false));
    EXPECT_EQ(clicks.lastID, id);
}

} // namespace
