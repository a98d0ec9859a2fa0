/*
 * Checks which reminders DeadlineReminder::plan derives from projects, and with what text, time,
 * id and order. The helpers build projects, lists and tasks with fresh ids; each test passes them
 * to plan together with the current instant, the minute of the day, the day-before switch and a
 * zone. No clock is read and nothing is shown, so a result depends on those arguments alone.
 * Expected times are written as ISO text with an explicit offset, which makes them independent of
 * the zone under test.
 */
#include "deadline_reminder.h"

#include "uuid.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Reminders are reckoned in the zone the test sets.
class BerlinZone : public ::testing::Environment {
public:
    // GoogleTest runs this before the first test. tzset makes the C library take up the new value
    // of TZ, from which zone() then gets its result.
    void SetUp() override
    {
        qputenv("TZ", "Europe/Berlin");
        ::tzset();
    }
};
// Registered during static initialisation, so that it is in place before the tests are started.
// GoogleTest takes ownership of the object.
const auto *berlinZone = ::testing::AddGlobalTestEnvironment(new BerlinZone);

QTimeZone zone()
{
    return QTimeZone::systemTimeZone();
}

// Needs an offset or Z in the text; without one the result would depend on the zone in force.
// Instant counts from another epoch than Unix time, so the difference between the two is taken
// off.
Instant at(const char *iso)
{
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    // A function that returns a value cannot use ASSERT, so a bad text is reported and the
    // calculation goes on.
    EXPECT_TRUE(time.isValid()) << iso;
    return Instant(time.toSecsSinceEpoch()) - unixEpochOffset;
}

// Local wall-clock text of an instant in zone, for readable failures.
std::string local(Instant instant, const QTimeZone &in = zone())
{
    return QDateTime::fromSecsSinceEpoch(qint64(instant + unixEpochOffset), in)
        .toString(Qt::ISODateWithMs)
        .toStdString();
}

// Without flags the task counts as open. Each of the three flags alone is enough to leave it out
// of the count.
TodoItem task(bool done = false, bool rejected = false, bool moved = false)
{
    TodoItem item;
    item.id = QUuid::createUuid();
    item.text = QStringLiteral("Task");
    item.isDone = done;
    item.isRejected = rejected;
    if (moved)
        item.movedTo = QUuid::createUuid();
    return item;
}

QList<TodoItem> openTasks(int count)
{
    QList<TodoItem> items;
    for (int i = 0; i < count; ++i)
        items.append(task());
    return items;
}

TodoList list(const QString &title, std::optional<Instant> deadline, QList<TodoItem> items)
{
    TodoList list;
    list.id = QUuid::createUuid();
    list.title = title;
    list.deadline = deadline;
    list.items = std::move(items);
    return list;
}

Project project(const QString &name, QList<TodoList> lists, bool completed = false)
{
    Project project;
    project.id = QUuid::createUuid();
    project.name = name;
    project.isCompleted = completed;
    project.lists = std::move(lists);
    return project;
}

// Calculated before main, hence before the zone is set; the offset in the text makes that
// harmless.
const Instant june1 = at("2026-06-01T08:00:00+02:00");

} // namespace

