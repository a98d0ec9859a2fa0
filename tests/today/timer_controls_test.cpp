/*
 * Drives the timer controls of one project against a real store with a settable clock, checking
 * what they show and what their buttons do to the session. A test builds a session, opens a store
 * over it, shows the controls in a window, then moves now and fires the ticker by hand instead of
 * waiting. The displayed time is computed from the session's fields and the clock, so a tick
 * redraws without having to save anything. The break length lives in the shared settings, which is
 * how separate steppers stay in step.
 */
#include "timer_controls.h"

#include "minute_stepper.h"
#include "screenshots.h"
#include "today_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The window owns the controls as their parent, and the fixture keeps a plain pointer beside it.
// Project p is the controls' target and q is the other project that can hold the session.
class TimerControlsTest : public TodayTest {
protected:
    void SetUp() override
    {
        now = at(2026, 5, 13, 10);
        p = makeProject("Garden");
        q = makeProject("Kitchen");
    }

    Store &openWithSession(std::optional<Store::Session> session)
    {
        // Controls never outlive their store, as in the application, where the store goes last.
        window.reset();
        // The controls were deleted along with the window, so the pointer must not outlive them.
        controls = nullptr;
        Store::Library library;
        library.projects = {p, q};
        library.session = std::move(session);
        return openWith(library);
    }

    Store::Session session(const QUuid &target) const
    {
        // A session that is neither running nor carrying any time: the caller sets startedAt,
        // accumulated or a break. beganAt lies 600 seconds back but does not enter the displayed
        // time, as the cases below show.
        Store::Session s;
        s.projectID = target;
        s.beganAt = now - 600;
        return s;
    }

    // Controls for p, shown in a window of a fixed width.
    TimerControls &show(Store &s)
    {
        window = std::make_unique<QWidget>();
        window->resize(420, 120);
        auto *layout = new QVBoxLayout(window.get());
        controls = new TimerControls(s, *defaults, p.id, window.get());
        layout->addWidget(controls);
        layout->addStretch(1);
        window->show();
        return *controls;
    }

    Project p;
    Project q;
    std::unique_ptr<QWidget> window;
    TimerControls *controls = nullptr;
};

TEST_F(TimerControlsTest, ShowsEachSessionStateOfItsTarget)
{
    // What the controls should show for one session. The session is a function because its times
    // are relative to now, which has to be back at the start before it is evaluated.
    struct Case {
        const char *title;
        std::function<std::optional<Store::Session>()> session;
        bool running;
        const char *caption;
        const char *clock;
        const char *symbol;
        const char *pauseTitle;
        bool breakEnabled;
        const char *clockAfterTenSeconds;
    };
    const QList<Case> cases = {
        {"none", [] { return std::nullopt; }, false, "", "", "", "", false, ""},
        {"another target's", [&] {
             Store::Session s = session(q.id);
             s.startedAt = now - 100;
             return s;
         }, false, "", "", "", "", false, ""},
        {"running", [&] {
             Store::Session s = session(p.id);
             s.startedAt = now - 100;
             // 20 seconds kept from earlier plus 100 since startedAt make 00:02:00, and ten
             // seconds later 00:02:10.
             s.accumulated = 20;
             return s;
         }, true, "Working", "00:02:00", "pause.fill", "Pause", true, "00:02:10"},
        {"paused", [&] {
             Store::Session s = session(p.id);
             // Without startedAt nothing is running, so the clock stays at 75 seconds, 00:01:15,
             // however far now moves.
             s.accumulated = 75;
             return s;
         }, true, "Paused", "00:01:15", "play.fill", "Resume", true, "00:01:15"},
        {"away", [&] {
             Store::Session s = session(p.id);
             s.accumulated = 30;
             // The 50 seconds since awayFrom are not counted; the clock holds at the 30 seconds
             // already accumulated.
             s.awayFrom = now - 50;
             return s;
         }, true, "Paused while you were away", "00:00:30", "play.fill", "Resume", true, "00:00:30"},
        {"on a break", [&] {
             Store::Session s = session(p.id);
             s.accumulated = 50;
             // A break is a start that lies in the future. The clock counts what is left, rounded
             // up: 299.2 seconds show as 00:05:00, and 289.2 as 00:04:50. The 50 accumulated
             // seconds stay out of sight until the break ends.
             s.startedAt = now + 299.2;
             s.resumesAt = now + 299.2;
             return s;
         }, true, "Break remaining", "00:05:00", "play.fill", "Resume", false, "00:04:50"},
    };
    const Instant start = now;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The previous case moved the clock by ten seconds.
        now = start;
        TimerControls &tc = show(openWithSession(c.session()));
        EXPECT_EQ(tc.running(), c.running);
        EXPECT_EQ(tc.startButton()->isVisible(), !c.running);
        // A session of another target leaves the ticker stopped, just as no session does.
        EXPECT_EQ(tc.ticker()->isActive(), c.session() && c.session()->projectID == p.id);
        if (!c.running) {
            EXPECT_EQ(tc.startButton()->text(), "Start Timer");
            EXPECT_EQ(tc.startButton()->property("symbol").toString(), "play.fill");
            continue;
        }
        EXPECT_EQ(tc.caption(), c.caption);
        EXPECT_EQ(tc.clock(), c.clock);
        EXPECT_EQ(tc.pauseButton()->symbol(), c.symbol);
        EXPECT_EQ(tc.pauseButton()->toolTip(), c.pauseTitle);
        EXPECT_EQ(tc.pauseButton()->accessibleName(), c.pauseTitle);
        EXPECT_EQ(tc.stopButton()->symbol(), "stop.fill");
        EXPECT_EQ(tc.breakButton()->text(), "Take a break");
        EXPECT_EQ(tc.breakButton()->isEnabled(), c.breakEnabled);
        now += 10;
        // Moving now does not redraw anything by itself; the controls read the clock again on a
        // tick.
        fire(tc.ticker());
        EXPECT_EQ(tc.clock(), c.clockAfterTenSeconds);
    }
}

