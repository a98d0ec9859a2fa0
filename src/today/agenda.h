#pragma once

#include "records.h"

#include <QDate>
#include <QList>
#include <QTimeZone>

#include <optional>

// One list with a deadline as the Today page shows it.
struct DueList {
    Project project; // the owner, as gathered
    TodoList list;
    Instant day = 0; // start of the deadline's calendar day

    QUuid id() const { return list.id; }
    bool operator==(const DueList &other) const = default;
};

// The lists overdue, due today and due in the next seven days, gathered afresh
// from the projects; calendar days are those of the zone.
struct Agenda {
    QList<DueList> overdue;  // by day, earliest first
    QList<DueList> dueToday; // project order, then list order
    QList<DueList> upcoming; // tomorrow to the seventh day after today, by day

    Agenda() = default;
    Agenda(const QList<Project> &projects, Instant now, const QTimeZone &zone);

    // Open tasks of the overdue lists and of those due today.
    int openCount() const;
    bool isEmpty() const { return overdue.isEmpty() && dueToday.isEmpty() && upcoming.isEmpty(); }

    // Done, with a completion time on the calendar day of now.
    static bool isToday(const TodoItem &item, Instant now, const QTimeZone &zone);

    // One calendar day of a zone, from its first instant up to the next day's.
    struct Day {
        Instant start = 0;
        Instant end = 0;

        static std::optional<Day> of(Instant at, const QTimeZone &zone);
        bool contains(Instant at) const { return at >= start && at < end; }
    };
    // As above, with the day of now worked out once.
    static bool isToday(const TodoItem &item, const std::optional<Day> &today);

    bool operator==(const Agenda &other) const = default;
};

// Calendar helpers in a zone; none for a time outside the calendar's range.
namespace CalendarDay {
std::optional<QDate> date(Instant at, const QTimeZone &zone);
// The first instant of the day (after a gap when midnight is skipped).
std::optional<Instant> start(const QDate &date, const QTimeZone &zone);
// Calendar days from the day of from to the day of to; none when either is out of range.
std::optional<qint64> between(Instant from, Instant to, const QTimeZone &zone);
} // namespace CalendarDay
