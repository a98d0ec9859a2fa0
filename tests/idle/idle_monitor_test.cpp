/*
 * Drives the idle monitor by hand: the tests move a settable clock, call tick() and read what the
 * monitor did to the store. The monitor takes its clock and its idle source as callbacks, so hours
 * of idling or sleep pass in no real time. An absence goes through two store states: isAway() from
 * the mark until input returns, then awayPeriod() with its start and end until it is settled.
 * While a session runs, the last input is also kept in the defaults, which lets a later monitor
 * find an absence that no monitor was running to see.
 */
#include "idle_monitor.h"

#include "store_fixture.h"

#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Midnight UTC of the fixture's day, and a time of that day.
constexpr Instant day = 699926400; // 2023-03-07 00:00:00 UTC
// Hours may run past 24: at(31, 0) is 07:00 on the next day.
constexpr Instant at(int h, int m, int s = 0)
{
    return day + h * 3600 + m * 60 + s;
}

// A monitor over the fixture's store, on the same settable clock, with an idle source
// that reports the time since `input` unless `idleOverride` is set.
class IdleMonitorTest : public StoreTest {
protected:
    // The clock is set before the store opens, and input equals it, so the idle source starts at 0
    // s.
    IdleMonitorTest()
    {
        now = at(9, 0);
        input = now;
        open();
        project = store().addProject(QStringLiteral("Garden"));
    }

    // Replaces any earlier monitor but keeps the store and the defaults, much like a relaunch of
    // the application. The callbacks read the fixture's members at each call, so a test can change
    // now, input or idleOverride afterwards. The caller still has to call start().
    IdleMonitor &makeMonitor()
    {
        monitor = std::make_unique<IdleMonitor>(
            &store(), defaults.get(), [this] { return now; },
            [this] { return idleOverride ? *idleOverride : now - input; });
        return *monitor;
    }

    // Polls every step seconds (5 as the timer does; at most 30, which still trusts the
    // idle source) up to and including until.
    void pollUntil(Instant until, Seconds step = 5)
    {
        while (now + step <= until) {
            now += step;
            monitor->tick();
        }
        // A last, shorter step lands exactly on until: with 12 s to go and a step of 5, the polls
        // fall at 5, 10 and 12 s.
        if (now < until) {
            now = until;
            monitor->tick();
        }
    }

    // The first poll time at which the store is away, polling every 5 s up to limit.
    std::optional<Instant> firstAway(Instant limit)
    {
        // awayPeriod() is checked as well because one poll can both mark an absence and end it. On
        // success the clock stays at the poll that found it.
        while (now + 5 <= limit) {
            now += 5;
            monitor->tick();
            if (store().isAway() || store().awayPeriod())
                return now;
        }
        return std::nullopt;
    }

    Instant input = 0;
    // Seconds of idle time reported as they are, which allows readings that no input time would
    // give, such as NaN or infinity.
    std::optional<Seconds> idleOverride;
    QUuid project;
    std::unique_ptr<IdleMonitor> monitor;
};

TEST_F(IdleMonitorTest, WorkedExampleAbsenceCountedOrLeftOut)
{
    for (const bool counting : {true, false}) {
        SCOPED_TRACE(counting);
        now = at(9, 0);
        input = now;
        store().startTimer(project);
        makeMonitor().start();
        // Set ahead of the clock, so the idle time is negative until 9:10 and those polls count as
        // fresh input.
        input = at(9, 10);
        pollUntil(at(9, 10), 30); // typing: every poll stores the last input
        pollUntil(at(9, 14, 55));
        EXPECT_FALSE(store().isAway()); // 295 s idle
        pollUntil(at(9, 15));
        ASSERT_TRUE(store().isAway()); // 300 s idle
        pollUntil(at(9, 40));
        EXPECT_TRUE(store().isAway());
        input = at(9, 40, 2);
        pollUntil(at(9, 40, 5));
        EXPECT_FALSE(store().isAway());
        ASSERT_TRUE(store().awayPeriod());
        // The absence starts at the last input, not at 9:15 when it was noticed, and ends at the
        // poll that saw the return, not at the input of 9:40:02. That makes 30 min 5 s = 1805 s.
        EXPECT_EQ(store().awayPeriod()->first, at(9, 10));
        EXPECT_EQ(store().awayPeriod()->second, at(9, 40, 5));
        EXPECT_DOUBLE_EQ(store().awaySeconds(), 1805);

        store().resolveAway(counting);
        // 9:00 to 9:41:05 is 2465 s; less the 1805 s away, 660 s remain.
        EXPECT_DOUBLE_EQ(store().sessionElapsed(at(9, 41, 5)), counting ? 2465 : 660);
        store().stopTimer();
    }
}

