#pragma once

#include "records.h"

// Whether a record is still the one a view last showed: its implicitly shared
// parts still shared with the copy the view kept, and its own fields equal to
// the letter. True only when nothing changed; false may still be an equal
// record, which the view then compares as it always does. Keeping the copy is
// what makes this sound: while the view holds it, every edit of those parts
// detaches them from it.
namespace Unchanged {

inline bool text(const QString &a, const QString &b)
{
    return a.isSharedWith(b) || a == b;
}

inline bool text(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || text(*a, *b));
}

template<typename Record>
bool records(const QList<Record> &a, const QList<Record> &b)
{
    return a.isSharedWith(b) || (a.isEmpty() && b.isEmpty());
}

inline bool item(const TodoItem &a, const TodoItem &b)
{
    return a.id == b.id && text(a.text, b.text) && a.isDone == b.isDone && a.completedAt == b.completedAt
        && a.isRejected == b.isRejected && a.movedTo == b.movedTo && a.linkedItemID == b.linkedItemID
        && a.closedAt == b.closedAt;
}

inline bool list(const TodoList &a, const TodoList &b)
{
    return a.id == b.id && records(a.items, b.items) && text(a.title, b.title) && a.createdAt == b.createdAt
        && a.lastWorkedAt == b.lastWorkedAt && text(a.note, b.note) && text(a.background, b.background)
        && a.deadline == b.deadline;
}

inline bool project(const Project &a, const Project &b)
{
    return a.id == b.id && records(a.lists, b.lists) && records(a.ideas, b.ideas) && records(a.sessions, b.sessions)
        && text(a.name, b.name) && a.lastWorkedAt == b.lastWorkedAt && text(a.background, b.background)
        && text(a.emoji, b.emoji) && sameImage(a.logo, b.logo) && a.isCompleted == b.isCompleted && a.earlierSeconds == b.earlierSeconds;
}

} // namespace Unchanged
