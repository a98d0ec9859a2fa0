/*
 * Provides the shared base for store tests: a fixture owning the temporary folder, clock,
 * preferences and store, plus a gateway to the store's private state. A test calls open() before
 * it uses the store, then changes the clock and drives the store or the gateway. Results can be
 * checked in memory or through a separate read of the file. The free builders give each object a
 * fresh id, so tests keep the objects they want to compare.
 */
#pragma once

#include "defaults.h"
#include "library_json.h"
#include "store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Reaches the store's private members for tests.
class StoreTestAccess {
public:
    static bool commit(Store &s, const Store::Library &l, bool restoring = false) { return s.commit(l, restoring); }
    // The defaults describe an ordinary edit: no key, not a time edit, and stamped.
    static bool apply(Store &s, const Store::Library &l, const std::optional<QString> &label,
                      const std::optional<QString> &key = std::nullopt, bool editsTime = false, bool stamp = true)
    {
        return s.apply(l, label, key, editsTime, stamp);
    }
    // Returned by mutable reference, so a test can change the real stack as well as inspect it.
    static QList<Store::Change> &undoStack(Store &s) { return s.m_undoStack; }
    static QList<Store::Change> &redoStack(Store &s) { return s.m_redoStack; }
    static const std::optional<QString> &readFailure(Store &s) { return s.m_readFailure; }
    static const std::optional<Store::Revision> &revision(Store &s) { return s.m_revision; }
    static std::optional<QByteArray> currentData(Store &s)
    {
        // An encoded document takes precedence; the loaded bytes are the answer only while there
        // is none.
        if (s.m_encoded)
            return s.m_encoded->document();
        return s.m_loadedData;
    }
    static bool backupPending(Store &s) { return s.m_backupPending; }
    static std::optional<QString> rollingFile(Store &s)
    {
        // Without a rolling snapshot the result is empty, which a test can tell apart from an
        // empty file name.
        if (!s.m_rollingSnapshot)
            return std::nullopt;
        return s.m_rollingSnapshot->file;
    }
    static QList<std::pair<QString, Instant>> backupFiles(Store &s) { return s.backupFiles(); }
    static std::optional<Store::Library> loadBackup(Store &s, const Store::Backup &b) { return s.loadBackup(b); }
    static void scheduleBackup(Store &s) { s.scheduleBackup(); }
    static void stampActivity(Store &s, Store::Library &l) { s.stampActivity(l); }
    static std::optional<std::pair<qsizetype, qsizetype>> locateList(Store &s, const QUuid &id) { return s.locateList(id); }
    static void announce(Store &s, const QString &text) { s.announce(text); }
    static void recordCompletions(Store &s, Store::Library &l) { s.recordCompletions(l); }
    static void logSession(Store &s, Store::Library &l, Instant at) { s.logSession(l, at); }
    static void insertTrash(Store &s, Store::Library &l, const DeletedEntry &e) { s.insertTrash(l, e); }
    static Seconds retention(Store &s) { return s.retention(); }
};

// A store over a temporary folder, a settable clock and private preferences.
class StoreTest : public ::testing::Test {
protected:
    StoreTest();

    // The settings file lies beside this folder, not in it, so the preferences never mix with the
    // library's files.
    QString folder() const { return dir.path() + QStringLiteral("/Kelvor"); }
    QString libraryPath() const { return folder() + QStringLiteral("/projects.json"); }
    QString backupFolder() const { return folder() + QStringLiteral("/Backups"); }

    // (Re)creates the store over the folder.
    Store &open();
    // Dereferences without a check: open() must have run, and close() or another open() leaves
    // earlier references dangling.
    Store &store() { return *m_store; }
    void close() { m_store.reset(); }

    // A library read back from the file by a second reader.
    Store::Library fileLibrary() const;
    QByteArray fileBytes() const;
    void writeFile(const QString &path, const QByteArray &bytes) const;

    // Declaration order matters: the preferences are built from this path, and destruction runs in
    // reverse, so the store goes first, then the preferences it points to, then the folder.
    QTemporaryDir dir;
    Instant now = 700000000; // 2023-03-08
    std::unique_ptr<Defaults> defaults;

private:
    std::unique_ptr<Store> m_store;
};

// Holds the library's lock file so that every save fails at once.
class HeldLock final {
public:
    // Only the lock file is created when missing; the folder itself must already exist.
    explicit HeldLock(const QString &folder);
    ~HeldLock();
    // A copy would close the same descriptor twice.
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

private:
    int m_fd;
};

// Small builders for test libraries.
TodoItem makeItem(const QString &text);
TodoList makeList(const QString &title, QList<TodoItem> items = {});
Project makeProject(const QString &name, QList<TodoList> lists = {});
// The placeholder a task leaves behind when it moves to another list.
TodoItem makePlaceholder(const QString &text, QUuid movedTo, QUuid linkedItemID,
                         std::optional<Instant> closedAt = std::nullopt);
