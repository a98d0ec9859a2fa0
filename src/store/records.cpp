/*
 * Decides when two records count as equal, by walking the field list each record declares and
 * comparing field by field. The operators compare every field; the sameContent functions leave out
 * fields by role, so that a mere time stamp is no difference. Lists compare element by element
 * through the element's own rule, so a project's comparison reaches down to its tasks.
 */
#include "records.h"

#include "text.h"

#include <algorithm>

namespace {

using RecordFields::all;

// Equality of one field's values: texts by canonical equivalence, images by bytes.
template<typename T>
bool equalValue(const T &a, const T &b)
{
    return a == b;
}

bool equalValue(const QString &a, const QString &b)
{
    return textEqual(a, b);
}

bool equalValue(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || textEqual(*a, *b);
}

bool equalValue(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b)
{
    return sameImage(a, b);
}

// The fields of a and b, less those whose role is in skip (and only those in only, when given), are equal.
template<typename Record>
bool equalFields(const Record &a, const Record &b, unsigned skip = 0, unsigned only = 0)
{
    // The walk stops at the first unequal field. The overload of equalValue is chosen by the
    // field's type, so a QString member never falls to the plain template.
    return all<Record>([&](const auto &f) { return equalValue(a.*(f.member), b.*(f.member)); }, skip, only);
}

} // namespace

bool TodoItem::operator==(const TodoItem &o) const
{
    return equalFields(*this, o);
}

bool TodoList::operator==(const TodoList &o) const
{
    return equalFields(*this, o);
}

bool TodoList::sameContent(const TodoList &o) const
{
    return equalFields(*this, o, RecordFields::stamp);
}

bool WorkSession::operator==(const WorkSession &o) const
{
    return equalFields(*this, o);
}

bool sameImage(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both are present or both absent here; the shared test spares comparing the bytes of a large
    // image.
    return !a || a->isSharedWith(*b) || *a == *b;
}

bool Project::operator==(const Project &o) const
{
    return equalFields(*this, o);
}

bool Project::sameContent(const Project &o, bool withTime) const
{
    using namespace RecordFields;
    if (!equalFields(*this, o, stamp | worked | nested))
        return false;
    // With skip 0 and only worked, this pass compares just the sessions and earlierSeconds left
    // out above.
    if (withTime && !equalFields(*this, o, 0, worked))
        return false;
    if (lists.isSharedWith(o.lists))
        return true;
    // Lists pair up by position, so a reordering is a difference; giving both ends makes unequal
    // lengths unequal.
    return std::equal(lists.begin(), lists.end(), o.lists.begin(), o.lists.end(),
                      [](const TodoList &a, const TodoList &b) { return a.sameContent(b); });
}

bool sameContent(const QList<Project> &a, const QList<Project> &b, bool withTime)
{
    if (a.isSharedWith(b))
        return true;
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [withTime](const Project &x, const Project &y) { return x.sameContent(y, withTime); });
}

bool DeletedEntry::operator==(const DeletedEntry &o) const
{
    return equalFields(*this, o);
}

bool isOpen(const TodoItem &item)
{
    return !item.movedTo && !item.isDone && !item.isRejected;
}
