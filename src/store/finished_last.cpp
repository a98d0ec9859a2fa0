/*
 * Splits a list of items into open ones, kept in order, and finished ones, which are sorted by
 * time through their indexes and appended after.
 */
#include "finished_last.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Earlier than any time the application records.
constexpr Instant distantPast = -std::numeric_limits<Instant>::infinity();

// completedAt wins over closedAt when both are set. NaN becomes distantPast because its
// comparisons would break the ordering that stable_sort requires.
Instant finishTime(const TodoItem &item)
{
    const Instant time = item.completedAt ? *item.completedAt : item.closedAt.value_or(distantPast);
    return std::isnan(time) ? distantPast : time;
}

} // namespace

QList<TodoItem> finishedLast(const QList<TodoItem> &items)
{
    QList<TodoItem> result;
    result.reserve(items.size());
    // Pairs of time and index are sorted, so whole items are not moved about.
    std::vector<std::pair<Instant, qsizetype>> finished;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TodoItem &item = items[i];
        if (isOpen(item))
            result.append(item);
        else
            finished.emplace_back(finishTime(item), i);
    }
    // Stable: equal finish times keep their order in the given list.
    std::stable_sort(finished.begin(), finished.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &entry : finished)
        result.append(items[entry.second]);
    return result;
}
