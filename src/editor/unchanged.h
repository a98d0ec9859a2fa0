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
    return RecordFields::unchangedValue(a, b);
}

inline bool text(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return RecordFields::unchangedValue(a, b);
}

template<typename Record>
bool records(const QList<Record> &a, const QList<Record> &b)
{
    return RecordFields::unchangedValue(a, b);
}

// Every field of the record, from its one field list.
inline bool item(const TodoItem &a, const TodoItem &b)
{
    return RecordFields::unchanged(a, b);
}

inline bool list(const TodoList &a, const TodoList &b)
{
    return RecordFields::unchanged(a, b);
}

inline bool project(const Project &a, const Project &b)
{
    return RecordFields::unchanged(a, b);
}

} // namespace Unchanged
