/*
 * Drives a ReminderScheduler against a real store, a fake notification centre and a fake
 * permission probe, with no real timer waits and no system notifications. A change to the store or
 * the preferences starts a debounce. When it fires, the scheduler works out a plan and, if that
 * plan is new and not empty, asks the probe and hands it to the centre once the answer is "not
 * blocked". The tests step through that chain by hand: change something, fire the debounce, emit
 * the probe's answer, then read the centre's log and pending list. An empty plan skips the
 * question and removes old requests at once.
 */
#include "reminder_scheduler.h"

#include "notification_centre.h"
#include "notification_probe.h"
#include "store_fixture.h"
#include "uuid.h"

#include <QDateTime>

#include <gtest/gtest.h>

// Reaches into the scheduler's debounce timer and handlers so that tests decide when a wait ends.
// It stands outside the anonymous namespace because a friend declaration in a header could not
// name it there.
class ReminderSchedulerTestAccess {
public:
    static bool waiting(const ReminderScheduler &s) { return s.m_debounce.isActive(); }
    static int remaining(const ReminderScheduler &s) { return s.m_debounce.remainingTime(); }
    // The debounce timer's timeout, without waiting for it.
    static void fire(ReminderScheduler &s)
    {
        // Firing without a pending change would hide a missing trigger, so that fails here.
        // ASSERT_TRUE returns from this helper alone; the calling test carries on.
        ASSERT_TRUE(s.m_debounce.isActive());
        // Stopped before syncing, as a single-shot timeout would leave it, so the same wait cannot
        // run out a second time later.
        s.m_debounce.stop();
        s.sync();
    }
    static void stateChanged(ReminderScheduler &s, Qt::ApplicationState state) { s.stateChanged(state); }
};

namespace {

using Access = ReminderSchedulerTestAccess;

// Keeps requests in memory and logs each remove and add in call order, so tests can check both the
// end state and that removal came before adding.
class FakeCentre final : public NotificationCentre {
public:
    QList<NotificationRequest> pending;
    QStringList log; // "remove a,b" and "add id"
    QStringList failing;

    QStringList pendingIdentifiers() override
    {
        QStringList ids;
        for (const NotificationRequest &r : std::as_const(pending))
            ids.append(r.id);
        return ids;
    }
    void remove(const QStringList &ids) override
    {
        // Logged even for an empty list, so a needless remove call shows up as an entry.
        log.append(QStringLiteral("remove ") + ids.join(QLatin1Char(',')));
        pending.removeIf([&](const NotificationRequest &r) { return ids.contains(r.id); });
    }
    bool add(const NotificationRequest &request) override
    {
        log.append(QStringLiteral("add ") + request.id);
        // The attempt is already in the log, but the request never becomes pending, as with a
        // centre that refuses it.
        if (failing.contains(request.id))
            return false;
        pending.append(request);
        return true;
    }
    void respond(const QVariantMap &userInfo) { Q_EMIT responded(QStringLiteral("x"), userInfo); }
};

// Counts the questions and leaves the answer to the test, so anything can happen between check()
// and answer(), including further plans.
class FakeProbe final : public NotificationProbe {
public:
    bool hasGate = true;
    int checks = 0;

    bool gate() const override { return hasGate; }
    void check() override { ++checks; }
    void answer(bool blocked) { Q_EMIT checked(blocked); }
};

class ReminderSchedulerTest : public StoreTest {
protected:
    ReminderSchedulerTest()
    {
        // Instants count seconds from an epoch other than Unix's, so the offset is subtracted here
        // and added back wherever a request date is turned into a QDateTime.
        now = Instant(QDateTime::fromString(QStringLiteral("2026-06-01T08:00:00+02:00"), Qt::ISODate).toSecsSinceEpoch())
            - unixEpochOffset;
        open();
        store().setTimeZone(QTimeZone("Europe/Berlin"));
        garden = store().addProject(QStringLiteral("Garden"));
        beds = store().addList(garden, QStringLiteral("Beds"));
        // Three days on from 1 June, 08:00 in Berlin, gives 4 June, 08:00. The default reminder
        // falls at 09:00 that day.
        store().setDeadline(beds, now + 3 * 86400);
        firstTask = store().addItem(beds, QStringLiteral("Dig"));
        store().addItem(beds, QStringLiteral("Sow"));
        // One request belongs to someone else and must survive every plan. The next carries the
        // deadline prefix without matching a current list, so the first plan that goes through
        // must clear it.
        centre.pending.append({QStringLiteral("other-1"), QStringLiteral("Other"), {}, now + 60, {}});
        centre.pending.append({QStringLiteral("deadline-left-over"), QStringLiteral("Old"), {}, now + 60, {}});
    }

