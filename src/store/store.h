#pragma once

#include "records.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <utility>

class ContinuousTimer;
class Defaults;

// The one owner of the library: its file, history, trash and timer.
namespace libraryjson {
struct Encoded;
}

class Store final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<Instant()>;
    // An absent error is success; otherwise it holds the description.
    using Error = std::optional<QString>;
    static Instant systemClock();

    // Stands for Today wherever a project id is expected.
    static const QUuid todayID;

    struct Mark {
        QUuid projectID;
        QUuid itemID;
        Seconds elapsed = 0;
        std::optional<Instant> completedAt;

        bool operator==(const Mark &other) const = default;
    };

    struct Session {
        QUuid projectID;
        std::optional<Instant> startedAt;
        std::optional<Seconds> accumulated;
        std::optional<Instant> resumesAt;
        std::optional<Instant> beganAt;
        std::optional<Instant> awayFrom;
        std::optional<Instant> awayTo;
        std::optional<Seconds> awayEarlier;
        std::optional<QList<Mark>> marks;
        std::optional<QList<Mark>> voided;

        bool operator==(const Session &other) const = default;
    };

    struct Library {
        QList<Project> projects;
        std::optional<Session> session;
        QList<DeletedEntry> trash;
        QList<WorkSession> unassigned;
    };

    struct Share {
        QUuid projectID;
        Seconds offset = 0;
        Seconds seconds = 0;

        bool operator==(const Share &other) const = default;
    };

    struct Notice {
        QUuid id;
        QString text;

        bool operator==(const Notice &other) const = default;
    };

    struct Backup {
        QString id; // the backup file's path
        Instant date = 0;
        qint64 projectCount = 0;

        bool operator==(const Backup &other) const = default;
    };

    // The part of the library an undo entry puts back.
    struct Content {
        QList<Project> projects;
        QList<DeletedEntry> trash;
        QList<WorkSession> unassigned;

        bool operator==(const Content &other) const = default;
    };

    struct Change {
        QString label;
        std::optional<QString> key;
        Content before;
        Content after;
        bool editsTime = false;
    };

    // What one committed operation changed, delivered by edited() once the operation is
    // complete: the lock released and the history entry pushed.
    struct Edit {
        enum class Kind {
            edit,    // an undoable edit through the apply path
            timer,   // a timer operation
            touch,   // a list marked as worked on
            purge,   // expired trash dropped
            erase,   // trash deleted for good; the history is cleared
            undo,
            redo,
            restore, // a backup became the library
        };

        Kind kind = Kind::edit;
        // The undo label of an edit, when it had one.
        std::optional<QString> label;
        // Every view refreshes as after a reload; the ids below are still filled in.
        bool wide = false;
        // Ids of the records added, removed or changed (a list whose tasks changed is
        // changed, and so is the project holding it; a record that moved counts too).
        QSet<QUuid> projects;
        QSet<QUuid> lists;
        QSet<QUuid> tasks;
        QSet<QUuid> ideas;
        QSet<QUuid> sessions; // work sessions, of projects or unassigned
        QSet<QUuid> trash;
        bool timer = false;      // the running timer session changed
        bool unassigned = false; // the unassigned time changed

        bool touchesProject(const QUuid &id) const { return wide || projects.contains(id); }
        bool touchesList(const QUuid &id) const { return wide || lists.contains(id); }
        // Whether any project, list, task or idea changed.
        bool touchesProjects() const { return wide || !projects.isEmpty(); }
        bool touchesTrash() const { return wide || !trash.isEmpty(); }
        // Adds what happened between two libraries.
        void collect(const Library &before, const Library &after);
    };

    struct Revision {
        quint64 inode = 0;
        qint64 seconds = 0;
        qint64 nanos = 0;

        bool operator==(const Revision &other) const = default;
    };

    struct TodayShare {
        Project project;
        Seconds seconds = 0;
    };

    // Loads the library at url under the lock; never fails (see errorMessage()).
    // defaults: the preferences to read, Defaults::shared() when null.
    explicit Store(QString url, Clock now = systemClock, Defaults *defaults = nullptr, QObject *parent = nullptr);
    ~Store() override;

    QString url() const { return m_url; }
    // The store's clock: views measure time by it.
    Instant now() const { return m_now(); }
    const Clock &clock() const { return m_now; }
    const Library &committed() const { return m_committed; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(std::optional<QString> message);
    const std::optional<Notice> &notice() const { return m_notice; }

    // Time zone of the calendar days of timeWorked(); the system's by default.
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }
    QTimeZone timeZone() const { return m_zone; }

    // Backups
    QList<Backup> backups() const;
    bool restoreBackup(const Backup &backup);
    void flushBackup();

    // History
    void undo();
    void redo();
    std::optional<QString> undoLabel() const;
    std::optional<QString> redoLabel() const;
    void finishTextEdit();
    void touchList(QUuid listID);

    // Tasks and ideas
    QUuid addItem(QUuid listID, const QString &text);
    QUuid addIdea(QUuid projectID, const QString &text);
    void updateItem(QUuid itemID, const QString &text);
    void toggleItem(QUuid itemID);
    void toggleRejected(QUuid itemID);
    void deleteItem(QUuid itemID);
    void deleteIdea(QUuid ideaID);
    void move(QUuid itemID, QUuid toList);
    void moveToIdeas(QUuid itemID);
    // Open and done tasks over the projects not completed.
    int remainingCount() const;
    qint64 doneCount() const;

    // Lists
    QUuid addList(QUuid projectID, const QString &title);
    void renameList(QUuid listID, const QString &title);
    void setNote(QUuid listID, const std::optional<QString> &note);
    void setDeadline(QUuid listID, const std::optional<Instant> &deadline);
    void deleteList(QUuid listID);
    void moveLists(QUuid projectID, const QSet<qsizetype> &offsets, qsizetype destination);

    // Projects
    bool projectNameAvailable(const QString &name, std::optional<QUuid> excluding) const;
    QUuid addProject(const QString &name);
    void configureProject(QUuid projectID, const QString &name, const std::optional<QString> &emoji,
                          bool completed, const std::optional<QString> &background,
                          const std::optional<QByteArray> &logo);
    void configureProject(QUuid projectID, const QString &name, const std::optional<QString> &emoji,
                          bool completed, const std::optional<QString> &background);
    void moveProjects(const QList<QUuid> &shown, const QSet<qsizetype> &offsets, qsizetype destination);
    void deleteProject(QUuid projectID);

    // Recently Deleted
    bool canRestore(const DeletedEntry &entry) const;
    bool restoreDeleted(QUuid entryID);
    void deletePermanently(std::optional<QUuid> entryID);
    void purgeExpired();

    // Timer
    std::optional<QUuid> activeProjectID() const;
    bool isAway() const;
    bool isPaused() const;
    std::optional<Instant> runningSince() const;
    std::optional<Instant> breakUntil() const;
    std::optional<std::pair<Instant, Instant>> awayPeriod() const;
    Seconds awaySeconds() const;
    Seconds sessionElapsed(Instant at) const;
    Seconds elapsed(QUuid projectID, Instant at) const;
    void startTimer(QUuid projectID);
    void pauseTimer();
    void takeBreak(qint64 minutes);
    void stopTimer();
    void toggleTimer(QUuid projectID);
    void markAway(Instant since);
    void returnFromAway();
    void resolveAway(bool counting);

    // Today's split
    static QList<Share> split(const QList<Mark> &marks, Seconds total);
    QList<TodayShare> todayShares(Instant at) const;

    // Logged time
    Seconds unassignedSeconds() const;
    void settleUnassigned(std::optional<QUuid> projectID);
    void deleteSession(QUuid projectID, QUuid sessionID);
    void saveSession(QUuid projectID, const WorkSession &session);
    void setEarlierTime(QUuid projectID, Seconds seconds);
    Seconds timeWorked(const QDate &day) const;

