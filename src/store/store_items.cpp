/*
 * Changes tasks and ideas in the store, keeps moved tasks linked to their placeholders, and counts
 * done and open tasks. An edit finds its place in m_committed, copies the library, changes the
 * copy at the same indices and hands it to apply or applyRecorded. A task that moves to another
 * list of its project keeps its id and leaves a placeholder behind: an item whose movedTo names
 * the task's new list and whose linkedItemID names the task. redirectLinks updates these when a
 * task moves or is deleted, and repairLinks rebuilds one list from where the tasks lie.
 */
#include "store.h"

#include "text.h"
#include "uuid.h"

#include <QHash>

#include <algorithm>

namespace {

// Where an item lies: a project, then a list of it (absent for the ideas) and the index there.
struct ItemPlace {
    qsizetype project = 0;
    std::optional<qsizetype> list;
    qsizetype index = 0;
};

// The first item with the id in project p: its ideas (when searched) first, then its lists in order.
std::optional<ItemPlace> findItemIn(const QList<Project> &projects, qsizetype p, const QUuid &id, bool ideas)
{
    const Project &project = projects[p];
    if (ideas) {
        // With ideas false, the id of an idea is not found, which is how deleteItem and the move
        // to the ideas leave ideas alone.
        if (const qsizetype i = indexOfID(project.ideas, id); i >= 0)
            return ItemPlace{p, std::nullopt, i};
    }
    for (qsizetype l = 0; l < project.lists.size(); ++l) {
        if (const qsizetype i = indexOfID(project.lists[l].items, id); i >= 0)
            return ItemPlace{p, l, i};
    }
    return std::nullopt;
}

// The first item with the id, in project order.
std::optional<ItemPlace> findItem(const QList<Project> &projects, const QUuid &id, bool ideas)
{
    for (qsizetype p = 0; p < projects.size(); ++p) {
        if (const auto place = findItemIn(projects, p, id, ideas))
            return place;
    }
    return std::nullopt;
}

// The place must come from a search of these same projects, since no index is checked here. The
// reference points into projects and lasts only as long as that data does.
const TodoItem &itemAt(const QList<Project> &projects, const ItemPlace &place)
{
    const Project &project = projects[place.project];
    return place.list ? project.lists[*place.list].items[place.index] : project.ideas[place.index];
}

// The item with its id and text only: open, unlinked.
TodoItem openCopy(const TodoItem &item)
{
    // Fields not copied, such as isDone and completedAt, keep their defaults, so a done task that
    // moves does not take its done state along.
    TodoItem copy;
    copy.id = item.id;
    copy.text = item.text;
    return copy;
}

// Goes to apply with text edits: repeated edits of one item carry an equal key, edits of two items
// different ones.
QString textKey(const QUuid &id)
{
    return QStringLiteral("text:") + uuid::text(id);
}

// Only movedTo decides. A placeholder may lack a linkedItemID, and repairLinks keeps such an item
// as it is.
bool isPlaceholder(const TodoItem &item)
{
    return item.movedTo.has_value();
}

} // namespace

// Common path of the toggles. The callback gets the copied list and the item's index in it; for an
// unknown id or a placeholder it is not called and nothing is applied.
void Store::editItem(QUuid itemID, const QString &label,
                     const std::function<void(QList<TodoItem> &, qsizetype)> &edit)
{
    const auto place = findItem(m_committed.projects, itemID, true);
    // Only a task in a list can be a placeholder; an idea is always edited.
    if (!place || (place->list && isPlaceholder(itemAt(m_committed.projects, *place))))
        return;
    // The copy has the same order as m_committed, so the indices found there hold for it too.
    Library library = m_committed;
    Project &project = library.projects[place->project];
    edit(place->list ? project.lists[*place->list].items : project.ideas, place->index);
    apply(std::move(library), label);
}