    ReminderScheduler &start()
    {
        // On a second call the new scheduler is built before the old one is destroyed. The member
        // is declared after centre, probe and opened, so it is destroyed before the objects it
        // points to.
        scheduler = std::make_unique<ReminderScheduler>(&store(), defaults.get(), &centre, &probe,
                                                        [this](const QUuid &id) { opened.append(id); });
        return *scheduler;
    }
    // Started, authorised and handed its first plan.
    ReminderScheduler &started()
    {
        start();
        probe.answer(false);
        // Clears the traces of the first plan, so later expectations count from zero. The pending
        // requests stay.
        centre.log.clear();
        probe.checks = 0;
        return *scheduler;
    }
    // The last number is how many days before the deadline the reminder comes: 0 for the day
    // itself, 1 for the day before.
    QString id(int offset) const { return QStringLiteral("deadline-%1-%2").arg(uuid::text(beds)).arg(offset); }
    QStringList pendingIds() { return centre.pendingIdentifiers(); }

    FakeCentre centre;
    FakeProbe probe;
    QList<QUuid> opened;
    QUuid garden, beds, firstTask;
    std::unique_ptr<ReminderScheduler> scheduler;
};

} // namespace

TEST_F(ReminderSchedulerTest, FirstPlanReplacesEveryDeadlineRequest)
{
    start();
    EXPECT_EQ(probe.checks, 1);
    EXPECT_TRUE(centre.log.isEmpty()) << "nothing before the answer";
    probe.answer(false);
    EXPECT_EQ(centre.log, (QStringList{QStringLiteral("remove deadline-left-over"), QStringLiteral("add ") + id(0)}));
    EXPECT_EQ(pendingIds(), (QStringList{QStringLiteral("other-1"), id(0)}));
    const NotificationRequest &r = centre.pending.last();
    EXPECT_EQ(r.title, QStringLiteral("Beds"));
    EXPECT_EQ(r.body, QStringLiteral("Due today in Garden. 2 tasks left."));
    EXPECT_EQ(r.userInfo, (QVariantMap{{QStringLiteral("list"), uuid::text(beds)}}));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(r.date + unixEpochOffset), QTimeZone("Europe/Berlin")).toString(Qt::ISODate),
              QStringLiteral("2026-06-04T09:00:00+02:00"));
}

TEST_F(ReminderSchedulerTest, TwentyQuickChangesPlanOnce)
{
    ReminderScheduler &s = started();
    for (int i = 0; i < 20; ++i) {
        // Moves the fixture's clock, not the debounce timer, which runs on real time.
        now += 0.5;
        store().addItem(beds, QStringLiteral("Task %1").arg(i));
        ASSERT_TRUE(Access::waiting(s));
        EXPECT_GT(Access::remaining(s), 500) << "each change restarts the wait";
    }
    EXPECT_EQ(probe.checks, 0);
    Access::fire(s);
    EXPECT_EQ(probe.checks, 1);
    probe.answer(false);
    // The changed count makes it a new plan, so the old request is replaced under the same
    // identifier. The two original tasks and twenty new ones give 22.
    EXPECT_EQ(centre.log, (QStringList{QStringLiteral("remove ") + id(0), QStringLiteral("add ") + id(0)}));
    EXPECT_EQ(centre.pending.last().body, QStringLiteral("Due today in Garden. 22 tasks left."));
}