TEST_F(TimerControlsTest, BreakCountsDownThenEndsByTheClockAlone)
{
    Store::Session s = session(p.id);
    s.accumulated = 50;
    s.startedAt = now + 299.2;
    s.resumesAt = now + 299.2;
    Store &store = openWithSession(s);
    TimerControls &tc = show(store);
    EXPECT_EQ(tc.clock(), "00:05:00"); // 4 min 59.2 s left

    const Instant end = now + 299.2;
    // 0.4 seconds left round up to 00:00:01, so the countdown does not show zero while the break
    // still lasts.
    now = end - 0.4;
    fire(tc.ticker());
    EXPECT_EQ(tc.caption(), "Break remaining");
    EXPECT_EQ(tc.clock(), "00:00:01");

    // Watches for saves from here on: the end of the break must come from comparing the clock with
    // the session, without a commit.
    QSignalSpy changes(&store, &Store::committedChanged);
    now = end + 3;
    fire(tc.ticker());
    EXPECT_EQ(tc.caption(), "Working");
    // 50 seconds from before the break plus the 3 since it ended; the break itself adds nothing.
    EXPECT_EQ(tc.clock(), "00:00:53");
    EXPECT_EQ(tc.pauseButton()->symbol(), "pause.fill");
    EXPECT_TRUE(tc.breakButton()->isEnabled());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(TimerControlsTest, ButtonsDriveTheTimer)
{
    Store::Session s = session(q.id);
    s.startedAt = now - 120;
    Store &store = openWithSession(s);
    TimerControls &tc = show(store);

    // Start Timer switches from another target, logging its time.
    QTest::mouseClick(tc.startButton(), Qt::LeftButton);
    EXPECT_EQ(store.activeProjectID(), p.id);
    // The library holds p and then q, so index 1 is q, which receives the 120 seconds that ran
    // before the switch.
    ASSERT_EQ(store.committed().projects[1].sessions.size(), 1);
    EXPECT_EQ(store.committed().projects[1].sessions[0].seconds, 120);
    EXPECT_TRUE(tc.running());
    EXPECT_EQ(tc.caption(), "Working");

    now += 30;
    QTest::mouseClick(tc.pauseButton(), Qt::LeftButton);
    EXPECT_TRUE(store.isPaused());
    EXPECT_EQ(tc.caption(), "Paused");
    EXPECT_EQ(tc.clock(), "00:00:30");

    // A break from a pause, with the stepper's length; Resume ends it at once.
    tc.stepper()->setValue(7);
    QTest::mouseClick(tc.breakButton(), Qt::LeftButton);
    ASSERT_TRUE(store.breakUntil());
    // 7 minutes are 420 seconds from now, and the break's end is an exact instant rather than a
    // rounded one.
    EXPECT_EQ(*store.breakUntil(), now + 420);
    EXPECT_EQ(tc.clock(), "00:07:00");
    now += 60;
    QTest::mouseClick(tc.pauseButton(), Qt::LeftButton);
    // Resuming after 60 of the 420 seconds drops the rest of the break and sets the timer running.
    EXPECT_FALSE(store.breakUntil());
    EXPECT_FALSE(store.isPaused());
    EXPECT_EQ(tc.caption(), "Working");

    // A click outside the circle but inside the square misses.
    QTest::mouseClick(tc.stopButton(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(store.activeProjectID(), p.id);
    QTest::mouseClick(tc.stopButton(), Qt::LeftButton);
    EXPECT_FALSE(store.activeProjectID());
    EXPECT_FALSE(tc.running());
    EXPECT_TRUE(tc.startButton()->isVisible());
    EXPECT_FALSE(tc.ticker()->isActive());
}

TEST_F(TimerControlsTest, TicksOnlyWhileItsTargetHasASessionAndItIsSeen)
{
    Store &store = openWithSession(std::nullopt);
    TimerControls &tc = show(store);
    EXPECT_FALSE(tc.ticker()->isActive());
    // No tick and no second show() follow: the ticker has to start from the store's change alone.
    store.startTimer(p.id);
    EXPECT_TRUE(tc.ticker()->isActive());
    window->hide();
    EXPECT_FALSE(tc.ticker()->isActive());
    now += 5;
    window->show();
    EXPECT_TRUE(tc.ticker()->isActive());
    // The five seconds went by while hidden with the ticker stopped. Showing the window must
    // refresh the clock at once, without waiting for the first tick.
    EXPECT_EQ(tc.clock(), "00:00:05");
    store.startTimer(q.id);
    // The window is still visible; moving the session to q is reason enough to stop.
    EXPECT_FALSE(tc.ticker()->isActive());
}

TEST_F(TimerControlsTest, StepperIsSharedAndStaysInRange)
{
    Store &store = openWithSession([&] {
        Store::Session s = session(p.id);
        s.startedAt = now;
        return s;
    }());
    TimerControls &first = show(store);
    // A second set of controls over the same store and settings. Being a local object, it is gone
    // before the fixture takes the store down.
    TimerControls second(store, *defaults, p.id);
    second.show();

    MinuteStepper *stepper = first.stepper();
    EXPECT_EQ(stepper->accessibleName(), "Break duration in minutes");
    EXPECT_EQ(stepper->text(), "5 min");
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(stepper);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::SpinBox);
    EXPECT_EQ(accessible->text(QAccessible::Value), "5 min");
    // Changes the wording given to assistive technology for this stepper; the visible texts
    // checked below still say "min".
    stepper->setValueTemplate("%lld minutes");
    EXPECT_EQ(accessible->text(QAccessible::Value), "5 minutes");
    QTest::mouseClick(stepper->incrementButton(), Qt::LeftButton);
    EXPECT_EQ(defaults->integer("breakMinutes"), 6);
    // The click wrote the setting, and the other stepper picked up the new value from there.
    EXPECT_EQ(second.stepper()->text(), "6 min");

    stepper->setFocus();
    QTest::keyClick(stepper, Qt::Key_Down);
    QTest::keyClick(stepper, Qt::Key_Down);
    // Two steps down from 6.
    EXPECT_EQ(second.stepper()->text(), "4 min");

    // The setting written elsewhere moves every stepper.
    defaults->set("breakMinutes", 2);
    EXPECT_EQ(stepper->text(), "2 min");
    QTest::mouseClick(stepper->decrementButton(), Qt::LeftButton);
    EXPECT_EQ(stepper->text(), "1 min");
    EXPECT_FALSE(stepper->decrementButton()->isEnabled());
    // At the lower limit the key must be ignored as well; a disabled button alone would not stop
    // the keyboard.
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(defaults->integer("breakMinutes"), 1);

    // One step below the upper limit, so the first key press reaches 180 and the second has to do
    // nothing.
    defaults->set("breakMinutes", 179);
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(second.stepper()->text(), "180 min");
    EXPECT_FALSE(stepper->incrementButton()->isEnabled());
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(defaults->integer("breakMinutes"), 180);

    // A hand-edited value out of range shows clamped and breaks last that long.
    defaults->set("breakMinutes", 900);
    EXPECT_EQ(stepper->text(), "180 min");
    QTest::mouseClick(second.breakButton(), Qt::LeftButton);
    // The break lasts 180 minutes, 10800 seconds, and not the 900 minutes found in the settings.
    EXPECT_EQ(*store.breakUntil(), now + 180 * 60);
}

TEST_F(TimerControlsTest, Screenshots)
{
    Store::Session s = session(p.id);
    // 4000 seconds are 1 hour, 6 minutes and 40 seconds, so the picture includes a clock with a
    // non-zero hour.
    s.accumulated = 4000;
    TimerControls &tc = show(openWithSession(s));
    saveScreenshots(window.get(), "timer-controls", "paused");
    EXPECT_EQ(tc.caption(), "Paused");

    s.startedAt = now + 299.2;
    s.resumesAt = now + 299.2;
    show(openWithSession(s));
    saveScreenshots(window.get(), "timer-controls", "break");
    // Reads the member and not tc: opening the second session deleted the controls tc refers to.
    EXPECT_EQ(controls->caption(), "Break remaining");
}

} // namespace
