/*
 * Compares library records at two strengths. The equality operators take in every field, while
 * sameContent leaves out the activity stamps and, for projects on request, the logged time. The
 * strict forms for lists and projects build on the looser helpers, and the comparison descends
 * from projects through lists to tasks. Shared Qt storage serves as a shortcut to a positive
 * answer.
 */
#include "records.h"

#include "text.h"

#include <algorithm>

namespace {

bool same(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // With presence settled first, both dereferences below have a value. An absent text differs
    // from a present empty one.
    if (a.has_value() != b.has_value())
        return false;
    return !a || textEqual(*a, *b);
}

// Overload resolution prefers the plain function above for QString, so only other types are
// compared with ==.
template<typename T>
bool same(const std::optional<T> &a, const std::optional<T> &b)
{
    return a == b;
}

} // namespace

bool TodoItem::operator==(const TodoItem &o) const
{
    return id == o.id && textEqual(text, o.text) && isDone == o.isDone && completedAt == o.completedAt
        && isRejected == o.isRejected && movedTo == o.movedTo && linkedItemID == o.linkedItemID
        && closedAt == o.closedAt;
}

bool TodoList::operator==(const TodoList &o) const
{
    return sameContent(o) && lastWorkedAt == o.lastWorkedAt;
}

bool TodoList::sameContent(const TodoList &o) const
{
    return id == o.id && textEqual(title, o.title) && createdAt == o.createdAt && same(note, o.note)
        && same(background, o.background) && deadline == o.deadline && items == o.items;
}

bool WorkSession::operator==(const WorkSession &o) const
{
    return id == o.id && start == o.start && seconds == o.seconds;
}

bool sameImage(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || a->isSharedWith(*b) || *a == *b;
}

namespace {

// Every field of a project but its time stamp, its lists and its logged time.
bool sameOwnFields(const Project &a, const Project &b)
{
    // Ideas are compared in full, so a changed completedAt or closedAt in one counts as a content
    // change.
    return a.id == b.id && textEqual(a.name, b.name) && same(a.background, b.background) && same(a.emoji, b.emoji)
        && sameImage(a.logo, b.logo) && a.isCompleted == b.isCompleted && a.ideas == b.ideas;
}

} // namespace

bool Project::operator==(const Project &o) const
{
    return sameOwnFields(*this, o) && lastWorkedAt == o.lastWorkedAt && lists == o.lists && sessions == o.sessions
        && earlierSeconds == o.earlierSeconds;
}

bool Project::sameContent(const Project &o, bool withTime) const
{
    if (!sameOwnFields(*this, o))
        return false;
    // Two copies that differ in one session are the same without withTime and different with it.
    if (withTime && !(sessions == o.sessions && earlierSeconds == o.earlierSeconds))
        return false;
    // Shared storage proves equality; separate storage proves nothing, so the lists are then
    // compared in order.
    if (lists.isSharedWith(o.lists))
        return true;
    // Passing both ends makes lists of different lengths unequal without reading past the shorter.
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
    // A stored project or list is compared strictly here, lastWorkedAt included.
    return id == o.id && deletedAt == o.deletedAt && projectID == o.projectID
        && textEqual(projectName, o.projectName) && listID == o.listID && same(listName, o.listName)
        && index == o.index && project == o.project && list == o.list && task == o.task;
}

bool isOpen(const TodoItem &item)
{
    // An item with movedTo set is not open, whatever its flags say.
    return !item.movedTo && !item.isDone && !item.isRejected;
}
