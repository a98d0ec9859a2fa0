/*
 * Names, restores, erases and ages the entries of the trash. Each change is made on a copy of the
 * library and takes effect through a single apply or commit, so leaving early changes nothing. Old
 * entries go both in purgeExpired and on each insertTrash, by the same test, isExpired, against
 * the limit that retention works out from the settings.
 */
#include "store.h"

#include "defaults.h"

#include <algorithm>

namespace {

constexpr double secondsPerDay = 86400.0;
constexpr qint64 defaultKeepDays = 30;

// Where an entry's stored index lands among count places; a negative index goes first.
qsizetype clampedIndex(qint64 index, qsizetype count)
{
    // The count itself is allowed and means the end: among three places, 7 becomes 3 and -2
    // becomes 0.
    return qsizetype(std::clamp<qint64>(index, 0, count));
}

} // namespace

// The order of the tests matters: listID tells a task from an idea, but only once a project and a
// list are ruled out.
DeletedEntry::Kind DeletedEntry::kind() const
{
    if (project)
        return Kind::project;
    if (list)
        return Kind::list;
    if (listID)
        return Kind::task;
    return Kind::idea;
}

QString DeletedEntry::title() const
{
    QString text;
    if (project)
        text = project->name;
    else if (list)
        text = list->title;
    else if (task)
        text = task->text;
    if (!text.isEmpty())
        return text;
    return kind() == Kind::list ? QStringLiteral("Untitled List") : QStringLiteral("Untitled");
}

bool Store::canRestore(const DeletedEntry &entry) const
{
    if (entry.project)
        return true;
    return findByID(m_committed.projects, entry.projectID) != nullptr;
}

bool Store::restoreDeleted(QUuid entryID)
{
    const DeletedEntry *found = findByID(std::as_const(m_committed.trash), entryID);
    if (!found)
        return false;
    const DeletedEntry entry = *found;
    if (!canRestore(entry))
        return false;

    Library library = m_committed;
    // The entry leaves the trash in the same change that puts its content back, so it cannot end
    // up in both places.
    library.trash.removeIf([&](const DeletedEntry &e) { return e.id == entryID; });

    if (entry.project) {
        Project project = *entry.project;
        const QString name = project.name;
        if (!projectNameAvailable(name, std::nullopt)) {
            project.name = name + QStringLiteral(" (restored)");
            // If "Plan" and "Plan (restored)" are both taken, the name becomes "Plan (restored
            // 2)", then 3 and so on until one is free.
            for (qint64 k = 2; !projectNameAvailable(project.name, std::nullopt); ++k)
                project.name = name + QStringLiteral(" (restored ") + QString::number(k) + QStringLiteral(")");
        }
        library.projects.insert(clampedIndex(entry.index, library.projects.size()), project);
        return apply(library, QStringLiteral("Restore Project"));
    }

    Project *project = findByID(library.projects, entry.projectID);
    if (!project)
        return false;

    if (entry.list) {
        const qsizetype at = clampedIndex(entry.index, project->lists.size());
        project->lists.insert(at, *entry.list);
        // repairLinks gets the place where the list landed, not the stored index, which may have
        // been out of range.
        project->repairLinks(at);
        return apply(library, QStringLiteral("Restore List"));
    }
    if (!entry.task)
        return false;

    if (entry.listID) {
        if (TodoList *home = findByID(project->lists, *entry.listID)) {
            home->items.insert(clampedIndex(entry.index, home->items.size()), *entry.task);
        } else {
            // The task's list is gone, so its stored index means nothing: it goes to the end of
            // the project's first list, which is created here if there is none.
            if (project->lists.isEmpty()) {
                TodoList restored;
                restored.id = QUuid::createUuid();
                restored.title = QStringLiteral("Restored");
                restored.createdAt = m_now();
                project->lists.append(restored);
            }
            project->lists.first().items.append(*entry.task);
        }
        return apply(library, QStringLiteral("Restore Task"));
    }

    project->ideas.insert(clampedIndex(entry.index, project->ideas.size()), *entry.task);
    return apply(library, QStringLiteral("Restore Idea"));
}

// Without an id the whole trash is emptied. If the commit fails, the history is kept.
void Store::deletePermanently(std::optional<QUuid> entryID)
{
    const Batch batch(this, Edit::Kind::erase);
    Library library = m_committed;
    if (entryID)
        library.trash.removeIf([&](const DeletedEntry &e) { return e.id == *entryID; });
    else
        library.trash.clear();
    if (library.session && library.session->projectID == todayID)
        recordCompletions(library);
    // The history could bring the deleted entries back, so it goes with them.
    if (commit(library))
        clearHistory();
}

void Store::purgeExpired()
{
    const Batch batch(this, Edit::Kind::purge);
    if (m_readFailure)
        return;
    const Instant now = m_now();
    const Seconds keep = retention();
    auto expired = [&](const DeletedEntry &e) { return isExpired(e, now, keep); };
    if (std::none_of(m_committed.trash.cbegin(), m_committed.trash.cend(), expired))
        return;
    Library library = m_committed;
    library.trash.removeIf(expired);
    if (library.session && library.session->projectID == todayID)
        recordCompletions(library);
    commit(library);
}

Seconds Store::retention() const
{
    // In floating point: a huge stored count of days must not overflow. A negative count,
    // which no setting offers, would empty the whole trash at once: it reads as the default.
    qint64 days = m_defaults->storedInteger(QStringLiteral("keepDeletedDays")).value_or(defaultKeepDays);
    if (days < 0)
        days = defaultKeepDays;
    // The default of 30 days gives 2,592,000 seconds.
    return double(days) * secondsPerDay;
}

bool Store::isExpired(const DeletedEntry &entry, Instant now, Seconds retention) const
{
    // Strictly older: an entry exactly at the limit stays, and so does one whose deletion time is
    // ahead of the clock.
    return now - entry.deletedAt > retention;
}

// Changes only the library it is given; the caller has to commit it. Pruning comes before the
// prepend, so the new entry stays even at a retention of zero days.
void Store::insertTrash(Library &library, const DeletedEntry &entry) const
{
    const Instant now = m_now();
    const Seconds keep = retention();
    library.trash.removeIf([&](const DeletedEntry &e) { return isExpired(e, now, keep); });
    library.trash.prepend(entry);
}
