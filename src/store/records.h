#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Seconds since 2001-01-01 00:00:00 UTC.
using Instant = double;
// A duration in seconds.
using Seconds = double;

// Unix time of Instant 0.
inline constexpr double unixEpochOffset = 978307200.0;

// Members ordered to leave no padding: a library holds many tasks.
struct TodoItem {
    QUuid id;
    std::optional<QUuid> movedTo;
    std::optional<QUuid> linkedItemID;
    QString text;
    std::optional<Instant> completedAt;
    std::optional<Instant> closedAt;
    bool isDone = false;
    bool isRejected = false;

    bool operator==(const TodoItem &other) const;
};

struct TodoList {
    QUuid id;
    QString title;
    Instant createdAt = 0;
    std::optional<Instant> lastWorkedAt;
    std::optional<QString> note;
    std::optional<QString> background;
    std::optional<Instant> deadline;
    QList<TodoItem> items;

    bool operator==(const TodoList &other) const;
    // Equal apart from lastWorkedAt.
    bool sameContent(const TodoList &other) const;
};

struct WorkSession {
    QUuid id;
    Instant start = 0;
    Seconds seconds = 0;

    bool operator==(const WorkSession &other) const;
};

struct Project {
    QUuid id;
    QString name;
    std::optional<Instant> lastWorkedAt;
    std::optional<QString> background;
    std::optional<QString> emoji;
    std::optional<QByteArray> logo;
    bool isCompleted = false;
    QList<TodoList> lists;
    QList<TodoItem> ideas;
    QList<WorkSession> sessions;
    Seconds earlierSeconds = 0;

    bool operator==(const Project &other) const;
    // Equal apart from the activity stamps (lastWorkedAt here and in the lists) and, unless
    // withTime, the time worked (sessions, earlierSeconds).
    bool sameContent(const Project &other, bool withTime) const;

    // Done tasks over all lists.
    int doneCount() const;
    // Open tasks over all lists: not done, not rejected, not a moved placeholder.
    int remainingCount() const;

    // Replays the step from `from` to `to` (a copy of this project) onto `live`'s time data.
    void mergeTime(const Project &live, const Project &from, const Project &to);
    // Points the placeholders of taskID at listID, or removes them when listID is absent.
    void redirectLinks(const QUuid &taskID, const std::optional<QUuid> &listID);
    // Removes from list listIndex the placeholders whose task is in that list.
    void repairLinks(qsizetype listIndex);
};

struct DeletedEntry {
    enum class Kind { project, list, task, idea };

    QUuid id;
    Instant deletedAt = 0;
    QUuid projectID;
    QString projectName;
    std::optional<QUuid> listID;
    std::optional<QString> listName;
    qint64 index = 0;
    std::optional<Project> project;
    std::optional<TodoList> list;
    std::optional<TodoItem> task;

    bool operator==(const DeletedEntry &other) const;

    Kind kind() const;
    QString title() const;
};

// Equal image bytes; the very same (shared) bytes are equal at once.
bool sameImage(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b);

// Projects pairwise sameContent.
bool sameContent(const QList<Project> &a, const QList<Project> &b, bool withTime);

bool isOpen(const TodoItem &item);

// The index of the first record with the id, or -1.
template<typename Record>
qsizetype indexOfID(const QList<Record> &records, const QUuid &id)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i].id == id)
            return i;
    }
    return -1;
}

// The first record with the id, or nullptr.
template<typename Record>
const Record *findByID(const QList<Record> &records, const QUuid &id)
{
    const qsizetype i = indexOfID(records, id);
    return i >= 0 ? &records[i] : nullptr;
}

// As above, for editing: the list detaches only when the record is there.
template<typename Record>
Record *findByID(QList<Record> &records, const QUuid &id)
{
    const qsizetype i = indexOfID(records, id);
    return i >= 0 ? &records[i] : nullptr;
}
