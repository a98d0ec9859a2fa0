/*
 * Checks the floating window that shows the away card after an absence. An AwayPanel follows the
 * store: its window appears once the user is back, stays while the absence waits for a choice, and
 * goes when a button on its own card or on another card settles it. The tests drive this through
 * the fixture's clock and store without returning to an event loop, so deferred deletion has to be
 * delivered by hand. Further cases cover placement, painting with and without a compositor,
 * dragging and keyboard focus.
 */
#include "away_panel.h"

#include "away_card.h"
#include "away_fixture.h"
#include "screenshots.h"
#include "x11_window.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

class AwayPanelTest : public AwayTest {};

TEST_F(AwayPanelTest, AppearsAfterTheReturnAndGoesWhenSettledElsewhere)
{
    AwayPanel panel(&store());
    EXPECT_EQ(panel.panel(), nullptr);
    // Does the steps of absence() one by one, so that the state between leaving and returning can
    // be checked.
    now = at(9, 10, 1);
    store().markAway(at(9, 10));
    EXPECT_EQ(panel.panel(), nullptr); // away, not back yet
    now = at(9, 40);
    store().returnFromAway();
    // A QPointer becomes null when its object is deleted, which the check for the window's removal
    // further down relies on.
    QPointer<QWidget> first = panel.panel();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    const Qt::WindowFlags flags = first->windowFlags();
    // The mask strips the hint bits and leaves the window type alone to compare.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    for (const Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(first->width(), AwayPanel::width);
    EXPECT_EQ(panel.card()->findChild<QLabel *>(QStringLiteral("awayHeadline"))->text(),
              QStringLiteral("You were away for 30 min"));

    // A later store change while the absence waits keeps the same window where it was.
    const QPoint placed = first->pos();
    store().addProject(QStringLiteral("Kitchen"));
    EXPECT_EQ(panel.panel(), first.data());
    EXPECT_EQ(first->pos(), placed);

    // The menu panel's card settles it.
    AwayCard other(&store());
    QTest::mouseClick(other.findChild<QPushButton *>(QStringLiteral("countIt")), Qt::LeftButton);
    EXPECT_EQ(panel.panel(), nullptr);
    // The window is hidden at once while the object still exists; its deletion waits for the
    // DeferredDelete event sent next.
    EXPECT_FALSE(first->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // The next absence gets a window of its own.
    absence(at(10, 0), at(10, 20));
    ASSERT_TRUE(panel.panel());
    EXPECT_TRUE(panel.panel()->isVisible());
}

TEST_F(AwayPanelTest, ShownAtConstructionForAPendingAbsence)
{
    // The absence is over before the panel exists, so no later store change announces it. The
    // constructor itself has to find it.
    absence(at(9, 10), at(9, 40));
    AwayPanel panel(&store());
    ASSERT_TRUE(panel.panel());
    EXPECT_TRUE(panel.panel()->isVisible());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel.panel()->pos(), AwayPanel::origin(std::nullopt, area, area, AwayPanel::width));
    // QRect::right() is the last column inside the area, hence the + 1. An area 800 wide starting
    // at 0 gives x = 800 - 330 - 16 = 454.
    EXPECT_EQ(panel.panel()->pos(), QPoint(area.right() + 1 - 330 - 16, area.top() + 12));
    saveScreenshots(panel.panel(), QStringLiteral("away-panel"), QStringLiteral("single"));
    saveScreenshots(panel.panel(), QStringLiteral("away-panel"), QStringLiteral("single"), 2);
    absence(at(10, 0), at(10, 30));
    saveScreenshots(panel.panel(), QStringLiteral("away-panel"), QStringLiteral("several"));
}