TEST_F(IdleMonitorTest, ThresholdFromPreference)
{
    struct Case {
        QVariant minutes; // invalid: missing
        std::optional<Seconds> marksAfter;
    };
    // A missing or unreadable value falls back to 5 minutes, numeric text is accepted, and
    // anything below 1 is raised to 1 minute. The largest 64-bit number must give a threshold that
    // is out of reach rather than one that wraps round to something small.
    const Case cases[] = {
        {QVariant(), 300},
        {QStringLiteral("abc"), 300},
        {QStringLiteral("2"), 120},
        {qint64(0), 60},
        {qint64(-4), 60},
        {qint64(120), 7200},
        {QStringLiteral("9223372036854775807"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minutes.toString().toStdString());
        if (c.minutes.isValid())
            defaults->set(QStringLiteral("idleMinutes"), c.minutes);
        else
            defaults->remove(QStringLiteral("idleMinutes"));
        const Instant start = now;
        input = now;
        store().startTimer(project);
        makeMonitor().start();
        // The limit lies 100 s beyond the longest threshold that can be reached, 7200 s.
        const auto marked = firstAway(start + 7300);
        if (c.marksAfter) {
            ASSERT_TRUE(marked);
            EXPECT_EQ(*marked - start, *c.marksAfter);
            EXPECT_TRUE(store().isAway());
            EXPECT_EQ(store().committed().session->awayFrom, start);
        } else {
            EXPECT_FALSE(marked);
            // Not even a 13-hour gap reaches a threshold held in double seconds.
            now += 13 * 3600;
            monitor->tick();
            EXPECT_FALSE(store().isAway());
        }
        store().stopTimer();
        now += 60;
    }
}

TEST_F(IdleMonitorTest, SleepGapMarksAndReturnsAtOnce)
{
    now = at(17, 55);
    input = now;
    store().startTimer(project);
    makeMonitor().start();
    input = at(18, 0);
    pollUntil(at(18, 0), 30);
    // Two minutes without input, still well below the 300 s threshold.
    pollUntil(at(18, 2));
    EXPECT_FALSE(store().isAway());
    // Asleep until 07:00 the next morning; a key press wakes the machine.
    now = at(31, 0);
    // The idle source reports just 1 s, so only the jump of nearly 13 hours since the last poll
    // gives the sleep away. The same poll marks the absence and ends it, which is why isAway() is
    // already false.
    input = now - 1;
    monitor->tick();
    EXPECT_FALSE(store().isAway());
    ASSERT_TRUE(store().awayPeriod());
    EXPECT_EQ(store().awayPeriod()->first, at(18, 0));
    EXPECT_EQ(store().awayPeriod()->second, at(31, 0));
    EXPECT_DOUBLE_EQ(store().sessionElapsed(now), 300); // 17:55 to 18:00
}

TEST_F(IdleMonitorTest, GapOver30SecondsUsesTheLastInputKnown)
{
    // 299 s without input, then a gap in the polls, ending with fresh input.
    struct Case {
        Seconds gap;
        bool marked;
    };
    // With a gap of exactly 30 s the idle source is still believed, and its 2 s hide the 329 s
    // since the earlier input. At 30.5 s the last input already known decides instead, and 329.5 s
    // is past the threshold of 300.
    for (const Case c : {Case{30, false}, Case{30.5, true}}) {
        SCOPED_TRACE(c.gap);
        const Instant start = now;
        input = now;
        store().startTimer(project);
        makeMonitor().start();
        // Skips to a single poll at 299 s. That is a long gap too, but one second short of the
        // threshold, so nothing is marked yet.
        now = start + 299 - 5;
        pollUntil(start + 299);
        now += c.gap;
        input = now - 2;
        monitor->tick();
        EXPECT_FALSE(store().isAway());
        ASSERT_EQ(store().awayPeriod().has_value(), c.marked);
        if (c.marked) {
            EXPECT_EQ(store().awayPeriod()->first, start);
            EXPECT_EQ(store().awayPeriod()->second, now);
        }
        store().stopTimer();
        now += 60;
    }
}

TEST_F(IdleMonitorTest, ReturnNeedsInputWithinTenSeconds)
{
    struct Case {
        Seconds idle;
        bool returns;
    };
    // The limit is exclusive: 10 s is not a return, 9.9 s is. Negative and NaN readings count as
    // fresh input, so an odd reading does not keep the store away, while infinity does.
    const Case cases[] = {
        {10, false}, {9.9, true}, {0, true}, {-3, true}, {std::nan(""), true},
        {std::numeric_limits<double>::infinity(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.idle);
        idleOverride.reset();
        input = now;
        store().startTimer(project);
        makeMonitor().start();
        // The target is passed by value, so it stays put while the poll loop advances now.
        pollUntil(now + 300);
        ASSERT_TRUE(store().isAway());
        idleOverride = c.idle;
        now += 5;
        monitor->tick();
        EXPECT_EQ(store().isAway(), !c.returns);
        store().stopTimer();
        idleOverride.reset();
        now += 60;
    }
}

TEST_F(IdleMonitorTest, NoAbsenceWhilePausedOnBreakOffOrWithoutSession)
{
    enum class State { paused, onBreak, detectionOff, noSession };
    for (const State state : {State::paused, State::onBreak, State::detectionOff, State::noSession}) {
        SCOPED_TRACE(int(state));
        // Written on every pass because the defaults outlive it; otherwise detectionOff would
        // carry over into the noSession pass.
        defaults->set(QStringLiteral("idleDetection"), state == State::detectionOff ? QVariant(false) : QVariant("yes"));
        input = now;
        if (state != State::noSession)
            store().startTimer(project);
        if (state == State::paused)
            store().pauseTimer();
        // 120 minutes are 7200 s, longer than the 7000 s polled below, so the break does not end
        // during the test.
        if (state == State::onBreak)
            store().takeBreak(120);
        makeMonitor().start();
        pollUntil(now + 7000);
        EXPECT_FALSE(store().isAway());
        EXPECT_FALSE(store().awayPeriod());
        store().stopTimer();
    }
}

TEST_F(IdleMonitorTest, DetectionOffStillMarksTheReturn)
{
    input = now;
    store().startTimer(project);
    makeMonitor().start();
    pollUntil(now + 300);
    ASSERT_TRUE(store().isAway());
    // The preference governs marking only. If it also stopped the return from being noticed,
    // switching it off during an absence would leave the store away.
    defaults->set(QStringLiteral("idleDetection"), false);
    input = now + 1;
    pollUntil(now + 5);
    EXPECT_FALSE(store().isAway());
    EXPECT_TRUE(store().awayPeriod());
}

TEST_F(IdleMonitorTest, BreakEndingWhileAwayStartsTheAbsenceAtItsEnd)
{
    input = now;
    store().startTimer(project);
    makeMonitor().start();
    pollUntil(now + 60);
    const Instant breakEnd = now + 10 * 60;
    store().takeBreak(10);
    // By now 60 + 600 + 295 = 955 s have passed without input, yet nothing is marked: the
    // threshold counts from the end of the break when that is later than the last input.
    pollUntil(breakEnd + 295);
    EXPECT_FALSE(store().isAway());
    pollUntil(breakEnd + 300);
    ASSERT_TRUE(store().isAway());
    input = now + 1;
    pollUntil(now + 5);
    ASSERT_TRUE(store().awayPeriod());
    EXPECT_EQ(store().awayPeriod()->first, breakEnd);
}

TEST_F(IdleMonitorTest, LastInputStoredOnlyWithSessionAndNeverInTheFuture)
{
    const QString key = QStringLiteral("lastInputAt");
    makeMonitor().start();
    input = now + 2;
    pollUntil(now + 10);
    // Polls without a session update the monitor's own value but write nothing to the defaults.
    EXPECT_FALSE(defaults->contains(key));
    EXPECT_EQ(monitor->lastInput(), input); // follows the idle source without a session

    store().startTimer(project);
    pollUntil(now + 5);
    ASSERT_TRUE(defaults->date(key));
    EXPECT_EQ(*defaults->date(key), input);
    EXPECT_EQ(monitor->lastInput(), input);

    // A stored moment later than the clock is clamped; one that is no date reads as now.
    for (const QVariant &stored : {QVariant(now + 3600), QVariant(QStringLiteral("soon"))}) {
        defaults->set(key, stored);
        // The stored value is read on construction, so start() is not needed here.
        EXPECT_EQ(makeMonitor().lastInput(), now);
        EXPECT_EQ(monitor->lastTick(), now);
    }
    // An idle source that runs ahead of the clock is clamped on every poll.
    idleOverride = -50;
    pollUntil(now + 5);
    EXPECT_EQ(monitor->lastInput(), now);
}

TEST_F(IdleMonitorTest, RelaunchCountsTheTimeSinceTheStoredInput)
{
    input = now;
    store().startTimer(project);
    makeMonitor().start();
    input = now + 20;
    pollUntil(now + 30);
    monitor.reset(); // the run ends with the timer on
    // Copied before input is overwritten; this is the moment the polls left in the defaults.
    const Instant lastSeen = input;

    now += 3600;
    input = now - 1; // the user starts the application again
    // The idle source reports 1 s and the new monitor has missed no polls of its own, so only the
    // stored input, 3610 s old, reveals the absence.
    makeMonitor().start();
    ASSERT_TRUE(store().awayPeriod());
    EXPECT_EQ(store().awayPeriod()->first, lastSeen);
    EXPECT_EQ(store().awayPeriod()->second, now);
}

TEST_F(IdleMonitorTest, StartPollsAtOnceThenEveryFiveSecondsFromAChildTimer)
{
    int polls = 0;
    // Built directly instead of through makeMonitor(), because the idle source here counts how
    // often it is asked.
    monitor = std::make_unique<IdleMonitor>(&store(), defaults.get(), [this] { return now; },
                                            [&polls] {
                                                ++polls;
                                                return 0.0;
                                            });
    EXPECT_EQ(monitor->timer(), nullptr);
    monitor->start();
    // No event loop runs, so the timer cannot have fired: this poll was made by start() itself.
    EXPECT_EQ(polls, 1);
    ASSERT_NE(monitor->timer(), nullptr);
    EXPECT_EQ(monitor->timer()->parent(), monitor.get());
    EXPECT_EQ(monitor->timer()->interval(), 5000);
    EXPECT_TRUE(monitor->timer()->isActive());
    monitor->start(); // once only
    EXPECT_EQ(polls, 1);
    QPointer<QTimer> timer = monitor->timer();
    monitor.reset();
    // Being a child of the monitor, the timer is deleted with it, so no tick can reach a destroyed
    // monitor.
    EXPECT_TRUE(timer.isNull());
}

} // namespace