Q_SIGNALS:
    // Once per operation that saved, before the signals below.
    void edited(const Store::Edit &edit);
    void committedChanged();
    void historyChanged();
    void noticeChanged();
    void errorMessageChanged();
    // The date on the store's clock and in its zone moved on (told by the date watcher).
    void dayChanged();

private:
    friend class StoreTestAccess;

    // Holds back the change signals until the outermost operation is complete.
    class Batch final {
    public:
        Batch(Store *store, Edit::Kind kind);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Store *m_store;
    };
    enum class Signal { committed, history, notice, error };
    // Emits now, or once the current batch ends.
    void signal(Signal which);
    void flushSignals();

    // File layer and backups (store.cpp, store_backup.cpp).
    bool commit(const Library &library, bool restoring = false);
    void load();
    Error withLock(const std::function<Error()> &body) const;
    static Error readRevision(const QString &path, std::optional<Revision> &revision);
    Error recover(const Backup &backup, const QString &reason);
    Error write(const Library &library);
    void scheduleBackup();
    // Whether the current file's bytes are known: read at load or written since.
    bool hasCurrentData() const { return m_encoded || m_loadedData; }
    // Those bytes by parts, none when unknown.
    std::vector<QByteArrayView> currentParts() const;
    // mayGiveWay: skipped, not failed, when the disk is short. The copy taken before a restore
    // replaces the library must not give way: it is the current text's only copy.
    Error snapshot(const std::vector<QByteArrayView> &data, bool rolling, bool mayGiveWay);
    // Writes the library file; when the file system is full, the oldest backups give way and the
    // write is tried once more.
    Error replaceLibrary(const std::vector<QByteArrayView> &data);
    // Removes rolling backups, oldest first and never the newest, until twice size is free; tells
    // whether any went.
    bool giveWay(qint64 size);
    QList<std::pair<QString, Instant>> backupFiles() const;
    std::optional<Library> loadBackup(const Backup &backup, QString *error = nullptr) const;
    QString folder() const;
    QString backupFolder() const;
    // Removes the temporaries that killed saves left beside the library and in Backups.
    void removeLeftovers() const;

    // History (store_history.cpp)
    bool apply(Library library, const std::optional<QString> &label, const std::optional<QString> &key = std::nullopt,
               bool editsTime = false, bool stamp = true);
    void stampActivity(Library &library) const;
    // The apply path, telling whether it recorded an undo entry (store_history.cpp).
    // Shared by every operation that announces a notice after its edit.
    enum class Applied { failed, saved, recorded };
    Applied record(Library library, const std::optional<QString> &label, const std::optional<QString> &key = std::nullopt,
                   bool editsTime = false, bool stamp = true);
    bool applyRecorded(Library library, const QString &label, bool editsTime = false)
    {
        return record(std::move(library), label, std::nullopt, editsTime) == Applied::recorded;
    }
    std::optional<std::pair<qsizetype, qsizetype>> locateList(QUuid listID) const;
    void announce(const QString &text);
    bool rewind(Change &change, bool undoing);
    void timerOnly();
    void setNotice(std::optional<Notice> notice);
    void clearHistory();

    // Tasks and ideas (store_items.cpp)
    void editItem(QUuid itemID, const QString &label, const std::function<void(QList<TodoItem> &, qsizetype)> &edit);
    void move(QUuid itemID, const std::optional<std::pair<qsizetype, qsizetype>> &destination);

    // Projects (store_projects.cpp)
    static QString normalizedName(const QString &name);

    // Trash (store_trash.cpp)
    Seconds retention() const;
    bool isExpired(const DeletedEntry &entry, Instant now, Seconds retention) const;
    void insertTrash(Library &library, const DeletedEntry &entry) const;

    // Timer and time (store_timer.cpp, store_time.cpp)
    void saveTimer(Library library);
    void recordCompletions(Library &library) const;
    void logSession(Library &library, Instant at) const;

    QString m_url;
    Clock m_now;
    Defaults *m_defaults = nullptr;
    QTimeZone m_zone = QTimeZone::systemTimeZone();

    std::optional<QString> m_readFailure;
    std::optional<Revision> m_revision;
    ContinuousTimer *m_pendingBackup = nullptr; // waits the backup delay
    bool m_backupPending = false;
    struct RollingSnapshot {
        QString file;
        Instant started = 0;
    };
    std::optional<RollingSnapshot> m_rollingSnapshot;
    // The file's bytes: as read at load, then as this store last wrote them.
    std::optional<QByteArray> m_loadedData;
    std::unique_ptr<libraryjson::Encoded> m_encoded;

    Library m_committed;
    QList<Change> m_undoStack;
    QList<Change> m_redoStack;
    std::optional<Notice> m_notice;
    std::optional<QString> m_errorMessage;

    int m_batchDepth = 0;
    Edit::Kind m_batchKind = Edit::Kind::edit;
    std::optional<Edit> m_pendingEdit;
    QList<Signal> m_pendingSignals;
};

Q_DECLARE_METATYPE(Store::Edit)
