/*
 * Runs the library's one work timer and divides a Today session's time among projects. Commands
 * such as startTimer and markAway copy m_committed, change the session in the copy and pass it to
 * saveTimer, while the queries read m_committed directly. The session's state is read from its
 * fields: no startedAt means paused, a startedAt still ahead means a break, awayFrom without
 * awayTo means away. recordCompletions compares the copy with m_committed, so it has to run before
 * commit; split later turns the marks it keeps into shares.
 */
#include "store.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// Seconds a session has counted at `at`: what it accumulated, plus the running stretch once it has begun.
Seconds counted(const Store::Session &session, Instant at)
{
    // A start still ahead adds nothing, which is how a break works: 300 accumulated with a start
    // at 1300 gives 300 at 1200 and 360 at 1360.
    Seconds seconds = session.accumulated.value_or(0);
    if (session.startedAt && at - *session.startedAt >= 0)
        seconds += at - *session.startedAt;
    return seconds;
}

// One task as a save sees it: where it is and what it holds.
struct State {
    QUuid project;
    QUuid list;
    // Points into the project list given to states, which must stay alive and unmodified while
    // this is in use.
    const TodoItem *item;
};

// The tasks of all lists (placeholders skipped), the last occurrence of an id winning, and the ids in the
// order of their first occurrence.
struct States {
    QHash<QUuid, State> byID;
    QList<QUuid> order;
};

// Lists left out of both sides of a comparison: those of projects equal on both sides, and lists
// whose tasks both sides still share.
struct Unchanged {
    QSet<QUuid> projects;
    QSet<std::pair<QUuid, QUuid>> lists;

    bool contains(const Project &project, const TodoList &list) const
    {
        return projects.contains(project.id) || lists.contains({project.id, list.id});
    }
};

States states(const QList<Project> &projects, const Unchanged &skipped)
{
    States result;
    for (const Project &project : projects) {
        if (skipped.projects.contains(project.id))
            continue;
        for (const TodoList &list : project.lists) {
            if (skipped.contains(project, list))
                continue;
            for (const TodoItem &item : list.items) {
                if (item.movedTo)
                    continue;
                auto found = result.byID.find(item.id);
                if (found == result.byID.end()) {
                    result.byID.insert(item.id, State{project.id, list.id, &item});
                    result.order.append(item.id);
                } else {
                    *found = State{project.id, list.id, &item};
                }
            }
        }
    }
    return result;
}

} // namespace

std::optional<QUuid> Store::activeProjectID() const
{
    if (!m_committed.session)
        return std::nullopt;
    return m_committed.session->projectID;
}

bool Store::isAway() const
{
    const auto &session = m_committed.session;
    return session && session->awayFrom && !session->awayTo;
}

bool Store::isPaused() const
{
    return m_committed.session && !m_committed.session->startedAt;
}

// Empty during a break too, since its start lies ahead; markAway therefore ignores a session on a
// break.
std::optional<Instant> Store::runningSince() const
{
    const auto &session = m_committed.session;
    if (!session || !session->startedAt || m_now() < *session->startedAt)
        return std::nullopt;
    return session->startedAt;
}

// The end counts only while it lies ahead, so a break that is over needs no save to clear
// resumesAt.
std::optional<Instant> Store::breakUntil() const
{
    const auto &session = m_committed.session;
    if (!session || !session->resumesAt || !(*session->resumesAt > m_now()))
        return std::nullopt;
    return session->resumesAt;
}

// Needs both ends and a positive length; an absence still open gives nothing.
std::optional<std::pair<Instant, Instant>> Store::awayPeriod() const
{
    const auto &session = m_committed.session;
    if (!session || !session->awayFrom || !session->awayTo || !(*session->awayTo > *session->awayFrom))
        return std::nullopt;
    return std::pair{*session->awayFrom, *session->awayTo};
}

Seconds Store::awaySeconds() const
{
    Seconds seconds = 0;
    if (const auto period = awayPeriod())
        seconds = period->second - period->first;
    if (m_committed.session)
        seconds += m_committed.session->awayEarlier.value_or(0);
    return seconds;
}

