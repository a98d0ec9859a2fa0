/*
 * Records edits as pairs of whole contents, before and after, and steps through them for undo and
 * redo. An edit is committed first and then pushed on the undo stack; undo and redo let rewind()
 * commit the other side of the last entry and move that entry across only when this succeeds. Work
 * time is treated apart, so that stepping through an edit keeps sessions recorded since. A Batch
 * holds the signals back until the outermost one ends.
 */
#include "store.h"

#include "continuous_timer.h"

#include <QHash>

#include <utility>

namespace {

constexpr qsizetype historyLimit = 100;
constexpr int noticeMilliseconds = 6000;

} // namespace

// Applies the step between two states to the live time; sessions are matched by id. With from {A,
// B}, to {A} and live {A, B, C}, B is dropped and C, recorded since, stays: {A, C}.
void Project::mergeTime(const Project &live, const Project &from, const Project &to)
{
    if (from.earlierSeconds == to.earlierSeconds)
        earlierSeconds = live.earlierSeconds;
    else
        earlierSeconds = to.earlierSeconds;

    QHash<QUuid, const WorkSession *> before;
    QHash<QUuid, const WorkSession *> after;
    for (const WorkSession &s : from.sessions)
        before.insert(s.id, &s);
    for (const WorkSession &s : to.sessions)
        after.insert(s.id, &s);

    QList<WorkSession> result;
    QSet<QUuid> kept;
    for (const WorkSession &s : live.sessions) {
        const WorkSession *f = before.value(s.id);
        const WorkSession *p = after.value(s.id);
        // The step did not touch this session, so the live one stays, with whatever was changed in
        // it since.
        if ((!f && !p) || (f && p && *f == *p)) {
            result.append(s);
        } else if (p) {
            result.append(*p);
        } else {
            continue;
        }
        kept.insert(s.id);
    }
    // Sessions the step itself brings in. One that was in both states but is gone from the live
    // project stays deleted.
    for (const WorkSession &s : to.sessions) {
        if (!before.contains(s.id) && !kept.contains(s.id)) {
            result.append(s);
            kept.insert(s.id);
        }
    }
    sessions = result;
}

void Store::setNotice(std::optional<Notice> notice)
{
    if (m_notice == notice)
        return;
    m_notice = std::move(notice);
    signal(Signal::notice);
}

void Store::clearHistory()
{
    m_undoStack.clear();
    m_redoStack.clear();
    signal(Signal::history);
    setNotice(std::nullopt);
}

bool Store::apply(Library library, const std::optional<QString> &label, const std::optional<QString> &key,
                  bool editsTime, bool stamp)
{
    return record(std::move(library), label, key, editsTime, stamp) != Applied::failed;
}

Store::Applied Store::record(Library library, const std::optional<QString> &label, const std::optional<QString> &key,
                             bool editsTime, bool stamp)
{
    const Batch batch(this, Edit::Kind::edit);
    // Must precede the commit, as it compares the library with m_committed.
    if (stamp)
        stampActivity(library);
    if (library.session && library.session->projectID == todayID)
        recordCompletions(library);
    const Content before{m_committed.projects, m_committed.trash, m_committed.unassigned};
    if (!commit(library))
        return Applied::failed;
    // Without a label the change is saved but gets no undo entry, and the redo stack stays.
    if (!label)
        return Applied::saved;
    if (m_pendingEdit && m_batchKind == Edit::Kind::edit)
        m_pendingEdit->label = label;
    const Content after{m_committed.projects, m_committed.trash, m_committed.unassigned};
    m_redoStack.clear();
    // Observers hear of the history before the notice.
    const auto finish = [this](Applied result) {
        signal(Signal::history);
        setNotice(std::nullopt);
        return result;
    };

    // Successive edits with the same key become one entry: a title going from A to AB to ABC is
    // undone to A in one step. If the content ends where it began, the entry is dropped.
    if (key && !m_undoStack.isEmpty() && m_undoStack.last().key == key) {
        const Change merged = m_undoStack.takeLast();
        const bool back = merged.before.trash == after.trash && sameContent(merged.before.projects, after.projects, false);
        if (!back)
            m_undoStack.append(Change{*label, key, merged.before, after, false});
        return finish(back ? Applied::saved : Applied::recorded);
    }
    const bool unchanged = before.trash == after.trash && (!editsTime || before.unassigned == after.unassigned)
        && sameContent(before.projects, after.projects, editsTime);
    if (!unchanged) {
        m_undoStack.append(Change{*label, key, before, after, editsTime});
        if (m_undoStack.size() > historyLimit)
            m_undoStack.removeFirst();
    }
    return finish(unchanged ? Applied::saved : Applied::recorded);
}