TEST(DeadlinePlan, TitlesBodiesAndWhatCounts)
{
    struct Case {
        const char *what;
        QString projectName;
        QString listTitle;
        QList<TodoItem> items;
        bool completed;
        QString title;  // empty: no reminder
        QString body;
    };
    const Case cases[] = {
        {"three open", QStringLiteral("Garden"), QStringLiteral("Beds"), openTasks(3), false, QStringLiteral("Beds"),
         QStringLiteral("Due today in Garden. 3 tasks left.")},
        {"one open, one done", QStringLiteral("Garden"), QStringLiteral("Beds"), {task(), task(true)}, false,
         QStringLiteral("Beds"), QStringLiteral("Due today in Garden. 1 task left.")},
        {"placeholder and rejected not counted", QStringLiteral("Garden"), QStringLiteral("Beds"),
         {task(), task(), task(false, true), task(false, false, true)}, false, QStringLiteral("Beds"),
         QStringLiteral("Due today in Garden. 2 tasks left.")},
        {"no grouping", QStringLiteral("Garden"), QStringLiteral("Beds"), openTasks(1200), false,
         QStringLiteral("Beds"), QStringLiteral("Due today in Garden. 1200 tasks left.")},
        {"empty title", QStringLiteral("Garden"), QString(), openTasks(1), false, QStringLiteral("Untitled List"),
         QStringLiteral("Due today in Garden. 1 task left.")},
        {"blanks kept", QStringLiteral("  Garden "), QStringLiteral("  "), openTasks(1), false, QStringLiteral("  "),
         QStringLiteral("Due today in   Garden . 1 task left.")},
        {"nothing open", QStringLiteral("Garden"), QStringLiteral("Beds"),
         {task(true), task(false, true), task(false, false, true)}, false, QString(), QString()},
        {"no tasks", QStringLiteral("Garden"), QStringLiteral("Beds"), {}, false, QString(), QString()},
        {"completed project", QStringLiteral("Garden"), QStringLiteral("Beds"), openTasks(2), true, QString(),
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The deadline's own time, 15:42, plays no part in the reminder: the plan below fires at
        // minute 540, which is 540 / 60 = 9:00 on that day.
        const TodoList beds = list(c.listTitle, at("2026-06-10T15:42:00+02:00"), c.items);
        const auto plan = DeadlineReminder::plan({project(c.projectName, {beds}, c.completed)}, june1, 540, false, zone());
        // An empty expected title marks rows without a reminder. This cannot clash with a list
        // that has no title, since that one is expected as Untitled List.
        if (c.title.isEmpty()) {
            EXPECT_TRUE(plan.isEmpty());
            continue;
        }
        ASSERT_EQ(plan.size(), 1);
        EXPECT_EQ(plan[0].title, c.title);
        EXPECT_EQ(plan[0].body, c.body);
        EXPECT_EQ(plan[0].listID, beds.id);
        // The last digit tells the two possible reminders of a list apart: 0 for the day of the
        // deadline, 1 for the day before.
        EXPECT_EQ(plan[0].id, QStringLiteral("deadline-") + uuid::text(beds.id) + QStringLiteral("-0"));
        EXPECT_EQ(plan[0].date, at("2026-06-10T09:00:00+02:00")) << local(plan[0].date);
    }
}

TEST(DeadlinePlan, DayBeforeComesFirstWithTomorrow)
{
    // The deadline is the first instant of 10 June, yet the reminder at nine that morning still
    // belongs to it, and the day before is 9 June.
    const TodoList beds = list(QStringLiteral("Beds"), at("2026-06-10T00:00:00+02:00"), openTasks(3));
    const auto plan = DeadlineReminder::plan({project(QStringLiteral("Garden"), {beds})}, june1, 540, true, zone());
    ASSERT_EQ(plan.size(), 2);
    EXPECT_TRUE(plan[0].id.endsWith(QStringLiteral("-1")));
    EXPECT_EQ(plan[0].body, QStringLiteral("Due tomorrow in Garden. 3 tasks left."));
    EXPECT_EQ(plan[0].date, at("2026-06-09T09:00:00+02:00"));
    EXPECT_TRUE(plan[1].id.endsWith(QStringLiteral("-0")));
    EXPECT_EQ(plan[1].date, at("2026-06-10T09:00:00+02:00"));

    // The id holds the list's UUID in upper case without braces, in groups of 8, 4, 4, 4 and 12
    // digits.
    const QRegularExpression form(QStringLiteral("^deadline-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}-[01]$"));
    for (const DeadlineReminder &r : plan)
        EXPECT_TRUE(form.match(r.id).hasMatch()) << r.id.toStdString();
}

TEST(DeadlinePlan, FiringTimesAcrossClockChanges)
{
    struct Case {
        const char *what;
        const char *deadline;
        // Minutes after local midnight; 0 to 1439 are in range.
        qint64 minute;
        bool dayBefore;
        const char *zoneName;
        std::optional<const char *> first; // UTC; none: no reminder
    };
    // Midnight on 30 March in Berlin is 22:00 UTC on the 29th, and 24 hours earlier it is 23:00
    // local time on the 28th. Stepping back by hours would so hit the wrong day. Minute 150 is
    // 02:30: it does not exist on 29 March, where the clock jumps to 03:00 at 01:00 UTC, and it
    // occurs twice on 25 October, the first time at 00:30 UTC.
    const Case cases[] = {
        {"day before a spring-forward Monday: calendar day, not 24 h", "2026-03-30T12:00:00+02:00", 540, true,
         "Europe/Berlin", "2026-03-29T07:00:00Z"},
        {"skipped 02:30 gives 03:00 CEST", "2026-03-29T12:00:00+02:00", 150, false, "Europe/Berlin",
         "2026-03-29T01:00:00Z"},
        {"repeated 02:30 gives its first occurrence", "2026-10-25T12:00:00+01:00", 150, false, "Europe/Berlin",
         "2026-10-25T00:30:00Z"},
        {"1005 is 16:45", "2026-06-10T12:00:00+02:00", 1005, false, "Europe/Berlin", "2026-06-10T14:45:00Z"},
        {"midnight itself", "2026-06-10T23:59:00+02:00", 0, false, "Europe/Berlin", "2026-06-09T22:00:00Z"},
        {"1440 is out of range", "2026-06-10T12:00:00+02:00", 1440, false, "Europe/Berlin", std::nullopt},
        {"-30 is out of range", "2026-06-10T12:00:00+02:00", -30, false, "Europe/Berlin", std::nullopt},
        {"-90 is out of range", "2026-06-10T12:00:00+02:00", -90, false, "Europe/Berlin", std::nullopt},
        {"a skipped midnight hour", "2026-09-06T12:00:00-03:00", 30, false, "America/Santiago",
         "2026-09-06T04:00:00Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QTimeZone in(c.zoneName);
        ASSERT_TRUE(in.isValid());
        // The current instant is the start of the year, well before each deadline, so a row with
        // an empty plan owes that to its minute and not to a time already past.
        const auto plan = DeadlineReminder::plan(
            {project(QStringLiteral("Garden"), {list(QStringLiteral("Beds"), at(c.deadline), openTasks(1))})},
            at("2026-01-01T00:00:00Z"), c.minute, c.dayBefore, in);
        if (!c.first) {
            EXPECT_TRUE(plan.isEmpty());
            continue;
        }
        ASSERT_FALSE(plan.isEmpty());
        // The plan is sorted by time, so with the day-before switch on this is the earlier of the
        // two reminders.
        EXPECT_EQ(plan[0].date, at(*c.first)) << local(plan[0].date, in);
    }
}

TEST(DeadlinePlan, OnlyTheDeadlinesDayCounts)
{
    const Instant midnight = at("2026-06-10T00:00:00+02:00");
    const Instant late = at("2026-06-10T23:59:59+02:00");
    TodoList a = list(QStringLiteral("Beds"), midnight, openTasks(2));
    // The copy keeps the ids of the list and its tasks, and copying the project below keeps its id
    // too. The deadline's time of day is then the only difference, and the plans can be compared
    // whole.
    TodoList b = a;
    b.deadline = late;
    const Project garden = project(QStringLiteral("Garden"), {a});
    Project other = garden;
    other.lists[0] = b;
    EXPECT_EQ(DeadlineReminder::plan({garden}, june1, 540, true, zone()),
              DeadlineReminder::plan({other}, june1, 540, true, zone()));
}

TEST(DeadlinePlan, OnlyLaterThanNow)
{
    const Project garden =
        project(QStringLiteral("Garden"), {list(QStringLiteral("Beds"), at("2026-06-10T12:00:00+02:00"), openTasks(1))});
    const Instant nine = at("2026-06-10T09:00:00+02:00");
    // One second before nine the reminder is still ahead; at nine exactly it is gone, because a
    // reminder must lie strictly after the current instant.
    EXPECT_EQ(DeadlineReminder::plan({garden}, nine - 1, 540, false, zone()).size(), 1);
    EXPECT_TRUE(DeadlineReminder::plan({garden}, nine, 540, false, zone()).isEmpty());
    // The day before has passed; the day itself is still ahead.
    const auto plan = DeadlineReminder::plan({garden}, at("2026-06-09T10:00:00+02:00"), 540, true, zone());
    ASSERT_EQ(plan.size(), 1);
    EXPECT_TRUE(plan[0].id.endsWith(QStringLiteral("-0")));
}

TEST(DeadlinePlan, NoDeadlineOrNoCalendarDayGivesNothing)
{
    // No deadline, not a number, a value far beyond the calendar and minus infinity: each must end
    // in an empty plan instead of a conversion that overflows.
    for (const std::optional<Instant> deadline :
         {std::optional<Instant>(), std::optional<Instant>(std::nan("")), std::optional<Instant>(1e300),
          std::optional<Instant>(-HUGE_VAL)}) {
        const auto plan = DeadlineReminder::plan(
            {project(QStringLiteral("Garden"), {list(QStringLiteral("Beds"), deadline, openTasks(1))})}, june1, 540,
            true, zone());
        EXPECT_TRUE(plan.isEmpty());
    }
}

TEST(DeadlinePlan, AtMostSixtyEarliestFirst)
{
    // Adding fixed days of 86400 seconds keeps the local time at noon, since Berlin changes no
    // clock between June and August.
    const Instant day = 86400;
    const Instant base = at("2026-06-02T12:00:00+02:00");

    // The latest is dropped, even when the walk produced it first.
    {
        // Makes 61 candidates: L0 to L59 fall on 2 June to 31 July, and Last on 1 August. Last
        // comes first in the project, so cutting off after 60 before sorting would keep it and
        // lose L59.
        QList<TodoList> lists{list(QStringLiteral("Last"), base + 60 * day, openTasks(1))};
        for (int i = 0; i < 60; ++i)
            lists.append(list(QStringLiteral("L%1").arg(i), base + i * day, openTasks(1)));
        const auto plan = DeadlineReminder::plan({project(QStringLiteral("Garden"), lists)}, june1, 540, false, zone());
        ASSERT_EQ(plan.size(), 60);
        for (qsizetype i = 1; i < plan.size(); ++i)
            EXPECT_LT(plan[i - 1].date, plan[i].date);
        EXPECT_EQ(plan.last().title, QStringLiteral("L59"));
    }
    // Of two at the same time, the one produced later goes.
    {
        QList<TodoList> lists;
        for (int i = 0; i < 59; ++i)
            lists.append(list(QStringLiteral("L%1").arg(i), base + i * day, openTasks(1)));
        // These two follow 59 others, again 61 in all. Their deadlines are an hour apart on the
        // same day, so both reminders fall at nine and only the order of the lists decides which
        // one is cut.
        QList<TodoList> tied{list(QStringLiteral("Earlier"), base + 59 * day, openTasks(1)),
                             list(QStringLiteral("Later"), base + 59 * day + 3600, openTasks(1))};
        const auto plan = DeadlineReminder::plan(
            {project(QStringLiteral("A"), lists), project(QStringLiteral("B"), tied)}, june1, 540, false, zone());
        ASSERT_EQ(plan.size(), 60);
        EXPECT_EQ(plan.last().title, QStringLiteral("Earlier"));
    }
}

TEST(DeadlinePlan, OrderOfEqualTimesFollowsTheWalk)
{
    // All three lists share this deadline, so their times cannot order them. The result must
    // follow the projects as passed and, inside each, its lists.
    const Instant due = at("2026-06-10T12:00:00+02:00");
    const Project a = project(QStringLiteral("A"), {list(QStringLiteral("A1"), due, openTasks(1)),
                                                    list(QStringLiteral("A2"), due, openTasks(1))});
    const Project b = project(QStringLiteral("B"), {list(QStringLiteral("B1"), due, openTasks(1))});
    QStringList titles;
    for (const DeadlineReminder &r : DeadlineReminder::plan({a, b}, june1, 540, false, zone()))
        titles.append(r.title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")}));
}