Seconds Store::sessionElapsed(Instant at) const
{
    if (!m_committed.session)
        return 0;
    return counted(*m_committed.session, at);
}

Seconds Store::elapsed(QUuid projectID, Instant at) const
{
    const Project *project = findByID(m_committed.projects, projectID);
    if (!project)
        return 0;
    Seconds seconds = project->earlierSeconds;
    for (const WorkSession &session : project->sessions)
        seconds += session.seconds;
    if (m_committed.session && m_committed.session->projectID == projectID)
        seconds += sessionElapsed(at);
    return seconds;
}

// Completions are recorded before commit because recordCompletions needs m_committed to hold the
// state before the change.
void Store::saveTimer(Library library)
{
    const Batch batch(this, Edit::Kind::timer);
    stampActivity(library);
    if (library.session && library.session->projectID == todayID)
        recordCompletions(library);
    commit(library);
}

// Begins, switches or resumes. An unknown or completed project is ignored, while todayID needs no
// entry among the projects.
void Store::startTimer(QUuid projectID)
{
    std::optional<qsizetype> index;
    for (qsizetype i = 0; i < m_committed.projects.size(); ++i) {
        const Project &p = m_committed.projects[i];
        if (p.id == projectID && !p.isCompleted) {
            index = i;
            break;
        }
    }
    if (!index && projectID != todayID)
        return;

    const Instant now = m_now();
    Library library = m_committed;
    // With no session the empty id differs from projectID as well, so this branch serves a first
    // start and a switch alike.
    if (activeProjectID() != projectID) {
        logSession(library, now);
        Session session;
        session.projectID = projectID;
        session.startedAt = now;
        session.beganAt = now;
        library.session = session;
    } else {
        if (!isPaused() && !breakUntil())
            return;
        Session &session = *library.session;
        // Paused or on a break, no stretch is running, so this equals the accumulated seconds.
        // beganAt stays, so earlier completions of the session still qualify for marks.
        session.accumulated = sessionElapsed(now);
        session.startedAt = now;
        session.resumesAt.reset();
        if (session.awayFrom && !session.awayTo)
            session.awayTo = now;
    }
    // The index was found in m_committed.projects and is reused on the copy, so no step in between
    // may reorder the projects.
    if (index)
        library.projects[*index].lastWorkedAt = now;
    saveTimer(std::move(library));
}

// Banks the running stretch before clearing startedAt, which is what isPaused tests. On a break it
// only cancels the planned resume.
void Store::pauseTimer()
{
    if (!m_committed.session)
        return;
    Library library = m_committed;
    Session &session = *library.session;
    session.accumulated = sessionElapsed(m_now());
    session.startedAt.reset();
    session.resumesAt.reset();
    saveTimer(std::move(library));
}

// Moving startedAt to the end of the break makes counting resume by itself, with no save at that
// moment. Taken at 1000 with 200 accumulated and a stretch begun at 900, five minutes store 300
// accumulated and a start at 1300.
void Store::takeBreak(qint64 minutes)
{
    if (!m_committed.session || minutes < 1)
        return;
    const Instant now = m_now();
    const Instant end = now + double(minutes) * 60.0;
    Library library = m_committed;
    Session &session = *library.session;
    session.accumulated = sessionElapsed(now);
    session.startedAt = end;
    session.resumesAt = end;
    saveTimer(std::move(library));
}

void Store::stopTimer()
{
    if (!m_committed.session)
        return;
    Library library = m_committed;
    logSession(library, m_now());
    saveTimer(std::move(library));
}

void Store::toggleTimer(QUuid projectID)
{
    if (activeProjectID() != projectID || isPaused() || breakUntil())
        startTimer(projectID);
    else
        stopTimer();
}

