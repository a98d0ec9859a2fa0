/*
 * Checks a single-shot timer in two settings: on the system clock, where QSignalSpy runs the event
 * loop until the signal comes, and under a ManualClock, where advance() fires due timers in the
 * order of their deadlines.
 */
#include "continuous_timer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

TEST(ContinuousTimer, FiresOnceAfterItsIntervalOnTheSystemClock)
{
    ContinuousTimer timer;
    QSignalSpy fired(&timer, &ContinuousTimer::timeout);
    timer.start(30);
    EXPECT_TRUE(timer.isActive());
    EXPECT_GT(timer.remainingTime(), 0);
    EXPECT_LE(timer.remainingTime(), 30);
    timer.start(20); // a restart replaces the wait
    ASSERT_TRUE(fired.wait(5000));
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.remainingTime(), -1);
    // The replaced 30 ms wait would have run out within these 60 ms, so silence shows that it was
    // dropped and that the timer does not repeat.
    EXPECT_FALSE(fired.wait(60));
    EXPECT_EQ(fired.size(), 1);

    // A zero interval still fires, on a later turn of the event loop.
    timer.start(0);
    // start(0) must not emit from inside the call, or callers would be re-entered before it
    // returns.
    EXPECT_EQ(fired.size(), 1);
    ASSERT_TRUE(fired.wait(5000));
    EXPECT_EQ(fired.size(), 2);
}

TEST(ContinuousTimer, AStoppedTimerStaysSilent)
{
    ContinuousTimer timer;
    QSignalSpy fired(&timer, &ContinuousTimer::timeout);
    timer.start(1);
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    EXPECT_FALSE(fired.wait(60));
    EXPECT_TRUE(fired.isEmpty());
}

TEST(ContinuousTimer, AManualClockFiresDueTimersInDeadlineOrder)
{
    ManualClock clock;
    QStringList heard;
    // `late` is created and started before `early`, so the expected order can come from the
    // deadlines alone.
    ContinuousTimer late;
    ContinuousTimer early;
    auto gone = std::make_unique<ContinuousTimer>();
    QObject::connect(&late, &ContinuousTimer::timeout, [&] { heard << QStringLiteral("late"); });
    QObject::connect(&early, &ContinuousTimer::timeout, [&] {
        heard << QStringLiteral("early");
        early.start(500); // restarted from its own deadline
    });
    QObject::connect(gone.get(), &ContinuousTimer::timeout, [&] { heard << QStringLiteral("gone"); });
    late.start(3200);
    early.start(1000);
    gone->start(100);
    // Destroyed while its deadline at 100 is still ahead; the clock must forget it, or advance()
    // would reach a dead object.
    gone.reset();

    clock.advance(999);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(early.remainingTime(), 1);
    clock.advance(2201); // early at 1000, 1500, ..., 3000, then late
    EXPECT_EQ(heard, (QStringList{QStringLiteral("early"), QStringLiteral("early"), QStringLiteral("early"),
                                  QStringLiteral("early"), QStringLiteral("early"), QStringLiteral("late")}));
    EXPECT_EQ(clock.now(), 3200);
    // The fifth firing at 3000 set the next deadline to 3500, and 3500 - 3200 = 300. Counting
    // restarts from the end of the advance would give another value.
    EXPECT_EQ(early.remainingTime(), 300);
    late.start(10);
    late.stop();
    clock.advance(10);
    EXPECT_EQ(heard.count(QStringLiteral("late")), 1);
}
