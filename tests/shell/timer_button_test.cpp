/*
 * Drives a timer button through clicks and compares its label, symbol and clock text with what the
 * store has committed. The tests move the fixture's now by hand and then call refresh(), so no
 * real time has to pass. Clicks go through the button into the store, and the results are read
 * back from the store.
 */
#include "timer_button.h"

#include "store_fixture.h"

#include <QTest>

namespace {

class TimerButtonTest : public StoreTest {
protected:
    void SetUp() override
    {
        // Garden comes first in the library because listWorked() reads project 0, list 0; Home
        // serves as the competing target.
        garden = makeProject(QStringLiteral("Garden"), {makeList(QStringLiteral("Beds"))});
        home = makeProject(QStringLiteral("Home"));
        Store::Library library;
        library.projects = {garden, home};
        open();
        ASSERT_TRUE(StoreTestAccess::commit(store(), library));
        button = std::make_unique<TimerButton>(&store(), garden.id, garden.lists[0].id);
        button->show();
    }
    void TearDown() override { button.reset(); }
    std::optional<Instant> listWorked() { return store().committed().projects[0].lists[0].lastWorkedAt; }

    Project garden;
    Project home;
    std::unique_ptr<TimerButton> button;
};

} // namespace

TEST_F(TimerButtonTest, StartStampsTheListFirst)
{
    EXPECT_EQ(button->label(), QStringLiteral("Start timer"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Start timer"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Start timer"));
    EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("play.fill"));
    EXPECT_EQ(button->text(), QString());
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(store().activeProjectID(), garden.id);
    EXPECT_EQ(listWorked(), now);
    EXPECT_EQ(button->label(), QStringLiteral("Stop timer"));
    EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("stop.fill"));
    EXPECT_EQ(button->text(), QStringLiteral("0:00:00"));
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, hence 1:02:05 below.
    now += 3725;
    button->refresh();
    EXPECT_EQ(button->text(), QStringLiteral("1:02:05"));
    // Stopping does not touch the list.
    now += 100;
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_FALSE(store().activeProjectID());
    // 3725 + 100 seconds have passed since the start, so the stamp must still be the instant of
    // the first click.
    EXPECT_EQ(listWorked(), now - 3825);
    EXPECT_EQ(store().committed().projects[0].sessions.size(), 1);
}

TEST_F(TimerButtonTest, AnotherTargetsSessionSwitches)
{
    store().startTimer(home.id);
    button->refresh();
    EXPECT_EQ(button->label(), QStringLiteral("Start timer"));
    EXPECT_FALSE(button->isActive());
    now += 60;
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(store().activeProjectID(), garden.id);
    // Starting Garden also ended Home's session and recorded it, without a separate stop.
    EXPECT_EQ(store().committed().projects[1].sessions.size(), 1);
}

TEST_F(TimerButtonTest, PausedAwayAndBreakResume)
{
    store().startTimer(garden.id);
    now += 90;
    store().pauseTimer();
    // The 500 paused seconds must not count: the text stays at the 90 seconds worked, 0:01:30.
    now += 500;
    button->refresh();
    EXPECT_EQ(button->label(), QStringLiteral("Resume timer"));
    EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("play.fill"));
    EXPECT_EQ(button->text(), QStringLiteral("0:01:30"));
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(listWorked(), now);
    EXPECT_EQ(button->label(), QStringLiteral("Stop timer"));

    store().markAway(now);
    now += 30;
    button->refresh();
    EXPECT_EQ(button->label(), QStringLiteral("Resume timer"));

    // A break ending at 10:05:00, drawn at 10:03:00.5.
    store().returnFromAway();
    store().resolveAway(false);
    store().takeBreak(5);
    now += 180.5;
    button->refresh();
    // 300 - 180.5 leaves 119.5 seconds of break, shown rounded up as two minutes.
    EXPECT_EQ(button->text(), QStringLiteral("0:02:00"));
    // A click during the break ends it and counts again in one step.
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_FALSE(store().breakUntil());
    EXPECT_TRUE(button->isCounting());
}

TEST_F(TimerButtonTest, WithoutAListOnlyToggles)
{
    // With no list given there is nothing to stamp, so Garden's list must stay without a worked
    // time.
    TimerButton today(&store(), Store::todayID, std::nullopt);
    today.show();
    QTest::mouseClick(&today, Qt::LeftButton);
    EXPECT_EQ(store().activeProjectID(), Store::todayID);
    EXPECT_FALSE(listWorked());
}