// Sets the count back to since; the seconds after it stay out unless resolveAway adds them. With
// 50 accumulated and a stretch begun at 1000, an absence from 1600 stores 650, while one from 900
// is raised to 1000 and stores 50.
void Store::markAway(Instant since)
{
    const auto running = runningSince();
    if (!running)
        return;
    // The absence never begins before the running stretch.
    const Instant from = since > *running ? since : *running;
    Library library = m_committed;
    Session &session = *library.session;
    // An absence not settled yet is folded into awayEarlier before awayFrom is overwritten, or its
    // seconds would be lost: 300 on top of an earlier 120 makes 420.
    if (const auto period = awayPeriod())
        session.awayEarlier = (period->second - period->first) + m_committed.session->awayEarlier.value_or(0);
    session.accumulated = sessionElapsed(from);
    session.startedAt.reset();
    session.resumesAt.reset();
    session.awayFrom = from;
    session.awayTo.reset();
    saveTimer(std::move(library));
}

// Closes the absence and begins a new stretch at the same instant. The absence is not added here;
// resolveAway decides that.
void Store::returnFromAway()
{
    if (!isAway())
        return;
    const Instant now = m_now();
    Library library = m_committed;
    Session &session = *library.session;
    session.awayTo = now;
    session.startedAt = now;
    // A break taken while away ends with the return, or it would show while the timer counts.
    session.resumesAt.reset();
    saveTimer(std::move(library));
}

// Settles the absences by adding or dropping them. With 600 accumulated, an absence from 1000 to
// 1300 and 120 earlier seconds, counting gives 1020. startedAt is left alone, so a running stretch
// goes on.
void Store::resolveAway(bool counting)
{
    if (!awayPeriod())
        return;
    Library library = m_committed;
    Session &session = *library.session;
    if (counting)
        session.accumulated = awaySeconds() + m_committed.session->accumulated.value_or(0);
    session.awayEarlier.reset();
    session.awayFrom.reset();
    session.awayTo.reset();
    saveTimer(std::move(library));
}

// Turns differences in isDone between m_committed and library into changes of the session's marks.
// A completion adds a mark and a reopening moves it to voided; a task found on one side only is
// passed over.
void Store::recordCompletions(Library &library) const
{
    if (library.projects == m_committed.projects)
        return;
    // A project equal on both sides, or a list whose tasks both sides share, holds no completion
    // or reopening: its tasks are left out of both sides, so a keystroke in one list does not
    // walk every task of the library, nor of its project.
    QHash<QUuid, const Project *> committedByID;
    committedByID.reserve(m_committed.projects.size());
    for (const Project &project : m_committed.projects)
        if (!committedByID.contains(project.id))
            committedByID.insert(project.id, &project);
    Unchanged unchanged;
    for (const Project &project : library.projects) {
        const Project *old = committedByID.value(project.id);
        if (!old)
            continue;
        if (*old == project) {
            unchanged.projects.insert(project.id);
            continue;
        }
        QHash<QUuid, const TodoList *> oldLists;
        oldLists.reserve(old->lists.size());
        for (const TodoList &list : old->lists)
            if (!oldLists.contains(list.id))
                oldLists.insert(list.id, &list);
        for (const TodoList &list : project.lists) {
            const TodoList *before = oldLists.value(list.id);
            // This compares pointers, so its cost does not grow with the list; equal lists that
            // are no longer shared are simply walked.
            if (before && before->items.isSharedWith(list.items))
                unchanged.lists.insert({project.id, list.id});
        }
    }
    const States before = states(m_committed.projects, unchanged);
    const States after = states(library.projects, unchanged);
    // Without a committed start, no finite completion time reaches infinity, so nothing new is
    // marked.
    const Instant began = m_committed.session && m_committed.session->beganAt
        ? *m_committed.session->beganAt
        : std::numeric_limits<Instant>::infinity();

    QList<Mark> marks;
    QList<Mark> voided;
    if (library.session) {
        marks = library.session->marks.value_or(QList<Mark>{});
        voided = library.session->voided.value_or(QList<Mark>{});
    }

    auto sameCompletion = [](QUuid itemID, std::optional<Instant> completedAt) {
        return [itemID, completedAt](const Mark &m) { return m.itemID == itemID && m.completedAt == completedAt; };
    };

    // Library order, so that the marks made by one save never depend on hash order.
    for (const QUuid &id : after.order) {
        const State &fresh = *after.byID.constFind(id);
        const auto found = before.byID.constFind(id);
        if (found == before.byID.constEnd())
            continue;
        const State &old = *found;
        if (fresh.item->isDone == old.item->isDone)
            continue;
        if (fresh.item->isDone) {
            const auto &completedAt = fresh.item->completedAt;
            if (!completedAt || *completedAt < began)
                continue;
            if (std::any_of(marks.cbegin(), marks.cend(), sameCompletion(id, completedAt)))
                continue;
            // When the very same completion returns, its old mark does too, elapsed seconds
            // included: one made at 900 and restored at 1500 still says 900.
            const auto withdrawn = std::find_if(voided.cbegin(), voided.cend(), sameCompletion(id, completedAt));
            if (withdrawn != voided.cend()) {
                marks.append(*withdrawn);
                voided.erase(withdrawn);
                continue;
            }
            marks.append(Mark{fresh.project, id, sessionElapsed(m_now()), completedAt});
        } else {
            // Rejecting a done task, or moving it to another list, keeps its mark.
            if (fresh.item->isRejected || fresh.list != old.list)
                continue;
            // Searched from the end, so the mark added last for the task is the one withdrawn.
            for (qsizetype i = marks.size() - 1; i >= 0; --i) {
                if (marks[i].itemID == id) {
                    voided.append(marks.takeAt(i));
                    break;
                }
            }
        }
    }

    if (library.session) {
        library.session->marks = marks;
        library.session->voided = voided;
    }
}

