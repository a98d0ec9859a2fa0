#pragma once

#include "record_fields.h"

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

    static constexpr auto fields()
    {
        using RecordFields::field;
        return std::tuple{field("id", &TodoItem::id), field("text", &TodoItem::text),
                          field("isDone", &TodoItem::isDone), field("completedAt", &TodoItem::completedAt),
                          field("isRejected", &TodoItem::isRejected), field("movedTo", &TodoItem::movedTo),
                          field("linkedItemID", &TodoItem::linkedItemID), field("closedAt", &TodoItem::closedAt)};
    }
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

    static constexpr auto fields()
    {
        using namespace RecordFields;
        return std::tuple{field("id", &TodoList::id), field("title", &TodoList::title),
                          field("createdAt", &TodoList::createdAt), field("note", &TodoList::note),
                          field("background", &TodoList::background), field("deadline", &TodoList::deadline),
                          field("lastWorkedAt", &TodoList::lastWorkedAt, stamp), field("items", &TodoList::items)};
    }
};

struct WorkSession {
    QUuid id;
    Instant start = 0;
    Seconds seconds = 0;

    bool operator==(const WorkSession &other) const;

    static constexpr auto fields()
    {
        using RecordFields::field;
        return std::tuple{field("id", &WorkSession::id), field("start", &WorkSession::start),
                          field("seconds", &WorkSession::seconds)};
    }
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

    static constexpr auto fields()
    {
        using namespace RecordFields;
        return std::tuple{field("id", &Project::id), field("name", &Project::name),
                          field("background", &Project::background), field("emoji", &Project::emoji),
                          field("logo", &Project::logo), field("isCompleted", &Project::isCompleted),
                          field("ideas", &Project::ideas), field("lastWorkedAt", &Project::lastWorkedAt, stamp),
                          field("lists", &Project::lists, nested), field("sessions", &Project::sessions, worked),
                          field("earlierSeconds", &Project::earlierSeconds, worked)};
    }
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

    static constexpr auto fields()
    {
        using RecordFields::field;
        return std::tuple{field("id", &DeletedEntry::id), field("deletedAt", &DeletedEntry::deletedAt),
                          field("projectID", &DeletedEntry::projectID), field("projectName", &DeletedEntry::projectName),
                          field("listID", &DeletedEntry::listID), field("listName", &DeletedEntry::listName),
                          field("index", &DeletedEntry::index), field("project", &DeletedEntry::project),
                          field("list", &DeletedEntry::list), field("task", &DeletedEntry::task)};
    }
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
