/*
 * Sorts lists with deadlines into overdue, due today and upcoming by the calendar day of the
 * deadline in one zone. Each deadline becomes a date and then that day's first instant, and the
 * constructor compares and sorts by these instants. The conversions return nullopt when out of
 * range; the constructor then skips that list, or leaves the agenda empty when today itself cannot
 * be worked out.
 */
#include "agenda.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace CalendarDay {

std::optional<QDate> date(Instant at, const QTimeZone &zone)
{
    // QDateTime keeps milliseconds in 64 bits; stay well inside its range.
    const double unix = at + unixEpochOffset;
    if (!std::isfinite(unix) || std::abs(unix) > 1e14)
        return std::nullopt;
    // Rounds down rather than towards zero, so a moment just before the epoch stays on the earlier
    // day: -0.4 ms becomes -1, not 0.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(unix * 1000.0)), zone);
    if (!time.isValid())
        return std::nullopt;
    return time.date();
}

std::optional<Instant> start(const QDate &date, const QTimeZone &zone)
{
    if (!date.isValid())
        return std::nullopt;
    const QDateTime first = date.startOfDay(zone);
    if (!first.isValid())
        return std::nullopt;
    return double(first.toMSecsSinceEpoch()) / 1000.0 - unixEpochOffset;
}

std::optional<qint64> between(Instant from, Instant to, const QTimeZone &zone)
{
    const auto a = date(from, zone);
    const auto b = date(to, zone);
    if (!a || !b)
        return std::nullopt;
    // Negative when to falls on an earlier day than from.
    return a->daysTo(*b);
}

} // namespace CalendarDay

Agenda::Agenda(const QList<Project> &projects, Instant now, const QTimeZone &zone)
{
    const auto today = CalendarDay::date(now, zone);
    if (!today)
        return;
    const auto startOfToday = CalendarDay::start(*today, zone);
    if (!startOfToday)
        return;
    const auto span = Day::of(now, zone);
    // Exclusive bound: with today the 1st it is the start of the 9th, so the 8th still counts. If
    // that start cannot be found, the bound drops to today and only overdue lists pass.
    const Instant limit = CalendarDay::start(today->addDays(8), zone).value_or(*startOfToday);

    for (const Project &project : projects) {
        if (project.isCompleted || project.lists.isEmpty())
            continue;
        for (const TodoList &list : project.lists) {
            if (!list.deadline)
                continue;
            const auto deadlineDate = CalendarDay::date(*list.deadline, zone);
            if (!deadlineDate)
                continue;
            const auto day = CalendarDay::start(*deadlineDate, zone);
            if (!day || !(*day < limit))
                continue;
            // A list needs an open task or one finished today; an empty list fails, as any_of
            // finds nothing.
            const bool matters = std::any_of(list.items.cbegin(), list.items.cend(), [&](const TodoItem &item) {
                return isOpen(item) || isToday(item, span);
            });
            if (!matters)
                continue;
            DueList due{project, list, *day};
            if (*day < *startOfToday)
                overdue.append(std::move(due));
            else if (*day == *startOfToday)
                dueToday.append(std::move(due));
            else
                upcoming.append(std::move(due));
        }
    }
    // Stable sorting keeps project and list order within a day; dueToday needs no sort, as its
    // lists share one day.
    const auto earlier = [](const DueList &a, const DueList &b) { return a.day < b.day; };
    std::stable_sort(overdue.begin(), overdue.end(), earlier);
    std::stable_sort(upcoming.begin(), upcoming.end(), earlier);
}

int Agenda::openCount() const
{
    int count = 0;
    for (const QList<DueList> *group : {&overdue, &dueToday}) {
        for (const DueList &due : *group)
            count += int(std::count_if(due.list.items.cbegin(), due.list.items.cend(), isOpen));
    }
    return count;
}

bool Agenda::isToday(const TodoItem &item, Instant now, const QTimeZone &zone)
{
    if (!item.isDone || !item.completedAt)
        return false;
    const auto done = CalendarDay::date(*item.completedAt, zone);
    return done && done == CalendarDay::date(now, zone);
}

std::optional<Agenda::Day> Agenda::Day::of(Instant at, const QTimeZone &zone)
{
    const auto date = CalendarDay::date(at, zone);
    if (!date)
        return std::nullopt;
    const auto start = CalendarDay::start(*date, zone);
    // The next day's start rather than 24 hours on, since a day with a clock change can last 23 or
    // 25 hours.
    const auto end = CalendarDay::start(date->addDays(1), zone);
    if (!start || !end)
        return std::nullopt;
    return Day{*start, *end};
}

bool Agenda::isToday(const TodoItem &item, const std::optional<Day> &today)
{
    return item.isDone && item.completedAt && today && today->contains(*item.completedAt);
}