// Cuts the session at its completions: each group of close marks gets the time since the previous
// group, divided evenly per mark. With a total of 1000 and marks A at 300, B at 320 and A at 800,
// the first group gives A and B 160 each and the second gives A the other 680. No marks, no
// shares.
QList<Store::Share> Store::split(const QList<Mark> &marks, Seconds total)
{
    QList<Mark> sorted = marks;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Mark &a, const Mark &b) { return a.elapsed < b.elapsed; });

    QList<QList<Mark>> groups;
    for (const Mark &mark : sorted) {
        // Compared with the group's last mark, not its first, so marks can chain: 100, 150 and 205
        // form one group although its ends are 105 apart.
        if (!groups.isEmpty() && mark.elapsed - groups.last().last().elapsed < 60.0)
            groups.last().append(mark);
        else
            groups.append(QList<Mark>{mark});
    }

    QList<Share> shares;
    Seconds cursor = 0;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QList<Mark> &group = groups[g];
        // The last group runs to total, so time after the final completion goes to it. Earlier
        // ends are capped, as total may be smaller than a mark.
        const Seconds end = g == groups.size() - 1 ? total : std::min(total, group.last().elapsed);
        const Seconds each = (end - cursor >= 0 ? end - cursor : 0) / double(group.size());

        QList<QUuid> projects;
        for (const Mark &mark : group) {
            if (!projects.contains(mark.projectID))
                projects.append(mark.projectID);
        }
        for (const QUuid &project : projects) {
            const auto count = std::count_if(group.cbegin(), group.cend(),
                                             [&project](const Mark &m) { return m.projectID == project; });
            const Seconds amount = double(count) * each;
            if (!shares.isEmpty() && shares.last().projectID == project)
                shares.last().seconds += amount;
            else if (amount > 0)
                shares.append(Share{project, cursor, amount});
            cursor += amount;
        }
        // Makes up for rounding in the additions, and does not move back when end lies before
        // cursor.
        cursor = std::max(cursor, end);
    }
    return shares;
}

// Empty unless the Today session is active, which also guarantees the session read below. Separate
// shares of a project are summed, 160 and 680 to 840, and shares of projects not in the library
// drop out.
QList<Store::TodayShare> Store::todayShares(Instant at) const
{
    if (activeProjectID() != todayID)
        return {};
    const QList<Share> shares = split(m_committed.session->marks.value_or(QList<Mark>{}), sessionElapsed(at));
    QList<TodayShare> result;
    for (const Project &project : m_committed.projects) {
        Seconds sum = 0;
        bool matched = false;
        for (const Share &share : shares) {
            if (share.projectID == project.id) {
                sum += share.seconds;
                matched = true;
            }
        }
        if (matched && sum > 0)
            result.append(TodayShare{project, sum});
    }
    return result;
}