TEST_F(ReminderSchedulerTest, TextEditTouchesNothing)
{
    ReminderScheduler &s = started();
    store().updateItem(firstTask, QStringLiteral("Dig deeper"));
    Access::fire(s);
    // Task text is not part of a request, so the plan equals the one last handed over and the
    // probe is not even asked.
    EXPECT_EQ(probe.checks, 0);
    EXPECT_TRUE(centre.log.isEmpty());
}

TEST_F(ReminderSchedulerTest, RemindersOffRemovesOnlyDeadlineRequestsWithoutAsking)
{
    ReminderScheduler &s = started();
    defaults->set(QStringLiteral("deadlineReminders"), false);
    Access::fire(s);
    EXPECT_EQ(probe.checks, 0);
    EXPECT_EQ(centre.log, (QStringList{QStringLiteral("remove ") + id(0)}));
    EXPECT_EQ(pendingIds(), (QStringList{QStringLiteral("other-1")}));
}

TEST_F(ReminderSchedulerTest, PreferencesShapeThePlan)
{
    ReminderScheduler &s = started();
    defaults->set(QStringLiteral("remindDayBefore"), true);
    // Minutes after midnight, given as a string: 1005 = 16 * 60 + 45, so 16:45.
    defaults->set(QStringLiteral("reminderMinute"), QStringLiteral("1005"));
    Access::fire(s);
    probe.answer(false);
    ASSERT_EQ(pendingIds(), (QStringList{QStringLiteral("other-1"), id(1), id(0)}));
    EXPECT_EQ(centre.pending[1].body, QStringLiteral("Due tomorrow in Garden. 2 tasks left."));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(centre.pending[1].date + unixEpochOffset), QTimeZone("Europe/Berlin"))
                  .toString(Qt::ISODate),
              QStringLiteral("2026-06-03T16:45:00+02:00"));
}

TEST_F(ReminderSchedulerTest, LastOpenTaskDoneDropsItsRequests)
{
    ReminderScheduler &s = started();
    for (const TodoItem &item : store().committed().projects[0].lists[0].items)
        store().toggleItem(item.id);
    // With no open task left the plan is empty, so the request goes without a probe answer.
    Access::fire(s);
    EXPECT_EQ(pendingIds(), (QStringList{QStringLiteral("other-1")}));
}

TEST_F(ReminderSchedulerTest, DeniedTouchesNothingAndAsksAgain)
{
    start();
    probe.answer(true);
    EXPECT_TRUE(centre.log.isEmpty());
    store().updateItem(firstTask, QStringLiteral("Dig deeper")); // same plan, but nothing was handed over
    Access::fire(*scheduler);
    // A blocked answer must not mark the plan as handed over. Otherwise the unchanged plan would
    // be skipped here, and reminders would stay missing after permission is granted.
    EXPECT_EQ(probe.checks, 2);
    probe.answer(false);
    EXPECT_EQ(pendingIds(), (QStringList{QStringLiteral("other-1"), id(0)}));
}

TEST_F(ReminderSchedulerTest, FailedAddLeavesTheRest)
{
    const QUuid pots = store().addList(garden, QStringLiteral("Pots"));
    store().setDeadline(pots, now + 4 * 86400);
    store().addItem(pots, QStringLiteral("Water"));
    // The nearer deadline's request is refused; the later one must still be tried and kept.
    centre.failing.append(id(0));
    start();
    probe.answer(false);
    EXPECT_EQ(pendingIds(), (QStringList{QStringLiteral("other-1"), QStringLiteral("deadline-%1-0").arg(uuid::text(pots))}));
}

TEST_F(ReminderSchedulerTest, OlderPlanResumingAfterANewerOneDoesNothing)
{
    start(); // asks for the first plan
    defaults->set(QStringLiteral("deadlineReminders"), false);
    Access::fire(*scheduler); // the empty plan goes through at once
    EXPECT_EQ(pendingIds(), (QStringList{QStringLiteral("other-1")}));
    centre.log.clear();
    // This answer belongs to a plan that the empty one has overtaken. Acting on it would bring
    // back reminders the user has turned off.
    probe.answer(false); // the first plan's answer comes late
    EXPECT_TRUE(centre.log.isEmpty());
    EXPECT_EQ(pendingIds(), (QStringList{QStringLiteral("other-1")}));
}