void Store::toggleItem(QUuid itemID)
{
    const Instant now = m_now();
    const auto place = findItem(m_committed.projects, itemID, true);
    // Looked up only to choose the label. An unknown id yields "Complete" here, but editItem then
    // returns without using it.
    const bool done = place && itemAt(m_committed.projects, *place).isDone;
    editItem(itemID, done ? QStringLiteral("Reopen") : QStringLiteral("Complete"),
             [now](QList<TodoItem> &items, qsizetype index) {
                 TodoItem &item = items[index];
                 // An item is not left both done and rejected: toggling a rejected, open item
                 // makes it done, sets completedAt and clears closedAt.
                 item.isRejected = false;
                 item.isDone = !item.isDone;
                 if (item.isDone)
                     item.completedAt = now;
                 else
                     item.completedAt.reset();
                 item.closedAt.reset();
             });
}

void Store::toggleRejected(QUuid itemID)
{
    const Instant now = m_now();
    editItem(itemID, QStringLiteral("Reject or Restore"), [now](QList<TodoItem> &items, qsizetype index) {
        TodoItem &item = items[index];
        item.isRejected = !item.isRejected;
        // The done state is not remembered, so a done task that is rejected and then restored
        // comes back open.
        item.isDone = false;
        item.completedAt.reset();
        if (item.isRejected)
            item.closedAt = now;
        else
            item.closedAt.reset();
    });
}

void Store::updateItem(QUuid itemID, const QString &typed)
{
    // Converted before the comparison, so the stored text is compared with exactly what would be
    // stored.
    const QString text = wellFormed(typed);
    const auto place = findItem(m_committed.projects, itemID, true);
    if (!place)
        return;
    const auto [p, l, i] = *place;
    // Ideas need no pass over placeholders, because moving a task to the ideas removes the ones
    // that link to it.
    if (!l) {
        if (textEqual(m_committed.projects[p].ideas[i].text, text))
            return;
        Library library = m_committed;
        library.projects[p].ideas[i].text = text;
        apply(std::move(library), QStringLiteral("Edit Idea"), textKey(itemID));
        return;
    }
    const Project &found = m_committed.projects[p];
    const TodoItem &task = found.lists[*l].items[i];
    if (isPlaceholder(task) || textEqual(task.text, text))
        return;
    Library library = m_committed;
    Project &project = library.projects[p];
    project.lists[*l].items[i].text = text;
    // Placeholders carry their task's text.
    for (qsizetype k = 0; k < found.lists.size(); ++k) {
        // Reads go to the committed project and writes to the copy, so lists without a match are
        // not detached. Only texts change, so k and j fit both.
        const QList<TodoItem> &items = found.lists[k].items;
        for (qsizetype j = 0; j < items.size(); ++j) {
            if (items[j].linkedItemID == itemID)
                project.lists[k].items[j].text = text;
        }
    }
    apply(std::move(library), QStringLiteral("Edit Task"), textKey(itemID));
}

// The new id is returned even when the list is unknown; in that case nothing is stored or applied.
QUuid Store::addItem(QUuid listID, const QString &text)
{
    TodoItem item;
    item.id = QUuid::createUuid();
    item.text = wellFormed(text);
    if (const auto place = locateList(listID)) {
        Library library = m_committed;
        library.projects[place->first].lists[place->second].items.append(item);
        apply(std::move(library), QStringLiteral("Add Task"));
    }
    return item.id;
}

QUuid Store::addIdea(QUuid projectID, const QString &text)
{
    TodoItem idea;
    idea.id = QUuid::createUuid();
    idea.text = wellFormed(text);
    if (const qsizetype p = indexOfID(m_committed.projects, projectID); p >= 0) {
        Library library = m_committed;
        library.projects[p].ideas.append(idea);
        apply(std::move(library), QStringLiteral("Add Idea"));
    }
    return idea.id;
}

