/*
 * Checks how Agenda sorts lists by calendar day into overdue, dueToday and upcoming, which lists
 * it leaves out, and what openCount adds up. Small builders make items and lists, and the fixture
 * supplies a time zone and a current instant. Tests build an Agenda from projects and read its
 * groups, or call isToday directly. The current instant is passed in, so the expected groups do
 * not depend on the day of the run.
 */
#include "agenda.h"

#include "store_fixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Reads the date and time as wall-clock time in the zone. The result is in seconds, and its zero
// lies unixEpochOffset seconds after the Unix epoch.
Instant at(const QTimeZone &zone, int y, int m, int d, int h = 12, int min = 0)
{
    return double(QDateTime(QDate(y, m, d), QTime(h, min), zone).toMSecsSinceEpoch()) / 1000.0 - unixEpochOffset;
}

// Without a time the item is still done, which lets tests tell the flag from the completion
// instant.
TodoItem done(const QString &text, std::optional<Instant> when)
{
    TodoItem item = makeItem(text);
    item.isDone = true;
    item.completedAt = when;
    return item;
}

TodoItem rejected(const QString &text)
{
    TodoItem item = makeItem(text);
    item.isRejected = true;
    return item;
}

TodoList due(const QString &title, std::optional<Instant> deadline, QList<TodoItem> items)
{
    TodoList list = makeList(title, std::move(items));
    list.deadline = deadline;
    return list;
}

// Keeps the group's order, so comparing the result checks sorting as well as membership.
QStringList titles(const QList<DueList> &group)
{
    QStringList result;
    for (const DueList &d : group)
        result.append(d.list.title);
    return result;
}

class AgendaTest : public ::testing::Test {
protected:
    // Must stay declared before now: members are initialised in declaration order, and now is
    // computed from the zone.
    QTimeZone zone{"Europe/Berlin"};
    Instant now = at(zone, 2026, 5, 13, 15, 30); // a Wednesday
};