TEST_F(ReminderSchedulerTest, OfTwoWaitingPlansOnlyTheNewestIsHanded)
{
    start();
    store().addItem(beds, QStringLiteral("Weed"));
    Access::fire(*scheduler);
    EXPECT_EQ(probe.checks, 2);
    // One signal reaches both waiting plans. The older must drop out, or the log would hold two
    // rounds; the body's count of 3 shows that the newer one won.
    probe.answer(false);
    EXPECT_EQ(centre.log, (QStringList{QStringLiteral("remove deadline-left-over"), QStringLiteral("add ") + id(0)}));
    EXPECT_EQ(centre.pending.last().body, QStringLiteral("Due today in Garden. 3 tasks left."));
}

TEST_F(ReminderSchedulerTest, WithoutTheGateNothingEverRuns)
{
    probe.hasGate = false;
    start();
    store().addItem(beds, QStringLiteral("Weed"));
    defaults->set(QStringLiteral("remindDayBefore"), true);
    // Each usual trigger is tried in turn: a store change, a preference, a tick, a late answer and
    // a response.
    scheduler->tick();
    EXPECT_FALSE(Access::waiting(*scheduler));
    probe.answer(false);
    centre.respond({{QStringLiteral("list"), uuid::text(beds)}});
    EXPECT_EQ(probe.checks, 0);
    EXPECT_TRUE(centre.log.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ReminderSchedulerTest, DayChangeAndActivationDropAPassedReminder)
{
    for (const bool activation : {false, true}) {
        SCOPED_TRACE(activation ? "activation" : "day change");
        now = store().committed().projects[0].lists[0].deadline.value() - 3600; // the deadline day, 07:00
        // Each pass starts at 07:00 with a new scheduler, which puts back the request the previous
        // pass dropped.
        ReminderScheduler &s = started();
        ASSERT_TRUE(pendingIds().contains(id(0)));
        now += 3 * 3600; // 10:00: the reminder time has passed
        if (activation) {
            Access::stateChanged(s, Qt::ApplicationInactive);
            // Leaving the foreground starts no wait; becoming active does.
            EXPECT_FALSE(Access::waiting(s));
            Access::stateChanged(s, Qt::ApplicationActive);
        } else {
            s.tick();
        }
        Access::fire(s);
        // At 10:00 the 09:00 reminder is past, so the plan is empty and needs no permission.
        EXPECT_EQ(probe.checks, 0);
        EXPECT_EQ(pendingIds(), (QStringList{QStringLiteral("other-1")}));
    }
}

TEST_F(ReminderSchedulerTest, ResponseOpensAStrictlyParsedList)
{
    started();
    // This id is in no stored list, yet it is expected to be passed on: the scheduler checks the
    // form of the id, not whether the list exists.
    const QUuid list = QUuid::createUuid();
    struct Case {
        QVariantMap userInfo;
        bool opens;
    };
    // Either letter case is accepted, but braces, trailing space and a QUuid variant are refused
    // even though they carry the same id. QUuid's own parser takes braces, so it would be too
    // lenient by itself.
    const Case cases[] = {
        {{{QStringLiteral("list"), uuid::text(list)}}, true},
        {{{QStringLiteral("list"), uuid::text(list).toLower()}}, true},
        {{{QStringLiteral("list"), QStringLiteral("{") + uuid::text(list) + QStringLiteral("}")}}, false},
        {{{QStringLiteral("list"), uuid::text(list) + QStringLiteral(" ")}}, false},
        {{{QStringLiteral("list"), QVariant::fromValue(list)}}, false},
        {{{QStringLiteral("list"), QStringLiteral("not a list")}}, false},
        {{{QStringLiteral("other"), uuid::text(list)}}, false},
        {{}, false},
    };
    for (const Case &c : cases) {
        opened.clear();
        centre.respond(c.userInfo);
        EXPECT_EQ(opened, c.opens ? QList<QUuid>{list} : QList<QUuid>{}) << c.userInfo.value("list").toString().toStdString();
    }
}