void Store::deleteItem(QUuid itemID)
{
    const auto place = findItem(m_committed.projects, itemID, false);
    if (!place)
        return;
    // A placeholder is removed without a trash entry, as is a task with empty text. Other tasks go
    // to the trash with their project, list and former index.
    Library library = m_committed;
    Project &project = library.projects[place->project];
    const TodoList &list = project.lists[*place->list];
    DeletedEntry entry;
    entry.projectID = project.id;
    entry.projectName = project.name;
    entry.listID = list.id;
    entry.listName = list.title;
    entry.index = place->index;
    // Taken out before the links are redirected, because redirectLinks can remove items from the
    // same list and so shift place->index.
    entry.task = project.lists[*place->list].items.takeAt(place->index);
    // Without a target list, the placeholders that link to the task are removed. For a deleted
    // placeholder this matches nothing that move creates, as links there carry the id of a task.
    project.redirectLinks(itemID, std::nullopt);

    if (isPlaceholder(*entry.task)) {
        apply(std::move(library), QStringLiteral("Remove Link"));
        return;
    }
    if (!entry.task->text.isEmpty()) {
        entry.id = QUuid::createUuid();
        entry.deletedAt = m_now();
        insertTrash(library, entry);
    }
    if (applyRecorded(std::move(library), QStringLiteral("Delete Task")))
        announce(QStringLiteral("Task deleted"));
}

void Store::deleteIdea(QUuid ideaID)
{
    for (qsizetype p = 0; p < m_committed.projects.size(); ++p) {
        const qsizetype i = indexOfID(m_committed.projects[p].ideas, ideaID);
        if (i < 0)
            continue;
        Library library = m_committed;
        Project &project = library.projects[p];
        const TodoItem idea = project.ideas.takeAt(i);
        // An idea without text is removed without a trash entry, but the deletion is still applied
        // and can be announced.
        if (!idea.text.isEmpty()) {
            DeletedEntry entry;
            entry.id = QUuid::createUuid();
            entry.deletedAt = m_now();
            entry.projectID = project.id;
            entry.projectName = project.name;
            // The position before removal. The entry's list fields are not set, as an idea belongs
            // to no list.
            entry.index = i;
            entry.task = idea;
            insertTrash(library, entry);
        }
        if (applyRecorded(std::move(library), QStringLiteral("Delete Idea")))
            announce(QStringLiteral("Idea deleted"));
        return;
    }
}

void Store::move(QUuid itemID, QUuid toList)
{
    // An unknown list must stop here: passed on, the empty place would mean a move to the ideas.
    if (const auto place = locateList(toList))
        move(itemID, place);
}

void Store::moveToIdeas(QUuid itemID)
{
    move(itemID, std::nullopt);
}

// An empty destination means the ideas of the item's own project; otherwise it is a project index
// and a list index within it.
void Store::move(QUuid itemID, const std::optional<std::pair<qsizetype, qsizetype>> &destination)
{
    if (!destination) {
        const auto place = findItem(m_committed.projects, itemID, false);
        if (!place || isPlaceholder(itemAt(m_committed.projects, *place)))
            return;
        Library library = m_committed;
        Project &project = library.projects[place->project];
        const TodoItem task = project.lists[*place->list].items.takeAt(place->index);
        project.ideas.append(openCopy(task));
        // A move to the ideas leaves no placeholder, and the ones from earlier moves go as well.
        project.redirectLinks(itemID, std::nullopt);
        apply(std::move(library), QStringLiteral("Move to Ideas"));
        return;
    }

    const auto [p, target] = *destination;
    if (p < 0 || p >= m_committed.projects.size() || target < 0 || target >= m_committed.projects[p].lists.size())
        return;
    // Only the destination's project is searched, so an item of another project is not found and
    // stays where it is.
    const auto place = findItemIn(m_committed.projects, p, itemID, true);
    if (!place)
        return;
    const qsizetype i = place->index;

    if (!place->list) {
        Library library = m_committed;
        Project &project = library.projects[p];
        const TodoItem idea = project.ideas.takeAt(i);
        project.lists[target].items.append(openCopy(idea));
        apply(std::move(library), QStringLiteral("Move Task"));
        return;
    }

    const qsizetype l = *place->list;
    const Project &found = m_committed.projects[p];
    const TodoItem &task = found.lists[l].items[i];
    if (l == target || isPlaceholder(task))
        return;
    const QUuid targetID = found.lists[target].id;
    TodoItem placeholder;
    // The placeholder gets a new id while the task keeps its own, so a search for the task's id
    // finds it in its new list.
    placeholder.id = QUuid::createUuid();
    placeholder.text = task.text;
    placeholder.movedTo = targetID;
    placeholder.linkedItemID = task.id;
    placeholder.closedAt = m_now();

    Library library = m_committed;
    Project &project = library.projects[p];
    project.lists[target].items.append(openCopy(task));
    // Replaced in place rather than removed, so the other items of the source list keep their
    // positions.
    project.lists[l].items[i] = placeholder;
    // Earlier placeholders follow the task. After moves from A to B to C, those in A and B both
    // point to C; moving on to A removes the one in A and points those in B and C to A.
    project.redirectLinks(itemID, targetID);
    apply(std::move(library), QStringLiteral("Move Task"));
}