TEST_F(AwayPanelTest, RoundedNearOpaqueSheet)
{
    AwayPanel panel(&store());
    absence(at(9, 10), at(9, 40));
    QWidget *window = panel.panel();
    ASSERT_TRUE(window);
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    // Pixels the window does not paint keep alpha 0, which is how the rounded corners show up
    // below.
    image.fill(Qt::transparent);
    window->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    const QPoint corner(1, 1);
    // One pixel in from the bottom right, the counterpart of corner at the top left.
    const QPoint farCorner(image.width() - 2, image.height() - 2);
    // Near the left edge at half height, far from the rounded corners, so it samples the sheet
    // itself.
    const QPoint inside(8, image.height() / 2);
    const int middle = qAlpha(image.pixel(inside));
    if (X11Window::compositing()) {
        // Translucent corners (offscreen counts as composited) and a near-opaque sheet.
        EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(window->mask().isEmpty());
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
        EXPECT_EQ(qAlpha(image.pixel(farCorner)), 0);
        EXPECT_GE(middle, 240);
        EXPECT_LT(middle, 255);
    } else {
        // No compositor: translucent pixels would turn black, so an opaque sheet masked to its shape.
        EXPECT_FALSE(window->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_FALSE(window->mask().contains(corner));
        EXPECT_FALSE(window->mask().contains(farCorner));
        EXPECT_TRUE(window->mask().contains(inside));
        EXPECT_EQ(middle, 255);
    }
}

TEST_F(AwayPanelTest, ItsOwnButtonSettlesAndRemovesIt)
{
    AwayPanel panel(&store());
    absence(at(9, 10), at(9, 40));
    QPointer<QWidget> window = panel.panel();
    ASSERT_TRUE(window);
    // The clicked button belongs to the very window that its click removes.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("leaveOut")), Qt::LeftButton);
    EXPECT_FALSE(store().awayPeriod());
    EXPECT_EQ(panel.panel(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(AwayPanelTest, DraggedByItsBackground)
{
    AwayPanel panel(&store());
    absence(at(9, 10), at(9, 40));
    QWidget *window = panel.panel();
    ASSERT_TRUE(window);
    const QPoint before = window->pos();
    // The padding is background; offscreen has no window manager to move it, so the panel follows the pointer.
    const QPoint grip(4, 4);
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    // Positions are relative to the window, so this puts the pointer 40 left of and 30 below the
    // grip, and the window must shift by the same amount. The release names the same local point
    // in the window as it then stands and must not shift it a second time.
    QTest::mouseMove(window, grip + QPoint(-40, 30));
    QTest::mouseRelease(window, Qt::LeftButton, {}, grip + QPoint(-40, 30));
    EXPECT_EQ(window->pos(), before + QPoint(-40, 30));
}

TEST_F(AwayPanelTest, LeavesTheActiveWindowActive)
{
    QWidget main;
    main.resize(400, 300);
    main.show();
    main.activateWindow();
    // Another window has to be active first, or there would be no activation for the panel to take
    // away.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    AwayPanel panel(&store());
    absence(at(9, 10), at(9, 40));
    ASSERT_TRUE(panel.panel());
    // Gives pending activation events a chance to arrive before the active window is checked.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &main);
    EXPECT_FALSE(panel.panel()->isActiveWindow());
}

TEST_F(AwayPanelTest, OriginOnTheFirstScreenKnown)
{
    const QRect left(0, 25, 1280, 775);
    const QRect right(1280, 0, 1920, 1080);
    const QRect primary(0, 0, 1024, 768);
    struct Case {
        std::optional<QRect> active;
        std::optional<QRect> cursor;
        std::optional<QRect> primary;
        QPoint origin;
    };
    // The active area wins over the cursor's, and the cursor's over the primary; with none of them
    // the origin is (0, 0). The first row gives x = 3200 - 346 = 2854. The second gives (934, 37),
    // because the area's own top of 25 is added to the margin of 12.
    const Case cases[] = {
        {right, left, primary, {1280 + 1920 - 330 - 16, 12}},
        {std::nullopt, left, primary, {1280 - 330 - 16, 25 + 12}},
        {std::nullopt, std::nullopt, primary, {1024 - 330 - 16, 12}},
        {std::nullopt, std::nullopt, std::nullopt, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AwayPanel::origin(c.active, c.cursor, c.primary, 330), c.origin);
}

} // namespace
