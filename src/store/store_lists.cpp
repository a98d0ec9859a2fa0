/*
 * Adds, edits, deletes and reorders the lists of a project. The methods work on a copy of
 * m_committed and pass it to apply or applyRecorded; renaming and setting a note or deadline first
 * compare with the committed value and apply nothing when it is unchanged. Deleting a list also
 * removes the placeholders elsewhere in its project that point to it, and files the list in the
 * trash unless it is blank.
 */
#include "store.h"

#include "text.h"
#include "uuid.h"

#include <algorithm>

namespace {

// A missing note and an empty one differ, so going from one to the other counts as a change. Past
// the first check both are present or both are absent.
bool sameNote(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || textEqual(*a, *b);
}

// No title, no items (placeholders included) and no note text: nothing worth keeping.
bool isBlank(const TodoList &list)
{
    // A deadline does not count: a list that has nothing but a deadline is still blank.
    return list.title.isEmpty() && list.items.isEmpty() && (!list.note || list.note->isEmpty());
}

} // namespace

QUuid Store::addList(QUuid projectID, const QString &title)
{
    TodoList list;
    list.id = QUuid::createUuid();
    list.title = wellFormed(title);
    list.createdAt = m_now();

    Library library = m_committed;
    if (Project *project = findByID(library.projects, projectID)) {
        // New lists go to the front, whereas new tasks go to the end of their list. With an
        // unknown project nothing is applied, though an id is still returned.
        project->lists.prepend(list);
        apply(library, QStringLiteral("New List"));
    }
    return list.id;
}

void Store::renameList(QUuid listID, const QString &typed)
{
    const QString title = wellFormed(typed);
    const auto place = locateList(listID);
    if (!place)
        return;
    if (textEqual(m_committed.projects[place->first].lists[place->second].title, title))
        return;
    Library library = m_committed;
    library.projects[place->first].lists[place->second].title = title;
    apply(library, QStringLiteral("Rename List"), QStringLiteral("title:") + uuid::text(listID));
}

void Store::setNote(QUuid listID, const std::optional<QString> &typed)
{
    const std::optional<QString> note = wellFormed(typed);
    const auto place = locateList(listID);
    if (!place)
        return;
    const std::optional<QString> &old = m_committed.projects[place->first].lists[place->second].note;
    if (sameNote(old, note))
        return;
    // Only a change from one note to another gets a key. Going from no note to "a" has none; going
    // on to "ab" has one.
    std::optional<QString> key;
    if (old && note)
        key = QStringLiteral("note:") + uuid::text(listID);
    Library library = m_committed;
    library.projects[place->first].lists[place->second].note = note;
    apply(library, QStringLiteral("Edit Note"), key);
}

void Store::setDeadline(QUuid listID, const std::optional<Instant> &deadline)
{
    const auto place = locateList(listID);
    if (!place)
        return;
    // Two absent deadlines are equal as well, so clearing a deadline that is not set applies
    // nothing.
    if (m_committed.projects[place->first].lists[place->second].deadline == deadline)
        return;
    Library library = m_committed;
    library.projects[place->first].lists[place->second].deadline = deadline;
    apply(library, QStringLiteral("Change Deadline"));
}

void Store::deleteList(QUuid listID)
{
    const auto place = locateList(listID);
    if (!place)
        return;
    Library library = m_committed;
    Project &project = library.projects[place->first];
    const TodoList list = project.lists.takeAt(place->second);

    // Placeholders of tasks that had moved into the list leave with it.
    for (TodoList &other : project.lists) {
        const bool pointsHere = std::any_of(other.items.cbegin(), other.items.cend(),
                                            [&](const TodoItem &item) { return item.movedTo == listID; });
        if (pointsHere)
            other.items.removeIf([&](const TodoItem &item) { return item.movedTo == listID; });
    }

    // A blank list leaves no trash entry, but its deletion is still applied and can be announced.
    if (!isBlank(list)) {
        DeletedEntry entry;
        entry.id = QUuid::createUuid();
        entry.deletedAt = m_now();
        entry.projectID = project.id;
        entry.projectName = project.name;
        entry.listID = list.id;
        entry.listName = list.title;
        // The position before removal, not an index into the lists that remain.
        entry.index = place->second;
        entry.list = list;
        insertTrash(library, entry);
    }

    if (applyRecorded(std::move(library), QStringLiteral("Delete List")))
        announce(QStringLiteral("List deleted"));
}

void Store::moveLists(QUuid projectID, const QSet<qsizetype> &offsets, qsizetype destination)
{
    Library library = m_committed;
    Project *project = findByID(library.projects, projectID);
    if (!project)
        return;

    const qsizetype count = project->lists.size();
    // One offset out of range rejects the whole move. A destination equal to count is allowed and
    // means the end.
    const bool fits = !offsets.isEmpty()
        && std::all_of(offsets.cbegin(), offsets.cend(), [count](qsizetype o) { return o >= 0 && o < count; })
        && destination >= 0 && destination <= count;
    if (fits) {
        QList<TodoList> before;
        QList<TodoList> moved;
        QList<TodoList> after;
        // Offsets and destination refer to positions before the move. With A B C D, offsets 0 and
        // 2 and destination 3, before is B, moved is A C and after is D, giving B A C D.
        for (qsizetype i = 0; i < count; ++i) {
            const TodoList &list = project->lists[i];
            if (offsets.contains(i))
                moved.append(list);
            else if (i < destination)
                before.append(list);
            else
                after.append(list);
        }
        project->lists = before + moved + after;
    }
    // Saved even when the offsets do not fit; reordering marks nothing as worked on.
    apply(library, QStringLiteral("Reorder Lists"), std::nullopt, false, false);
}