int Store::remainingCount() const
{
    int count = 0;
    // Completed projects are left out, whatever open tasks they still hold.
    for (const Project &project : m_committed.projects) {
        if (!project.isCompleted)
            count += project.remainingCount();
    }
    return count;
}

qint64 Store::doneCount() const
{
    qint64 count = 0;
    for (const Project &project : m_committed.projects) {
        if (!project.isCompleted)
            count += project.doneCount();
    }
    return count;
}

int Project::doneCount() const
{
    int count = 0;
    // Ideas are not counted, only items in lists.
    for (const TodoList &list : lists) {
        for (const TodoItem &item : list.items)
            count += item.isDone ? 1 : 0;
    }
    return count;
}

int Project::remainingCount() const
{
    int count = 0;
    for (const TodoList &list : lists) {
        for (const TodoItem &item : list.items)
            count += isOpen(item) ? 1 : 0;
    }
    return count;
}

// With a listID, placeholders of the task in other lists are pointed to it, while one inside that
// list is removed because the task itself is there. Without one, all placeholders of the task are
// removed.
void Project::redirectLinks(const QUuid &taskID, const std::optional<QUuid> &listID)
{
    auto linked = [&taskID](const TodoItem &item) { return item.linkedItemID == taskID; };
    // Reads go through at() so that lists are copied only where something changes.
    for (qsizetype l = 0; l < lists.size(); ++l) {
        const QList<TodoItem> &items = lists.at(l).items;
        if (listID && lists.at(l).id != *listID) {
            // Reads start from lists again on each step instead of using items, because the write
            // below can detach the lists and leave that reference on the old data.
            for (qsizetype i = 0; i < lists.at(l).items.size(); ++i) {
                if (linked(lists.at(l).items.at(i)))
                    lists[l].items[i].movedTo = *listID;
            }
        } else if (std::any_of(items.cbegin(), items.cend(), linked)) {
            lists[l].items.removeIf(linked);
        }
    }
}

// Rebuilds the list at listIndex. Tasks and placeholders without a link are kept; a placeholder is
// dropped when its task is in no list of the project or in this very list. An index out of range
// changes nothing.
void Project::repairLinks(qsizetype listIndex)
{
    if (listIndex < 0 || listIndex >= lists.size())
        return;
    // Where each task lies now; on a repeated id the first list wins.
    QHash<QUuid, qsizetype> home;
    for (qsizetype l = 0; l < lists.size(); ++l) {
        for (const TodoItem &item : std::as_const(lists)[l].items) {
            if (!isPlaceholder(item) && !home.contains(item.id))
                home.insert(item.id, l);
        }
    }
    QList<TodoItem> kept;
    for (const TodoItem &item : std::as_const(lists)[listIndex].items) {
        if (!isPlaceholder(item) || !item.linkedItemID) {
            kept.append(item);
            continue;
        }
        const auto found = home.constFind(*item.linkedItemID);
        if (found == home.constEnd() || *found == listIndex)
            continue;
        TodoItem repaired = item;
        // For example, when list 0 is repaired and the task lies in list 2, movedTo becomes the id
        // of list 2, whatever it was before.
        repaired.movedTo = lists.at(*found).id;
        kept.append(repaired);
    }
    lists[listIndex].items = kept;
}
