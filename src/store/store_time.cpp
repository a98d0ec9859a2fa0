/*
 * Turns a finished timer session into stored work records, edits those records and sums the time
 * worked in a day. logSession changes a library copy that its caller saves: a project's session
 * becomes one record, while a Today session is divided by split among the projects of its marks,
 * or goes to unassigned when no mark is left. settleUnassigned later gives that time to a project
 * or drops it. The editing methods change a copy of m_committed and hand it to apply or
 * applyRecorded.
 */
#include "store.h"

#include <QDateTime>

#include <algorithm>

namespace {

// The project with the id in the library, else the one waiting in the first trash entry that holds it.
Project *receiver(Store::Library &library, const QUuid &id)
{
    if (Project *p = findByID(library.projects, id))
        return p;
    for (DeletedEntry &entry : library.trash) {
        if (entry.project && entry.project->id == id)
            return &*entry.project;
    }
    return nullptr;
}

// A new id for each record lets deleteSession and saveSession address one share of a divided
// session without touching the others.
WorkSession freshSession(Instant start, Seconds seconds)
{
    return WorkSession{QUuid::createUuid(), start, seconds};
}

// Length of [start, start + length) that lies within [from, to).
Seconds overlap(Instant start, Seconds length, Instant from, Instant to)
{
    const Instant end = start + std::max<Seconds>(length, 0);
    // 50 seconds from 100 against [120, 140) give 140 - 120 = 20; a stretch outside the range
    // gives a negative difference, returned as 0.
    const Seconds seconds = std::min(end, to) - std::max(start, from);
    return seconds > 0 ? seconds : 0;
}

Instant instantOf(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - unixEpochOffset;
}

} // namespace

void Store::logSession(Library &library, Instant at) const
{
    if (!library.session)
        return;
    const Session session = *library.session;
    // The session ends here even when its time proves too short to record, so the copy has to be
    // taken first.
    library.session.reset();

    Seconds seconds = session.accumulated.value_or(0);
    if (session.startedAt && at - *session.startedAt >= 0)
        seconds += at - *session.startedAt;
    // The negated test also turns away a NaN, which `seconds < 1.0` would let through.
    if (!(seconds >= 1.0))
        return;
    const Instant start = session.beganAt.value_or(at - seconds);

    if (session.projectID != todayID) {
        // A project's time goes nowhere when its project is gone.
        const qsizetype index = indexOfID(library.projects, session.projectID);
        if (index >= 0)
            library.projects[index].sessions.append(freshSession(start, seconds));
        return;
    }

    // Marks without a receiver go before the split, so their part falls to the remaining marks
    // instead of being lost.
    QList<Mark> kept;
    for (const Mark &mark : session.marks.value_or(QList<Mark>{})) {
        if (receiver(library, mark.projectID))
            kept.append(mark);
    }
    if (kept.isEmpty()) {
        library.unassigned.append(freshSession(start, seconds));
        return;
    }
    // Shares lie end to end from the start, pauses left out: from 1000, shares of 300 and 600
    // seconds become records at 1000 and 1300. A project in the trash gets its share too.
    for (const Share &share : split(kept, seconds)) {
        if (Project *project = receiver(library, share.projectID))
            project->sessions.append(freshSession(start + share.offset, share.seconds));
    }
}


Seconds Store::unassignedSeconds() const
{
    Seconds seconds = 0;
    for (const WorkSession &session : m_committed.unassigned)
        seconds += session.seconds;
    return seconds;
}

void Store::settleUnassigned(std::optional<QUuid> projectID)
{
    Library library = m_committed;
    if (projectID) {
        const qsizetype index = indexOfID(library.projects, *projectID);
        if (index < 0)
            return;
        library.projects[index].sessions.append(library.unassigned);
    }
    // Clearing in the same copy as the append keeps the time from being counted twice; without a
    // projectID this is the whole discard.
    library.unassigned.clear();
    const bool assigning = projectID.has_value();
    if (applyRecorded(library, assigning ? QStringLiteral("Assign Time") : QStringLiteral("Discard Time"), true))
        announce(assigning ? QStringLiteral("Time added") : QStringLiteral("Time discarded"));
}

void Store::deleteSession(QUuid projectID, QUuid sessionID)
{
    const qsizetype index = indexOfID(m_committed.projects, projectID);
    if (index < 0)
        return;
    Library library = m_committed;
    library.projects[index].sessions.removeIf([&sessionID](const WorkSession &s) { return s.id == sessionID; });
    if (applyRecorded(library, QStringLiteral("Delete Session"), true))
        announce(QStringLiteral("Session deleted"));
}

void Store::saveSession(QUuid projectID, const WorkSession &session)
{
    if (!(session.seconds > 0))
        return;
    const qsizetype index = indexOfID(m_committed.projects, projectID);
    if (index < 0)
        return;
    Library library = m_committed;
    QList<WorkSession> &sessions = library.projects[index].sessions;
    if (WorkSession *existing = findByID(sessions, session.id)) {
        *existing = session;
        apply(library, QStringLiteral("Edit Session"), std::nullopt, true);
    } else {
        sessions.append(session);
        apply(library, QStringLiteral("Add Session"), std::nullopt, true);
    }
}

void Store::setEarlierTime(QUuid projectID, Seconds seconds)
{
    const qsizetype index = indexOfID(m_committed.projects, projectID);
    if (index < 0)
        return;
    Library library = m_committed;
    library.projects[index].earlierSeconds = seconds >= 0 ? seconds : 0;
    apply(library, QStringLiteral("Edit Earlier Time"), std::nullopt, true);
}

Seconds Store::timeWorked(const QDate &day) const
{
    const QDateTime first = day.startOfDay(m_zone);
    // The calendar gives the next midnight, not 86400 added seconds, so a day with a clock change
    // keeps its 23 or 25 hours.
    const QDateTime next = day.addDays(1).startOfDay(m_zone);
    if (!first.isValid() || !next.isValid())
        return 0;
    const Instant from = instantOf(first);
    const Instant to = instantOf(next);

    Seconds seconds = 0;
    for (const Project &project : m_committed.projects) {
        for (const WorkSession &session : project.sessions)
            seconds += overlap(session.start, session.seconds, from, to);
    }
    for (const WorkSession &session : m_committed.unassigned)
        seconds += overlap(session.start, session.seconds, from, to);

    if (const auto &session = m_committed.session) {
        const Instant now = m_now();
        const Seconds counted = session->accumulated.value_or(0);
        // Accumulated time is laid as one block from beganAt, much as logSession would record it;
        // the running stretch is added where it really lies.
        seconds += overlap(session->beganAt.value_or(now - counted), counted, from, to);
        if (const auto running = runningSince())
            seconds += overlap(*running, now - *running, from, to);
    }
    return seconds;
}