TEST_F(AgendaTest, SortsListsIntoTheThreeGroupsByCalendarDay)
{
    // Each case: a deadline, its day's start, and the group it lands in ("" = not listed).
    struct Case {
        const char *title;
        Instant deadline;
        Instant day;
        const char *group;
    };
    // Measured from 13 May 15:30, "today early" has already passed yet is due today, so the day
    // decides and not the hour. Upcoming runs from 14 May 00:00 to the end of 20 May, seven days
    // ahead; one minute after "day seven late" the list drops out.
    const QList<Case> cases = {
        {"years ago", at(zone, 2019, 1, 2), at(zone, 2019, 1, 2, 0), "overdue"},
        {"yesterday late", at(zone, 2026, 5, 12, 23, 59), at(zone, 2026, 5, 12, 0), "overdue"},
        {"today early", at(zone, 2026, 5, 13, 0, 0), at(zone, 2026, 5, 13, 0), "today"},
        {"today late", at(zone, 2026, 5, 13, 23, 59), at(zone, 2026, 5, 13, 0), "today"},
        {"tomorrow midnight", at(zone, 2026, 5, 14, 0, 0), at(zone, 2026, 5, 14, 0), "upcoming"},
        {"day seven late", at(zone, 2026, 5, 20, 23, 59), at(zone, 2026, 5, 20, 0), "upcoming"},
        {"day eight", at(zone, 2026, 5, 21, 0, 0), 0, ""},
        {"far ahead", at(zone, 2027, 1, 1), 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const Project project = makeProject("P", {due(c.title, c.deadline, {makeItem("open")})});
        const Agenda agenda({project}, now, zone);
        const QString group = QString::fromLatin1(c.group);
        // Checking the three sizes together also catches a list that lands in two groups.
        EXPECT_EQ(agenda.overdue.size(), group == "overdue" ? 1 : 0);
        EXPECT_EQ(agenda.dueToday.size(), group == "today" ? 1 : 0);
        EXPECT_EQ(agenda.upcoming.size(), group == "upcoming" ? 1 : 0);
        // An unlisted case leaves the groups empty, so its placeholder day of 0 is never compared.
        for (const QList<DueList> *g : {&agenda.overdue, &agenda.dueToday, &agenda.upcoming}) {
            for (const DueList &d : *g) {
                EXPECT_EQ(d.day, c.day);
                EXPECT_EQ(d.id(), project.lists[0].id);
                EXPECT_EQ(d.project.name, "P");
            }
        }
    }
}

TEST_F(AgendaTest, ListsOnlyWhatStillMattersToday)
{
    const Instant deadline = at(zone, 2026, 5, 13, 18);
    // These two instants lie two minutes apart on either side of midnight, so the completion day
    // is what separates the first two cases.
    const Instant earlier = at(zone, 2026, 5, 12, 23, 59);
    const Instant thisMorning = at(zone, 2026, 5, 13, 0, 1);
    struct Case {
        const char *title;
        QList<TodoItem> items;
        bool listed;
        int open;
    };
    TodoItem placeholder = makePlaceholder("moved", QUuid::createUuid(), QUuid::createUuid());
    // With the deadline fixed to today, the items alone decide. A list stays when it has an open
    // item or one completed today, so "last done today" is listed with 0 open. In "mixed", a and d
    // make the 2; the rejected, placeholder and done items add nothing.
    const QList<Case> cases = {
        {"all done earlier", {done("a", earlier), done("b", earlier)}, false, 0},
        {"last done today", {done("a", earlier), done("b", thisMorning)}, true, 0},
        {"done without a time", {done("a", std::nullopt)}, false, 0},
        {"only rejected", {rejected("a"), rejected("b")}, false, 0},
        {"only placeholders", {placeholder}, false, 0},
        {"empty", {}, false, 0},
        {"mixed", {makeItem("a"), rejected("b"), placeholder, done("c", thisMorning), makeItem("d")}, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        Project project = makeProject("P", {due(c.title, deadline, c.items)});
        // Ideas sit outside the project's lists; if they were counted, openCount would be one too
        // high in these cases.
        project.ideas = {makeItem("an idea is not a task")};
        const Agenda agenda({project}, now, zone);
        EXPECT_EQ(agenda.dueToday.size(), c.listed ? 1 : 0);
        EXPECT_EQ(agenda.openCount(), c.open);
    }
}

TEST_F(AgendaTest, KeepsProjectThenListOrderWithinADay)
{
    const Instant tomorrow = at(zone, 2026, 5, 14, 9);
    const Instant laterTomorrow = at(zone, 2026, 5, 14, 20);
    const Instant friday = at(zone, 2026, 5, 15, 1);
    const Instant lastWeek = at(zone, 2026, 5, 6);
    const Instant yesterday = at(zone, 2026, 5, 12);
    const Project a = makeProject("A", {due("A fri", friday, {makeItem("x")}), due("A tomorrow late", laterTomorrow, {makeItem("x")}),
                                        due("A yesterday", yesterday, {makeItem("x")}), due("A today", now, {makeItem("x")})});
    const Project b = makeProject("B", {due("B tomorrow", tomorrow, {makeItem("x")}), due("B last week", lastWeek, {makeItem("x")}),
                                        due("B today", now + 60, {makeItem("x")}), due("B none", std::nullopt, {makeItem("x")})});
    Project done = makeProject("Done", {due("Done overdue", lastWeek, {makeItem("x")})});
    done.isCompleted = true;
    // The completed project stands between the others, and its overdue list must not show up
    // beside "B last week", which has the same deadline.
    const Agenda agenda({a, done, b}, now, zone);
    // The earlier day comes first even though project A was gathered before B.
    EXPECT_EQ(titles(agenda.overdue), (QStringList{"B last week", "A yesterday"}));
    EXPECT_EQ(titles(agenda.dueToday), (QStringList{"A today", "B today"}));
    // Equal days keep gathering order, whatever the time of the deadline.
    EXPECT_EQ(titles(agenda.upcoming), (QStringList{"A tomorrow late", "B tomorrow", "A fri"}));
    // Two overdue and two due today, with one open item each, make 4. The three upcoming lists and
    // "B none", which has no deadline, do not count.
    EXPECT_EQ(agenda.openCount(), 4);
}

TEST_F(AgendaTest, UpcomingListsAddNothingToTheOpenCount)
{
    const Project p = makeProject("P", {due("soon", at(zone, 2026, 5, 16), {makeItem("a"), makeItem("b")})});
    const Agenda agenda({p}, now, zone);
    EXPECT_EQ(agenda.upcoming.size(), 1);
    EXPECT_EQ(agenda.openCount(), 0);
}

TEST_F(AgendaTest, CountsCalendarDaysAcrossDaylightSavingChanges)
{
    // Spring forward on 2025-03-30: eight calendar days are 191 hours, not 192.
    const Instant friday = at(zone, 2025, 3, 28, 12);
    // Adding 8 x 24 hours to the start of 28 March would reach 01:00 on 5 April, and the 00:30
    // deadline would wrongly slip in. Counting calendar days ends the window at midnight.
    const Project p = makeProject("P", {due("day eight", at(zone, 2025, 4, 5, 0, 30), {makeItem("a")}),
                                        due("day seven", at(zone, 2025, 4, 4, 23, 59), {makeItem("a")})});
    const Agenda agenda({p}, friday, zone);
    EXPECT_EQ(titles(agenda.upcoming), QStringList{"day seven"});

    // Fall back on 2026-10-25: that day has 25 hours and still counts as one.
    const Instant saturday = at(zone, 2026, 10, 24, 23, 30);
    // Sunday's deadline is 25 hours after now and belongs to the next day, while "saturday" is
    // over 23 hours past and still due today.
    const Project q = makeProject("Q", {due("sunday late", at(zone, 2026, 10, 25, 23, 30), {makeItem("a")}),
                                        due("saturday", at(zone, 2026, 10, 24, 0, 10), {makeItem("a")})});
    const Agenda fall({q}, saturday, zone);
    EXPECT_EQ(titles(fall.upcoming), QStringList{"sunday late"});
    EXPECT_EQ(titles(fall.dueToday), QStringList{"saturday"});
}

// The zone is part of the answer: 03:00 on 13 May in Berlin is 21:00 on 12 May in New York, where
// now is already 09:30 on the 13th.
TEST_F(AgendaTest, DoneTodayFollowsTheZonesCalendarDay)
{
    struct Case {
        const char *title;
        TodoItem item;
        bool today;
    };
    TodoItem doneRejected = done("r", now - 60);
    doneRejected.isRejected = true;
    // Midnight itself belongs to the new day. Times that are NaN or too large have no calendar day
    // and must give false.
    const QList<Case> cases = {
        {"this morning", done("a", at(zone, 2026, 5, 13, 0, 0)), true},
        {"just before midnight", done("b", at(zone, 2026, 5, 12, 23, 59)), false},
        {"open", makeItem("c"), false},
        {"no time", done("d", std::nullopt), false},
        {"rejected plays no part", doneRejected, true},
        {"not a number", done("e", std::nan("")), false},
        {"out of range", done("f", 1e300), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Agenda::isToday(c.item, now, zone), c.today);
    }
    // The same instant is yesterday in New York.
    EXPECT_FALSE(Agenda::isToday(done("g", at(zone, 2026, 5, 13, 3)), now, QTimeZone("America/New_York")));
}

TEST_F(AgendaTest, OutOfRangeTimesListNothing)
{
    // As milliseconds, 1e300 seconds does not fit a 64-bit integer, and NaN has no integer value,
    // so neither deadline can be given a day.
    const Project p = makeProject("P", {due("huge", 1e300, {makeItem("a")}), due("nan", std::nan(""), {makeItem("a")})});
    EXPECT_TRUE(Agenda({p}, now, zone).isEmpty());
    // Here the deadline is valid and the current instant is out of range; with no today to measure
    // from, nothing is listed.
    EXPECT_TRUE(Agenda({makeProject("Q", {due("x", now, {makeItem("a")})})}, 1e300, zone).isEmpty());
}

} // namespace
