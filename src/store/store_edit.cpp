#include "store.h"

#include <QHash>

namespace {

// Index of the first record of each id, as findByID finds it.
template<typename Record>
QHash<QUuid, qsizetype> indexByID(const QList<Record> &records)
{
    QHash<QUuid, qsizetype> index;
    index.reserve(records.size());
    for (qsizetype i = records.size() - 1; i >= 0; --i)
        index.insert(records[i].id, i);
    return index;
}

// Adds to ids every record added, removed, changed or moved between the two lists;
// nested(record, other) is called for a record present on both sides that differs
// (other null when it is on one side only).
template<typename Record, typename Nested>
void collectRecords(const QList<Record> &before, const QList<Record> &after, QSet<QUuid> &ids, Nested nested)
{
    if (before.isSharedWith(after))
        return;
    // Shared texts and lists make most records the very same at once.
    const auto differs = [](const Record &was, const Record &record) {
        return !RecordFields::unchanged(was, record) && !(was == record);
    };
    // The usual edit keeps every record in its place: compare them pairwise.
    if (before.size() == after.size()) {
        qsizetype i = 0;
        while (i < after.size() && before[i].id == after[i].id)
            ++i;
        if (i == after.size()) {
            for (i = 0; i < after.size(); ++i) {
                if (differs(before[i], after[i])) {
                    ids.insert(after[i].id);
                    nested(after[i], &before[i]);
                }
            }
            return;
        }
    }
    const QHash<QUuid, qsizetype> old = indexByID(before);
    QSet<QUuid> seen;
    seen.reserve(after.size());
    // The records on both sides, in the order after the change.
    QList<QUuid> kept;
    kept.reserve(after.size());
    for (const Record &record : after) {
        seen.insert(record.id);
        const auto found = old.constFind(record.id);
        if (found == old.constEnd()) {
            ids.insert(record.id);
            nested(record, nullptr);
            continue;
        }
        kept.append(record.id);
        const Record &was = before[*found];
        if (differs(was, record)) {
            ids.insert(record.id);
            nested(record, &was);
        }
    }
    // Records whose order among the kept ones changed moved; insertions and removals
    // around them move nothing.
    qsizetype k = 0;
    for (const Record &record : before) {
        if (!seen.contains(record.id)) {
            ids.insert(record.id);
            nested(record, nullptr);
            continue;
        }
        if (k < kept.size() && kept[k] != record.id) {
            ids.insert(record.id);
            ids.insert(kept[k]);
        }
        ++k;
    }
}

template<typename Record>
void collectFlat(const QList<Record> &before, const QList<Record> &after, QSet<QUuid> &ids)
{
    collectRecords(before, after, ids, [](const Record &, const Record *) {});
}

// Every id within one side of a list or project that came or went.
void collectAll(const TodoList &list, Store::Edit &edit)
{
    for (const TodoItem &item : list.items)
        edit.tasks.insert(item.id);
}

void collectAll(const Project &project, Store::Edit &edit)
{
    for (const TodoList &list : project.lists) {
        edit.lists.insert(list.id);
        collectAll(list, edit);
    }
    for (const TodoItem &idea : project.ideas)
        edit.ideas.insert(idea.id);
    for (const WorkSession &session : project.sessions)
        edit.sessions.insert(session.id);
}

} // namespace

void Store::Edit::collect(const Library &before, const Library &after)
{
    collectRecords(before.projects, after.projects, projects, [this](const Project &project, const Project *was) {
        if (!was) {
            collectAll(project, *this);
            return;
        }
        collectRecords(was->lists, project.lists, lists, [this](const TodoList &list, const TodoList *wasList) {
            if (wasList)
                collectFlat(wasList->items, list.items, tasks);
            else
                collectAll(list, *this);
        });
        collectFlat(was->ideas, project.ideas, ideas);
        collectFlat(was->sessions, project.sessions, sessions);
    });
    collectFlat(before.trash, after.trash, trash);
    if (!before.unassigned.isSharedWith(after.unassigned) && before.unassigned != after.unassigned) {
        unassigned = true;
        collectFlat(before.unassigned, after.unassigned, sessions);
    }
    if (before.session != after.session)
        timer = true;
}

Store::Batch::Batch(Store *store, Edit::Kind kind)
    : m_store(store)
{
    if (m_store->m_batchDepth++ == 0)
        m_store->m_batchKind = kind;
}

Store::Batch::~Batch()
{
    if (--m_store->m_batchDepth == 0)
        m_store->flushSignals();
}

void Store::signal(Signal which)
{
    if (m_batchDepth > 0) {
        if (!m_pendingSignals.contains(which))
            m_pendingSignals.append(which);
        return;
    }
    switch (which) {
    case Signal::committed:
        Q_EMIT committedChanged();
        break;
    case Signal::history:
        Q_EMIT historyChanged();
        break;
    case Signal::notice:
        Q_EMIT noticeChanged();
        break;
    case Signal::error:
        Q_EMIT errorMessageChanged();
        break;
    }
}

void Store::flushSignals()
{
    // Taken first: a listener may edit, and its edit is a batch of its own.
    const std::optional<Edit> edit = std::exchange(m_pendingEdit, std::nullopt);
    const QList<Signal> pending = std::exchange(m_pendingSignals, {});
    if (edit)
        Q_EMIT edited(*edit);
    for (const Signal which : pending)
        signal(which);
}
