/*
 * Checks the seven-day chart of completed tasks, from counting to drawing. CompletionWeek::columns
 * sorts a project's tasks into calendar days ending with the given moment's day, and the widget
 * turns those columns into texts and bar sizes. Each test passes its own moment and time zone,
 * built with the at helpers, so the results don't depend on when or where it runs.
 */
#include "completion_week.h"

#include "store_fixture.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

Instant at(const QTimeZone &zone, QDate day, int h, int min)
{
    // Milliseconds become seconds, and the offset moves them from the Unix epoch to the one
    // Instant counts from.
    return double(QDateTime(day, QTime(h, min), zone).toMSecsSinceEpoch()) / 1000 - unixEpochOffset;
}

Instant at(const QTimeZone &zone, int y, int m, int d, int h, int min)
{
    return at(zone, QDate(y, m, d), h, min);
}

TodoItem done(std::optional<Instant> when)
{
    TodoItem item = makeItem(QStringLiteral("t"));
    item.isDone = true;
    item.completedAt = when;
    return item;
}

QList<int> counts(const QList<CompletionWeek::Column> &columns)
{
    QList<int> result;
    for (const auto &c : columns)
        result << c.count;
    return result;
}

class CompletionWeekTest : public ::testing::Test {
protected:
    // Dates and weekday names in the expected texts follow the default locale.
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    const QTimeZone utc = QTimeZone::utc();
};

} // namespace

TEST_F(CompletionWeekTest, CountsPerDayAndWhatNeverCounts)
{
    const Instant today = at(utc, 2026, 5, 13, 12, 0);
    TodoItem open = makeItem(QStringLiteral("open"));
    open.completedAt = today; // not done
    // Done today, yet left out of the counts below because it sits among the project's ideas and
    // not in a list.
    TodoItem idea = done(today);
    QList<TodoItem> items = {
        done(at(utc, 2026, 5, 12, 23, 59)), // yesterday
        done(at(utc, 2026, 5, 13, 0, 0)),   // today
        done(at(utc, 2026, 5, 6, 23, 59)),  // seven days ago
        done(at(utc, 2026, 5, 7, 0, 0)),    // the oldest column
        done(std::nullopt),
        open,
    };
    Project project = makeProject(QStringLiteral("Home"), {makeList(QStringLiteral("L"), items)});
    project.ideas = {idea};
    const auto columns = CompletionWeek::columns(project, today, utc);
    ASSERT_EQ(columns.size(), 7);
    EXPECT_EQ(columns.first().day, QDate(2026, 5, 7));
    EXPECT_EQ(columns.last().day, QDate(2026, 5, 13));
    EXPECT_TRUE(columns.last().today);
    EXPECT_FALSE(columns[5].today);
    // The task of 6 May at 23:59 misses the oldest column by one minute. The one of 7 May at 0:00
    // is its single count, which makes three with yesterday's and today's.
    EXPECT_EQ(counts(columns), (QList<int>{1, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(CompletionWeek::total(columns), 3);

    CompletionWeek week;
    week.show(project, today, utc);
    EXPECT_EQ(week.totalText(), QStringLiteral("3 done"));
    EXPECT_EQ(week.toolTip(6), QStringLiteral("May 13, 2026 \u00B7 1 completed"));
    EXPECT_EQ(week.accessibleLabel(6), QStringLiteral("May 13, 2026, 1 completed"));
    EXPECT_EQ(week.weekday(6), QStringLiteral("Wed"));

    const auto none = CompletionWeek::columns(makeProject(QStringLiteral("Empty")), today, utc);
    EXPECT_EQ(counts(none), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
    // An empty week still has a peak of 1, which leaves a nonzero number to scale against.
    EXPECT_EQ(CompletionWeek::peak(none), 1);
}

TEST_F(CompletionWeekTest, BarHeights)
{
    struct Case {
        int count, peak;
        double height;
    };
    // A bar is 78 * count / peak high: 1 of 10 gives 7.8. 1 of 100 would give 0.78 and is raised
    // to 5 so that it stays visible, while a count of 0 gets no bar.
    for (const Case &c : {Case{1, 1, 78}, Case{10, 10, 78}, Case{1, 10, 7.8}, Case{1, 100, 5}, Case{0, 10, 0},
                          Case{0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.count << " of " << c.peak);
        EXPECT_DOUBLE_EQ(CompletionWeek::barHeight(c.count, c.peak), c.height);
    }

    const Instant today = at(utc, 2026, 5, 13, 12, 0);
    QList<TodoItem> items;
    for (int i = 0; i < 10; ++i)
        items << done(at(utc, 2026, 5, 13, 1, i));
    items << done(at(utc, 2026, 5, 10, 9, 0));
    CompletionWeek week;
    week.resize(280, week.sizeHint().height());
    week.show(makeProject(QStringLiteral("Home"), {makeList(QStringLiteral("L"), items)}), today, utc);
    EXPECT_EQ(CompletionWeek::peak(week.shown()), 10);
    EXPECT_DOUBLE_EQ(week.trackRect(6).height(), 78);
    EXPECT_DOUBLE_EQ(week.trackRect(6).width(), 15);
    // Columns share the width and sit on whole pixels.
    for (int i = 0; i < 7; ++i) {
        const QRectF rect = week.columnRect(i);
        EXPECT_EQ(rect.left(), std::round(rect.left()));
        // (280 - 18) / 7 is about 37.4; the tolerance leaves room for edges on whole pixels.
        EXPECT_NEAR(rect.width(), (280 - 18) / 7.0, 1);
    }
}

TEST_F(CompletionWeekTest, DaylightSavingDaysCountByTheCalendar)
{
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library pick up the changed TZ; the same pair of steps at the end undoes it.
    tzset();
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // A 23-hour and a 25-hour day.
    for (const QDate day : {QDate(2026, 3, 29), QDate(2026, 10, 25)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        const QList<TodoItem> items = {
            done(at(berlin, day, 0, 10)),
            done(at(berlin, day, 23, 50)),
            done(at(berlin, day.addDays(-1), 23, 50)),
            done(at(berlin, day.addDays(1), 0, 10)),
        };
        const Project project = makeProject(QStringLiteral("Home"), {makeList(QStringLiteral("L"), items)});
        // The week ending the day after: the long or short day sits in the middle.
        const auto columns = CompletionWeek::columns(project, at(berlin, day.addDays(3), 8, 0), berlin);
        ASSERT_EQ(columns.size(), 7);
        QList<QDate> days;
        for (const auto &c : columns)
            days << c.day;
        // The moment passed in is three days after the tested day, so that day is column 3.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(days[i], day.addDays(i - 3));
        EXPECT_EQ(counts(columns), (QList<int>{0, 0, 1, 2, 1, 0, 0}));
        EXPECT_EQ(columns[3].start, at(berlin, day, 0, 0));
        // Midnight to midnight is 82800 seconds in March and 90000 in October. Steps of 24 hours
        // would go wrong here: from midnight on 25 October they reach 23:00 on the same day.
        EXPECT_EQ(columns[4].start - columns[3].start, day.month() == 3 ? 23 * 3600 : 25 * 3600);
    }
    qunsetenv("TZ");
    tzset();
}