void Store::stampActivity(Library &library) const
{
    const Instant now = m_now();
    QHash<QUuid, qsizetype> committedIndex;
    committedIndex.reserve(m_committed.projects.size());
    // Backwards, so that of two projects with the same id the first one's index is inserted last
    // and stays.
    for (qsizetype i = m_committed.projects.size() - 1; i >= 0; --i)
        committedIndex.insert(m_committed.projects[i].id, i);

    for (Project &project : library.projects) {
        const auto found = committedIndex.constFind(project.id);
        if (found == committedIndex.constEnd()) {
            project.lastWorkedAt = now;
            continue;
        }
        const Project &old = m_committed.projects[*found];
        if (old == project)
            continue;
        project.lastWorkedAt = now;
        // Shared storage proves the lists unchanged without comparing them.
        if (project.lists.isSharedWith(old.lists))
            continue;
        // The old list of each id is the first with it, as findByID finds it.
        QHash<QUuid, qsizetype> oldLists;
        oldLists.reserve(old.lists.size());
        for (qsizetype i = old.lists.size() - 1; i >= 0; --i)
            oldLists.insert(old.lists[i].id, i);
        for (qsizetype i = 0; i < project.lists.size(); ++i) {
            // Read through as_const, so that the lists are detached only when one has to be
            // stamped.
            const TodoList &list = std::as_const(project.lists)[i];
            const auto previous = oldLists.constFind(list.id);
            if (previous == oldLists.constEnd() || !(old.lists[*previous] == list))
                project.lists[i].lastWorkedAt = now;
        }
    }
}

std::optional<std::pair<qsizetype, qsizetype>> Store::locateList(QUuid listID) const
{
    for (qsizetype p = 0; p < m_committed.projects.size(); ++p) {
        if (const qsizetype l = indexOfID(m_committed.projects[p].lists, listID); l >= 0)
            return std::pair{p, l};
    }
    return std::nullopt;
}

void Store::touchList(QUuid listID)
{
    const Batch batch(this, Edit::Kind::touch);
    const auto place = locateList(listID);
    if (!place)
        return;
    Library library = m_committed;
    // The new date makes the project differ from the committed one, so stampActivity() dates the
    // project as well. No undo entry is made.
    library.projects[place->first].lists[place->second].lastWorkedAt = m_now();
    stampActivity(library);
    if (library.session && library.session->projectID == todayID)
        recordCompletions(library);
    commit(library);
}

void Store::announce(const QString &text)
{
    const Notice notice{QUuid::createUuid(), text};
    setNotice(notice);
    auto *timer = new ContinuousTimer(this);
    timer->setObjectName(QStringLiteral("notice"));
    connect(timer, &ContinuousTimer::timeout, this, [this, timer, notice] {
        timer->deleteLater();
        // The notice may have been replaced meanwhile, and an old timer must not remove the newer
        // one.
        if (m_notice == notice)
            setNotice(std::nullopt);
    });
    timer->start(noticeMilliseconds);
}

void Store::finishTextEdit()
{
    // Without its key the entry takes in no more edits, so the next one with the same key starts
    // its own.
    if (!m_undoStack.isEmpty() && m_undoStack.last().key) {
        m_undoStack.last().key.reset();
        signal(Signal::history);
    }
}

std::optional<QString> Store::undoLabel() const
{
    if (m_undoStack.isEmpty())
        return std::nullopt;
    return m_undoStack.last().label;
}

std::optional<QString> Store::redoLabel() const
{
    if (m_redoStack.isEmpty())
        return std::nullopt;
    return m_redoStack.last().label;
}

void Store::timerOnly()
{
    // A failed rewind may still have stopped the timer, which saved on its own.
    if (m_pendingEdit)
        m_pendingEdit->kind = Edit::Kind::timer;
}

