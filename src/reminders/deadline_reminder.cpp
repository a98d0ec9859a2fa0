/*
 * Turns list deadlines into a sorted, limited set of notifications. plan() finds each deadline's
 * calendar day in the zone, and wallTime() converts the chosen clock time on that day back to an
 * instant. Times are computed for all candidates first, and texts are built only for those that
 * survive the cut.
 */
#include "deadline_reminder.h"

#include "uuid.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr qint64 dayLength = 86400;
constexpr qsizetype maxReminders = 60;
// Unix seconds beyond which a deadline has no calendar day here (about ±30,000 years).
constexpr double farAway = 1e12;

int offsetAt(const QTimeZone &zone, qint64 unixSeconds)
{
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC));
}

std::optional<QDate> localDay(Instant at, const QTimeZone &zone)
{
    const double unix = at + unixEpochOffset;
    if (!std::isfinite(unix) || std::abs(unix) > farAway)
        return std::nullopt;
    // Rounds down, not towards zero: -0.5 becomes -1, which is still in 1969 in UTC, while a plain
    // cast would give 0.
    const QDate day = QDateTime::fromSecsSinceEpoch(qint64(std::floor(unix)), zone).date();
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QString countText(int count)
{
    if (count == 1)
        return QStringLiteral("1 task left");
    return QString::number(count) + QStringLiteral(" tasks left");
}

} // namespace

std::optional<Instant> DeadlineReminder::wallTime(const QDate &day, qint64 hour, qint64 minute, const QTimeZone &zone)
{
    if (!day.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    const qint64 days = day.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    if (std::abs(days) > qint64(farAway) / dayLength)
        return std::nullopt;
    // The wall-clock reading as if it were UTC; each offset in force near it gives one candidate.
    const qint64 local = days * dayLength + hour * 3600 + minute * 60;
    // The offsets a day to either side cover a clock change near this time. If they agree and hold
    // at the result, there is nothing to resolve.
    const int before = offsetAt(zone, local - dayLength);
    const int after = offsetAt(zone, local + dayLength);
    if (before == after && offsetAt(zone, local - before) == before)
        return Instant(local - before) - unixEpochOffset; // no clock change near this day
    const int probes[] = {before, offsetAt(zone, local), after};

    // A candidate counts only if its offset is really in force at that instant. When 02:30 occurs
    // twice, with offsets of 7200 and 3600, both pass, and the smaller one, local - 7200, is the
    // first occurrence.
    std::optional<qint64> first;
    for (int offset : probes) {
        const qint64 candidate = local - offset;
        if (offsetAt(zone, candidate) == offset && (!first || candidate < *first))
            first = candidate;
    }
    if (!first) {
        // Skipped by a clock change: the transition itself is the first time after the gap.
        qint64 lo = local - *std::max_element(std::begin(probes), std::end(probes));
        qint64 hi = local - *std::min_element(std::begin(probes), std::end(probes));
        const int early = offsetAt(zone, lo);
        if (early == offsetAt(zone, hi))
            return std::nullopt;
        // Throughout, lo has the early offset and hi a different one, so hi ends on the first
        // second after the change.
        while (hi - lo > 1) {
            const qint64 mid = lo + (hi - lo) / 2;
            (offsetAt(zone, mid) == early ? lo : hi) = mid;
        }
        // A gap that runs to the end of the day leaves no later time on it.
        if (QDateTime::fromSecsSinceEpoch(hi, zone).date() != day)
            return std::nullopt;
        first = hi;
    }
    return Instant(*first) - unixEpochOffset;
}

QList<DeadlineReminder> DeadlineReminder::plan(const QList<Project> &projects, Instant now, qint64 minuteOfDay,
                                               bool dayBefore, const QTimeZone &zone)
{
    const qint64 hour = minuteOfDay / 60;
    const qint64 minute = minuteOfDay % 60;
    // A minuteOfDay of -1 divides into hour 0 and minute -1, so the minute needs its own check.
    // The remainder cannot exceed 59.
    if (hour < 0 || hour > 23 || minute < 0)
        return {};
    const int offsets = dayBefore ? 2 : 1;

    // Dates first; texts only for the reminders that are kept.
    struct Candidate {
        Instant date;
        // Points into the projects argument, as list does, so candidates must not outlive this
        // call.
        const Project *project;
        const TodoList *list;
        int offset;
        int open;
    };
    std::vector<Candidate> candidates;
    for (const Project &project : projects) {
        if (project.isCompleted)
            continue;
        for (const TodoList &list : project.lists) {
            if (!list.deadline)
                continue;
            const int open = int(std::count_if(list.items.cbegin(), list.items.cend(), isOpen));
            if (open == 0)
                continue;
            const std::optional<QDate> deadlineDay = localDay(*list.deadline, zone);
            if (!deadlineDay)
                continue;
            for (int offset = 0; offset < offsets; ++offset) {
                // Steps back by calendar day rather than by 86400 seconds, so the reminder keeps
                // its clock time across a clock change. Times at or before now are dropped.
                const std::optional<Instant> date = wallTime(deadlineDay->addDays(-offset), hour, minute, zone);
                if (date && *date > now)
                    candidates.push_back({*date, &project, &list, offset, open});
            }
        }
    }
    // Stable, so equal dates keep the library's order and the same input gives the same list,
    // including which entries the limit cuts off.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.date < b.date; });
    if (candidates.size() > size_t(maxReminders))
        candidates.resize(maxReminders);

    QList<DeadlineReminder> result;
    result.reserve(qsizetype(candidates.size()));
    for (const Candidate &c : candidates) {
        DeadlineReminder reminder;
        reminder.id = QStringLiteral("deadline-") + uuid::text(c.list->id) + QLatin1Char('-') + QString::number(c.offset);
        reminder.listID = c.list->id;
        reminder.title = c.list->title.isEmpty() ? QStringLiteral("Untitled List") : c.list->title;
        reminder.body = QStringLiteral("Due ") + (c.offset == 0 ? QStringLiteral("today") : QStringLiteral("tomorrow"))
            + QStringLiteral(" in ") + c.project->name + QStringLiteral(". ") + countText(c.open) + QLatin1Char('.');
        reminder.date = c.date;
        result.append(std::move(reminder));
    }
    return result;
}