void Store::undo()
{
    if (m_undoStack.isEmpty())
        return;
    const Batch batch(this, Edit::Kind::undo);
    // A copy, because rewind() may rewrite the times in it; on failure the entry stays on the
    // stack as it was.
    Change change = m_undoStack.last();
    if (!rewind(change, true))
        return timerOnly();
    m_undoStack.removeLast();
    m_redoStack.append(change);
    signal(Signal::history);
    setNotice(std::nullopt);
}

void Store::redo()
{
    if (m_redoStack.isEmpty())
        return;
    const Batch batch(this, Edit::Kind::redo);
    Change change = m_redoStack.last();
    if (!rewind(change, false))
        return timerOnly();
    m_redoStack.removeLast();
    // A later edit with the same key must not merge into the redone entry.
    change.key.reset();
    m_undoStack.append(change);
    signal(Signal::history);
    setNotice(std::nullopt);
}

bool Store::rewind(Change &change, bool undoing)
{
    const Content &target = undoing ? change.before : change.after;
    const Content &source = undoing ? change.after : change.before;

    // The timer cannot go on in a project that the target lacks or has completed. It is stopped
    // before the library is copied below, so that the copy includes what stopping it saved.
    if (const auto active = activeProjectID(); active && *active != todayID) {
        const Project *kept = findByID(target.projects, *active);
        if (!kept || kept->isCompleted)
            stopTimer();
    }

    // The project as it is now, in the library or waiting in the trash.
    auto current = [this](const QUuid &id) -> std::optional<Project> {
        if (const Project *p = findByID(std::as_const(m_committed.projects), id))
            return *p;
        // A project deleted by the edit has its latest time here, and undoing the deletion must
        // bring that back.
        for (const DeletedEntry &entry : m_committed.trash) {
            if (entry.project && entry.project->id == id)
                return *entry.project;
        }
        return std::nullopt;
    };

    // Starting from the live library keeps what a Content does not hold, such as the session.
    Library library = m_committed;
    library.trash = target.trash;
    library.projects.clear();
    library.projects.reserve(target.projects.size());
    for (const Project &p : target.projects) {
        const auto live = current(p.id);
        if (!live) {
            library.projects.append(p);
            continue;
        }
        Project taken = p;
        // Undoing a rename after two hours of work restores the name and keeps the hours. Times
        // are merged only for a step that edits time, and only if the project is on both sides.
        const Project *from = change.editsTime ? findByID(source.projects, p.id) : nullptr;
        if (from) {
            taken.mergeTime(*live, *from, p);
        } else {
            taken.sessions = live->sessions;
            taken.earlierSeconds = live->earlierSeconds;
        }
        library.projects.append(taken);
    }
    // Redoing a deletion must put the project in the trash with the time recorded after the undo,
    // which the stored entry lacks.
    for (DeletedEntry &entry : library.trash) {
        if (!entry.project)
            continue;
        if (const auto live = current(entry.project->id)) {
            entry.project->sessions = live->sessions;
            entry.project->earlierSeconds = live->earlierSeconds;
        }
    }

    if (change.editsTime) {
        QList<WorkSession> unassigned;
        // Sessions are compared by their full value here. With source {A}, target {A, B} and {A,
        // C} now, the result is {A, C, B}.
        for (const WorkSession &s : library.unassigned) {
            if (!(source.unassigned.contains(s) && !target.unassigned.contains(s)))
                unassigned.append(s);
        }
        for (const WorkSession &s : target.unassigned) {
            if (!source.unassigned.contains(s) && !unassigned.contains(s))
                unassigned.append(s);
        }
        library.unassigned = unassigned;
    } else {
        // The caller puts this entry on the other stack, so both its sides take the live time; a
        // project found nowhere keeps its own.
        auto refresh = [&current](QList<Project> &projects) {
            for (Project &p : projects) {
                if (const auto live = current(p.id)) {
                    p.sessions = live->sessions;
                    p.earlierSeconds = live->earlierSeconds;
                }
            }
        };
        refresh(change.before.projects);
        refresh(change.after.projects);
    }

    if (library.session && library.session->projectID == todayID)
        recordCompletions(library);
    // On success the caller moves the entry and removes the notice.
    if (!commit(library))
        return false;
    m_pendingEdit->wide = true;
    return true;
}
