/*
 * Checks the trash: what an entry is called, where it goes when restored, and when it expires or
 * is deleted for good. Helper functions build entries by hand, and seed() commits them with the
 * fixture's library, so a test can start from a trash of any age and content. It then calls the
 * store and compares the committed library, the file, the undo labels and the revision, which
 * shows whether anything was saved. Restoring and expiry both depend on the fixture's clock `now`,
 * so tests move it or place deletion times relative to it.
 */
#include "store_fixture.h"

namespace {

using Access = StoreTestAccess;
using Kind = DeletedEntry::Kind;

// In seconds, the unit of Instant differences, so `now - 7 * day` is exactly one week ago.
constexpr double day = 86400;

// Fills what all kinds of entry share and leaves the payload empty. The project's name is copied
// next to its id, so the entry can still be labelled once the project is gone.
DeletedEntry entryOf(const Project &project, Instant deletedAt, qint64 index = 0)
{
    DeletedEntry entry;
    entry.id = QUuid::createUuid();
    entry.deletedAt = deletedAt;
    entry.projectID = project.id;
    entry.projectName = project.name;
    entry.index = index;
    return entry;
}

DeletedEntry projectEntry(const Project &project, Instant deletedAt, qint64 index = 0)
{
    DeletedEntry entry = entryOf(project, deletedAt, index);
    // The entry carries the whole project and can therefore be restored without anything left in
    // the library.
    entry.project = project;
    return entry;
}

DeletedEntry listEntry(const Project &project, const TodoList &list, Instant deletedAt, qint64 index = 0)
{
    DeletedEntry entry = entryOf(project, deletedAt, index);
    // The list's id and title are stored beside the payload, just as for a task entry; the `list`
    // payload is what makes this a list entry.
    entry.listID = list.id;
    entry.listName = list.title;
    entry.list = list;
    return entry;
}

DeletedEntry taskEntry(const Project &project, const TodoList &list, const TodoItem &task, Instant deletedAt,
                       qint64 index = 0)
{
    DeletedEntry entry = entryOf(project, deletedAt, index);
    // The list id is what separates a task from an idea, since both use the `task` payload. It
    // also tells restoring which list to look for.
    entry.listID = list.id;
    entry.listName = list.title;
    entry.task = task;
    return entry;
}

DeletedEntry ideaEntry(const Project &project, const TodoItem &idea, Instant deletedAt, qint64 index = 0)
{
    DeletedEntry entry = entryOf(project, deletedAt, index);
    // No list id is set, which marks the payload as an idea of the project.
    entry.task = idea;
    return entry;
}

QStringList texts(const QList<TodoItem> &items)
{
    // Reduces items to their texts, so a comparison shows the order of a list at a glance.
    QStringList result;
    for (const TodoItem &item : items)
        result.append(item.text);
    return result;
}

// Projects "home" (lists Errands [a, b, c] and Later, ideas [x, y]) and "Work".
class TrashTest : public StoreTest {
protected:
    // Prepares `library` as a template and commits it. The member keeps this state afterwards, and
    // seed() starts from it again.
    void SetUp() override
    {
        Project home = makeProject(QStringLiteral("home"),
                                   {makeList(QStringLiteral("Errands"),
                                             {makeItem(QStringLiteral("a")), makeItem(QStringLiteral("b")),
                                              makeItem(QStringLiteral("c"))}),
                                    makeList(QStringLiteral("Later"))});
        home.ideas = {makeItem(QStringLiteral("x")), makeItem(QStringLiteral("y"))};
        // Fixed old times for both lists and the project, so a restore that stamps one of them
        // with `now` can be told from one that leaves it alone.
        home.lists[0].lastWorkedAt = 650000000;
        home.lists[1].lastWorkedAt = 650000000;
        home.lastWorkedAt = 650000000;
        library.projects = {home, makeProject(QStringLiteral("Work"), {makeList(QStringLiteral("W"))})};
        open();
        ASSERT_TRUE(Access::commit(store(), library));
    }

    // Commits the fixture's library with the given trash.
    void seed(const QList<DeletedEntry> &trash)
    {
        // Starts from the template, not from the committed state, so whatever an earlier round
        // restored or deleted is gone again. A test that needs another library changes `library`
        // before calling this. Being a commit, it adds no undo step.
        Store::Library l = library;
        l.trash = trash;
        ASSERT_TRUE(Access::commit(store(), l));
    }

    // Whatever project stands first in the committed library, read anew at each call.
    const Project &home() { return store().committed().projects[0]; }
    const QList<DeletedEntry> &trash() { return store().committed().trash; }
    // Taken before and after a call to tell a save that changed nothing visible from no save at
    // all.
    std::optional<Store::Revision> revision() { return Access::revision(store()); }
    // Leaves something on the undo stack, the redo stack and a notice.
    void makeHistory()
    {
        // Read from the current state so that the helper can run twice in a test: the first run
        // leaves "Later1", and the second builds on that.
        const QString title = home().lists[1].title;
        store().renameList(home().lists[1].id, title + QStringLiteral("1"));
        // Ends the text edit so that the two renames become separate undo steps. Undoing the
        // second then leaves one step to undo and one to redo.
        store().finishTextEdit();
        store().renameList(home().lists[1].id, title + QStringLiteral("2"));
        store().undo();
        // Comes after the undo, so the notice is there when the check below runs.
        Access::announce(store(), QStringLiteral("Task deleted"));
        ASSERT_TRUE(store().undoLabel() && store().redoLabel() && store().notice());
    }

    Store::Library library;
};

struct TitleCase {
    const char *name;
    // Built by hand and not committed: its kind and title come from the entry alone.
    DeletedEntry entry;
    Kind kind;
    QString title;
};

TEST_F(TrashTest, KindAndTitleFollowThePayload)
{
    Project named = makeProject(QStringLiteral(" Home "));
    Project unnamed = makeProject(QString());
    TodoList list = makeList(QStringLiteral("Groceries"));
    TodoList untitled = makeList(QString());
    DeletedEntry bare = entryOf(named, now);
    // Without a payload the list id decides: none means an idea, and one means a task. Both take
    // the general "Untitled", while an untitled list has a wording of its own.
    DeletedEntry bareInList = bare;
    bareInList.listID = list.id;

    const QList<TitleCase> cases = {
        {"project", projectEntry(named, now), Kind::project, QStringLiteral(" Home ")},
        {"unnamed project", projectEntry(unnamed, now), Kind::project, QStringLiteral("Untitled")},
        {"list", listEntry(named, list, now), Kind::list, QStringLiteral("Groceries")},
        {"untitled list", listEntry(named, untitled, now), Kind::list, QStringLiteral("Untitled List")},
        {"task", taskEntry(named, list, makeItem(QStringLiteral("milk")), now), Kind::task, QStringLiteral("milk")},
        {"empty task", taskEntry(named, list, makeItem(QString()), now), Kind::task, QStringLiteral("Untitled")},
        {"idea", ideaEntry(named, makeItem(QStringLiteral("kite")), now), Kind::idea, QStringLiteral("kite")},
        {"empty idea", ideaEntry(named, makeItem(QString()), now), Kind::idea, QStringLiteral("Untitled")},
        {"no payload", bare, Kind::idea, QStringLiteral("Untitled")},
        {"no payload, list id", bareInList, Kind::task, QStringLiteral("Untitled")},
    };
    for (const TitleCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.entry.kind(), c.kind);
        EXPECT_EQ(c.entry.title(), c.title);
    }
}

TEST_F(TrashTest, OnlyEntriesWhoseProjectIsGoneCannotBeRestored)
{
    // Not part of the library, so its id finds nothing there, just as after the project was
    // deleted.
    Project gone = makeProject(QStringLiteral("Gone"), {makeList(QStringLiteral("G"))});
    const DeletedEntry orphanTask = taskEntry(gone, gone.lists[0], makeItem(QStringLiteral("t")), now);
    const DeletedEntry orphanIdea = ideaEntry(gone, makeItem(QStringLiteral("i")), now);
    const DeletedEntry orphanList = listEntry(gone, gone.lists[0], now);
    const DeletedEntry goneProject = projectEntry(gone, now);
    // Changed before seeding so that the committed project is completed. That does not stop an
    // entry from returning to it; a missing project does.
    library.projects[1].isCompleted = true;
    const DeletedEntry inCompleted = ideaEntry(library.projects[1], makeItem(QStringLiteral("w")), now);
    seed({orphanTask, orphanIdea, orphanList, goneProject, inCompleted});

    EXPECT_FALSE(store().canRestore(orphanTask));
    EXPECT_FALSE(store().canRestore(orphanIdea));
    EXPECT_FALSE(store().canRestore(orphanList));
    // A project entry needs no existing project, because it brings its own.
    EXPECT_TRUE(store().canRestore(goneProject));
    EXPECT_TRUE(store().canRestore(inCompleted));

    const auto before = revision();
    // Each refused call, including the one for an unknown id, must leave revision, trash and undo
    // history as they were.
    EXPECT_FALSE(store().restoreDeleted(orphanTask.id));
    EXPECT_FALSE(store().restoreDeleted(orphanList.id));
    EXPECT_FALSE(store().restoreDeleted(QUuid::createUuid()));
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(trash().size(), 5);
    EXPECT_FALSE(store().undoLabel());

    EXPECT_TRUE(store().restoreDeleted(inCompleted.id));
    EXPECT_EQ(store().committed().projects[1].ideas.last().text, QStringLiteral("w"));
}

TEST_F(TrashTest, EntryWithoutPayloadIsNotRestored)
{
    // Shows the gap between the two calls: canRestore() is satisfied by the existing project,
    // while restoreDeleted() also needs a payload to put back.
    const DeletedEntry bare = entryOf(home(), now);
    seed({bare});
    const auto before = revision();
    EXPECT_TRUE(store().canRestore(bare));
    EXPECT_FALSE(store().restoreDeleted(bare.id));
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(trash().size(), 1);
}

TEST_F(TrashTest, RestoredProjectGoesBackAtItsClampedPlace)
{
    Project old = makeProject(QStringLiteral("Garden"), {makeList(QStringLiteral("Beds"))});
    old.lists[0].lastWorkedAt = 600000100;
    old.lastWorkedAt = 600000100;
    old.sessions = {WorkSession{QUuid::createUuid(), 600000000, 3600}};
    struct Case {
        qint64 index;
        qsizetype at;
    };
    // Two projects exist, so valid places run from 0 to 2. Index 1 is used as it is, 99 becomes 2
    // at the end, and -3 becomes 0.
    for (const Case c : {Case{1, 1}, Case{99, 2}, Case{-3, 0}}) {
        SCOPED_TRACE(c.index);
        const DeletedEntry entry = projectEntry(old, now - day, c.index);
        seed({entry});
        // Moves the clock so that this round's stamp differs from the one of the round before.
        now += 1;

        ASSERT_TRUE(store().restoreDeleted(entry.id));

        ASSERT_EQ(store().committed().projects.size(), 3);
        Project restored = store().committed().projects[c.at];
        EXPECT_EQ(restored.lastWorkedAt, now);
        // Restoring stamps the project with the current time. Putting the old value back in the
        // copy lets the next line compare all the rest, sessions included, in one go.
        restored.lastWorkedAt = old.lastWorkedAt;
        EXPECT_EQ(restored, old);
        EXPECT_TRUE(trash().isEmpty());
        EXPECT_EQ(store().undoLabel(), QStringLiteral("Restore Project"));
        EXPECT_FALSE(store().notice());
        EXPECT_EQ(fileLibrary().projects[c.at].id, old.id);
    }
}

TEST_F(TrashTest, RestoredProjectAvoidsNamesInUse)
{
    // "home" is in the library; names match up to case, width and white space.
    auto restoreHome = [this](QList<Project> extra) {
        // Builds on the committed state instead of calling seed(), so the projects restored by
        // earlier calls keep their names in use.
        Store::Library l = store().committed();
        l.projects += extra;
        // Index 99 puts the project at the end, which is why the checks below look at the last
        // one.
        l.trash = {projectEntry(makeProject(QStringLiteral("Home")), now, 99)};
        ASSERT_TRUE(Access::commit(store(), l));
        ASSERT_TRUE(store().restoreDeleted(l.trash[0].id));
    };
    restoreHome({});
    EXPECT_EQ(store().committed().projects.last().name, QStringLiteral("Home (restored)"));
    // "Home (restored)" is now taken as well, so numbering starts, and it starts at 2.
    restoreHome({});
    EXPECT_EQ(store().committed().projects.last().name, QStringLiteral("Home (restored 2)"));
    // The extra project blocks number 3 despite its capitals and double space, so the search goes
    // on to 4.
    restoreHome({makeProject(QStringLiteral("home  (RESTORED 3)"))});
    EXPECT_EQ(store().committed().projects.last().name, QStringLiteral("Home (restored 4)"));
}

TEST_F(TrashTest, RestoredListGoesBackAtItsClampedPlace)
{
    TodoList list = makeList(QStringLiteral("Old"), {makeItem(QStringLiteral("o"))});
    list.lastWorkedAt = 600000100;
    // Pairs of stored index and expected place among the project's two lists: 7 is cut to 2 and -1
    // is raised to 0.
    const QList<std::pair<qint64, qsizetype>> cases = {{1, 1}, {7, 2}, {-1, 0}};
    for (const auto &[index, at] : cases) {
        SCOPED_TRACE(index);
        const DeletedEntry entry = listEntry(home(), list, now - day, index);
        seed({entry});
        now += 1;

        ASSERT_TRUE(store().restoreDeleted(entry.id));

        ASSERT_EQ(home().lists.size(), 3);
        TodoList restored = home().lists[at];
        EXPECT_EQ(restored.lastWorkedAt, now);
        // The project holding the list is stamped too, not just the list.
        EXPECT_EQ(home().lastWorkedAt, now);
        restored.lastWorkedAt = list.lastWorkedAt;
        EXPECT_EQ(restored, list);
        EXPECT_TRUE(trash().isEmpty());
        EXPECT_EQ(store().undoLabel(), QStringLiteral("Restore List"));
    }
}

TEST_F(TrashTest, RestoredListRepairsItsPlaceholders)
{
    // The list held placeholders for a task now in Later and for a task gone since.
    TodoItem moved = makeItem(QStringLiteral("moved"));
    // Gives the first placeholder a live target: the task it links to now stands in Later.
    library.projects[0].lists[1].items = {moved};
    seed({});
    TodoList list = makeList(QStringLiteral("Old"), {makeItem(QStringLiteral("o"))});
    // Its movedTo names a list that does not exist, while its linked task does. The repair has to
    // go by the task.
    TodoItem toLater = makePlaceholder(QStringLiteral("moved"), QUuid::createUuid(), moved.id);
    // Here the linked task exists nowhere, so there is nothing to repair and the placeholder is
    // dropped.
    TodoItem toNowhere = makePlaceholder(QStringLiteral("gone"), QUuid::createUuid(), QUuid::createUuid());
    list.items += {toLater, toNowhere};
    const DeletedEntry entry = listEntry(home(), list, now, 0);
    seed({entry});

    ASSERT_TRUE(store().restoreDeleted(entry.id));

    const TodoList &restored = home().lists[0];
    ASSERT_EQ(texts(restored.items), (QStringList{"o", "moved"}));
    // Points to Later, where the task was found. Later is at index 2 because the restored list
    // went in at the front.
    EXPECT_EQ(restored.items[1].movedTo, home().lists[2].id);
}

TEST_F(TrashTest, ADeletedListComesBackWithoutTheSweptPlaceholders)
{
    // "moved" went from Errands to Later; "b" came from Later to Errands.
    Project &p = library.projects[0];
    TodoItem moved = makeItem(QStringLiteral("moved"));
    // Stands in Errands for a task that lives in Later, so deleting Later leaves it without a
    // target.
    TodoItem left = makePlaceholder(QStringLiteral("moved"), p.lists[1].id, moved.id, now - 5);
    // The opposite direction: it lies in Later and points to "b", which stays in Errands. It must
    // therefore come back with the list.
    TodoItem cameFrom = makePlaceholder(QStringLiteral("b"), p.lists[0].id, p.lists[0].items[1].id, now - 5);
    p.lists[0].items.append(left);
    p.lists[1].items = {moved, cameFrom};
    seed({});
    const TodoList later = home().lists[1];

    // Takes the placeholder for "moved" out of Errands along with the list. Restoring does not put
    // it back there, so Errands ends as a, b, c.
    store().deleteList(later.id);
    ASSERT_EQ(texts(home().lists[0].items), (QStringList{"a", "b", "c"}));
    ASSERT_EQ(trash().size(), 1);
    now += 1;
    ASSERT_TRUE(store().restoreDeleted(trash()[0].id));

    ASSERT_EQ(home().lists.size(), 2);
    TodoList restored = home().lists[1];
    EXPECT_EQ(restored.lastWorkedAt, now);
    restored.lastWorkedAt = later.lastWorkedAt;
    // Apart from the new stamp the list is the same as before, including its placeholder for "b".
    EXPECT_EQ(restored, later);
    EXPECT_EQ(texts(home().lists[0].items), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(trash().isEmpty());
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Restore List"));
}

TEST_F(TrashTest, RestoredTaskGoesToItsListOrTheFirstList)
{
    const TodoList errands = home().lists[0];
    const TodoItem task = makeItem(QStringLiteral("t"));

    struct Case {
        const char *name;
        qint64 index;
        QStringList errands;
    };
    // The list holds a, b, c, so places run from 0 to 3: 9 becomes 3 and -2 becomes 0.
    for (const Case &c : {Case{"at its place", 1, {"a", "t", "b", "c"}}, Case{"past the end", 9, {"a", "b", "c", "t"}},
                          Case{"negative", -2, {"t", "a", "b", "c"}}}) {
        SCOPED_TRACE(c.name);
        const DeletedEntry entry = taskEntry(home(), errands, task, now, c.index);
        seed({entry});
        now += 1;
        ASSERT_TRUE(store().restoreDeleted(entry.id));
        EXPECT_EQ(texts(home().lists[0].items), c.errands);
        EXPECT_EQ(home().lists[0].lastWorkedAt, now);
        // Only the list that received the task is stamped; the other keeps the old time from
        // SetUp.
        EXPECT_EQ(home().lists[1].lastWorkedAt, 650000000);
        EXPECT_EQ(home().lastWorkedAt, now);
        EXPECT_EQ(store().undoLabel(), QStringLiteral("Restore Task"));
        EXPECT_TRUE(trash().isEmpty());
    }

    // Its list is gone: the end of the project's first list.
    const TodoList gone = makeList(QStringLiteral("Gone"));
    // The stored index is 0, yet the task goes to the end. An index from a list that is gone says
    // nothing about a place in another one.
    DeletedEntry entry = taskEntry(home(), gone, task, now, 0);
    seed({entry});
    ASSERT_TRUE(store().restoreDeleted(entry.id));
    EXPECT_EQ(texts(home().lists[0].items), (QStringList{"a", "b", "c", "t"}));
    EXPECT_EQ(home().lists[0].items.last(), task);
}

TEST_F(TrashTest, RestoredTaskWithoutAnyListGetsANewList)
{
    // The project itself still exists, so the task can be restored, but no list is left to take
    // it.
    library.projects[0].lists.clear();
    seed({});
    const TodoItem task = makeItem(QStringLiteral("t"));
    const DeletedEntry entry = taskEntry(home(), makeList(QStringLiteral("Gone")), task, now, 3);
    seed({entry});
    // Separates the time of restoring from the time of deletion, so createdAt shows which of the
    // two is used.
    now += 5;

    ASSERT_TRUE(store().restoreDeleted(entry.id));

    ASSERT_EQ(home().lists.size(), 1);
    const TodoList &made = home().lists[0];
    EXPECT_EQ(made.title, QStringLiteral("Restored"));
    // The new list does not pose as the deleted one: it has its own id and title and none of the
    // optional settings.
    EXPECT_NE(made.id, *entry.listID);
    EXPECT_EQ(made.createdAt, now);
    EXPECT_FALSE(made.note || made.background || made.deadline);
    ASSERT_EQ(made.items.size(), 1);
    EXPECT_EQ(made.items[0], task);
}

TEST_F(TrashTest, RestoredIdeaGoesBackAmongTheIdeas)
{
    TodoItem idea = makeItem(QStringLiteral("i"));
    // The idea is done, to show that restoring keeps its state instead of reopening it.
    idea.isDone = true;
    idea.completedAt = 650000001;
    // Stored index and resulting order for the ideas x and y: 1 goes between them, 5 to the end
    // and -1 to the front.
    const QList<std::pair<qint64, QStringList>> cases = {
        {1, {"x", "i", "y"}}, {5, {"x", "y", "i"}}, {-1, {"i", "x", "y"}}};
    for (const auto &[index, order] : cases) {
        SCOPED_TRACE(index);
        const DeletedEntry entry = ideaEntry(home(), idea, now, index);
        seed({entry});
        ASSERT_TRUE(store().restoreDeleted(entry.id));
        EXPECT_EQ(texts(home().ideas), order);
        EXPECT_EQ(home().ideas[order.indexOf(QStringLiteral("i"))], idea);
        EXPECT_EQ(store().undoLabel(), QStringLiteral("Restore Idea"));
    }
}

TEST_F(TrashTest, UndoingARestorePutsTheEntryBack)
{
    const TodoList later = home().lists[1];
    const DeletedEntry entry = taskEntry(home(), later, makeItem(QStringLiteral("t")), now);
    seed({entry});
    ASSERT_TRUE(store().restoreDeleted(entry.id));

    // One undo step covers both sides of the restore: the task leaves the list and the same entry
    // is back in the trash. Redo reverses both again.
    store().undo();
    EXPECT_EQ(trash(), QList<DeletedEntry>{entry});
    EXPECT_TRUE(home().lists[1].items.isEmpty());
    store().redo();
    EXPECT_TRUE(trash().isEmpty());
    EXPECT_EQ(home().lists[1].items.size(), 1);
}

TEST_F(TrashTest, FailedRestoreChangesNothing)
{
    const DeletedEntry entry = ideaEntry(home(), makeItem(QStringLiteral("t")), now);
    seed({entry});
    // Holds the folder's lock until the end of the test, so the store cannot save. Entry and ideas
    // must stay as they were in memory too, with an error message to show for it.
    HeldLock lock(folder());
    EXPECT_FALSE(store().restoreDeleted(entry.id));
    EXPECT_EQ(trash().size(), 1);
    EXPECT_EQ(home().ideas.size(), 2);
    EXPECT_TRUE(store().errorMessage());
}

TEST_F(TrashTest, DeletePermanentlyClearsTheHistory)
{
    const DeletedEntry a = ideaEntry(home(), makeItem(QStringLiteral("a")), now);
    const DeletedEntry b = ideaEntry(home(), makeItem(QStringLiteral("b")), now);
    const DeletedEntry c = ideaEntry(home(), makeItem(QStringLiteral("c")), now);
    seed({a, b, c});

    makeHistory();
    // Removes the middle entry and keeps the order of the others. Undo, redo and the notice go as
    // well, so no undo step can bring the entry back.
    store().deletePermanently(b.id);
    EXPECT_EQ(trash(), (QList<DeletedEntry>{a, c}));
    EXPECT_EQ(fileLibrary().trash, (QList<DeletedEntry>{a, c}));
    EXPECT_FALSE(store().undoLabel());
    EXPECT_FALSE(store().redoLabel());
    EXPECT_FALSE(store().notice());

    // Needed again, since the deletion above emptied both stacks.
    makeHistory();
    // No id means the whole trash.
    store().deletePermanently(std::nullopt);
    EXPECT_TRUE(trash().isEmpty());
    EXPECT_TRUE(fileLibrary().trash.isEmpty());
    EXPECT_FALSE(store().undoLabel());
    EXPECT_FALSE(store().redoLabel());
    EXPECT_FALSE(store().notice());
}

TEST_F(TrashTest, DeletePermanentlyOfAnEntryAlreadyGoneStillSavesAndClears)
{
    seed({ideaEntry(home(), makeItem(QStringLiteral("a")), now)});
    makeHistory();
    const auto before = revision();

    // No entry has this id and the trash keeps its one entry, but the call still counts as a
    // permanent deletion: it saves a new revision and clears the history.
    store().deletePermanently(QUuid::createUuid());

    EXPECT_NE(revision(), before);
    EXPECT_EQ(trash().size(), 1);
    EXPECT_FALSE(store().undoLabel());
    EXPECT_FALSE(store().notice());
}

TEST_F(TrashTest, FailedDeletePermanentlyKeepsTrashAndHistory)
{
    seed({ideaEntry(home(), makeItem(QStringLiteral("a")), now)});
    makeHistory();
    const auto notice = store().notice();
    {
        // The inner scope frees the lock before the checks. As the save failed, the history must
        // survive with the trash; clearing it first would lose undo steps for nothing.
        HeldLock lock(folder());
        store().deletePermanently(std::nullopt);
    }
    EXPECT_EQ(trash().size(), 1);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Rename List"));
    EXPECT_EQ(store().redoLabel(), QStringLiteral("Rename List"));
    EXPECT_EQ(store().notice(), notice);
    EXPECT_TRUE(store().errorMessage());
}

struct RetentionCase {
    const char *name;
    QVariant stored; // invalid: absent
    // The expected result, in seconds: 7 days are 7 * 86400 = 604800, and the default of 30 days
    // is 2592000.
    Seconds seconds;
};

TEST_F(TrashTest, RetentionReadsWholeDaysOnly)
{
    // A whole number counts in any form, as an integer, a text or a double without a fraction.
    // Fractions, negative numbers, other text and text beyond 64 bits give the default. Zero is a
    // valid setting. The huge value gives 8.64e22 seconds, more than a 64-bit integer holds, so
    // the product has to be a floating-point number.
    const QList<RetentionCase> cases = {
        {"absent", QVariant(), 2592000},
        {"seven", qint64(7), 604800},
        {"seven as text", QStringLiteral("7"), 604800},
        {"text", QStringLiteral("abc"), 2592000},
        {"seven as a whole double", 7.0, 604800},
        {"fraction", 9.5, 2592000},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 2592000},
        {"fraction as text", QStringLiteral("9.5"), 2592000},
        {"zero", 0, 0},
        {"negative", QStringLiteral("-2"), 2592000},
        {"huge", qint64(1000000000000000000), 8.64e22},
        {"huge as text", QStringLiteral("1000000000000000000"), 8.64e22},
        {"beyond 64 bits", QStringLiteral("99999999999999999999"), 2592000},
    };
    for (const RetentionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // An absent setting is removed explicitly, so a value from another case or an earlier
        // setting cannot stand in for it.
        if (c.stored.isValid())
            defaults->set(QStringLiteral("keepDeletedDays"), c.stored);
        else
            defaults->remove(QStringLiteral("keepDeletedDays"));
        EXPECT_DOUBLE_EQ(Access::retention(store()), c.seconds);
    }
}

TEST_F(TrashTest, EntryExactlyAsOldAsTheRetentionStays)
{
    defaults->set(QStringLiteral("keepDeletedDays"), 7);
    // Exactly seven days old and therefore kept; the next entry is one second older and goes. An
    // entry dated in the future has not reached any age and stays.
    const DeletedEntry kept = ideaEntry(home(), makeItem(QStringLiteral("kept")), now - 7 * day);
    const DeletedEntry dropped = ideaEntry(home(), makeItem(QStringLiteral("dropped")), now - 7 * day - 1);
    const DeletedEntry future = ideaEntry(home(), makeItem(QStringLiteral("future")), now + 30 * day);

    // By the purge.
    seed({future, kept, dropped});
    store().purgeExpired();
    EXPECT_EQ(trash(), (QList<DeletedEntry>{future, kept}));
    EXPECT_EQ(fileLibrary().trash, (QList<DeletedEntry>{future, kept}));

    // By the next deletion, which puts its entry first.
    seed({future, kept, dropped});
    // Deleting drops expired entries in the same step, so the trash holds the new list entry and
    // the two that are still within the limit.
    store().deleteList(home().lists[0].id);
    ASSERT_EQ(trash().size(), 3);
    EXPECT_EQ(trash()[0].kind(), Kind::list);
    EXPECT_EQ(trash().mid(1), (QList<DeletedEntry>{future, kept}));

    // The drop is part of the deletion's undo entry.
    store().undo();
    EXPECT_EQ(trash(), (QList<DeletedEntry>{future, kept, dropped}));
}

TEST_F(TrashTest, ZeroNegativeAndHugeRetention)
{
    const DeletedEntry justNow = ideaEntry(home(), makeItem(QStringLiteral("now")), now);
    const DeletedEntry second = ideaEntry(home(), makeItem(QStringLiteral("1 s")), now - 1);
    const DeletedEntry ancient = ideaEntry(home(), makeItem(QStringLiteral("ancient")), now - 1000 * 365 * day);
    const DeletedEntry future = ideaEntry(home(), makeItem(QStringLiteral("future")), now + 0.5 * day);

    // Zero days does not empty the trash at once: an entry from this very instant has age 0 and
    // stays, while one that is a second old goes.
    defaults->set(QStringLiteral("keepDeletedDays"), 0);
    seed({justNow, second, future});
    store().purgeExpired();
    EXPECT_EQ(trash(), (QList<DeletedEntry>{justNow, future}));

    // A negative count of days keeps the default 30 days instead of emptying the trash.
    const DeletedEntry month = ideaEntry(home(), makeItem(QStringLiteral("31 days")), now - 31 * day);
    defaults->set(QStringLiteral("keepDeletedDays"), -1);
    // The entry of 31 days is the proof that a limit still applies: with the default of 30 days it
    // goes and the three younger ones stay.
    seed({justNow, second, future, month});
    store().purgeExpired();
    EXPECT_EQ(trash(), (QList<DeletedEntry>{justNow, second, future}));

    defaults->set(QStringLiteral("keepDeletedDays"), qint64(1000000000000000000));
    seed({justNow, ancient});
    // With nothing expired the purge must not save, so the revision stays the same.
    const auto before = revision();
    store().purgeExpired();
    EXPECT_EQ(trash(), (QList<DeletedEntry>{justNow, ancient}));
    EXPECT_EQ(revision(), before);
}

TEST_F(TrashTest, PurgeKeepsTheHistory)
{
    // One day over the default of 30, so the purge has something to remove.
    seed({ideaEntry(home(), makeItem(QStringLiteral("old")), now - 31 * day)});
    makeHistory();
    const auto notice = store().notice();

    // Unlike deletePermanently(), a purge saves its change without touching undo, redo or the
    // notice.
    store().purgeExpired();

    EXPECT_TRUE(trash().isEmpty());
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Rename List"));
    EXPECT_EQ(store().redoLabel(), QStringLiteral("Rename List"));
    EXPECT_EQ(store().notice(), notice);
}

TEST_F(TrashTest, StartUpDropsExpiredEntriesAndOtherwiseSavesNothing)
{
    // Exactly 30 days old, the last moment at which the default limit still keeps it.
    const DeletedEntry fresh = ideaEntry(home(), makeItem(QStringLiteral("fresh")), now - 30 * day);
    const DeletedEntry stale = ideaEntry(home(), makeItem(QStringLiteral("stale")), now - 30 * day - 1);
    seed({fresh});
    auto before = revision();
    // Opening again purges on its own, but with nothing expired it leaves the revision alone.
    open();
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(trash(), QList<DeletedEntry>{fresh});

    seed({fresh, stale});
    before = revision();
    open();
    EXPECT_NE(revision(), before);
    EXPECT_EQ(trash(), QList<DeletedEntry>{fresh});
    EXPECT_EQ(fileLibrary().trash, QList<DeletedEntry>{fresh});

    // The day changes later: what has expired since goes at the next purge.
    now += 1;
    store().purgeExpired();
    EXPECT_TRUE(trash().isEmpty());
}

TEST_F(TrashTest, InsertionDropsExpiredEntriesAndGoesFirst)
{
    defaults->set(QStringLiteral("keepDeletedDays"), QStringLiteral("1"));
    const DeletedEntry kept = ideaEntry(home(), makeItem(QStringLiteral("kept")), now - day);
    const DeletedEntry stale = ideaEntry(home(), makeItem(QStringLiteral("stale")), now - day - 1);
    const DeletedEntry added = ideaEntry(home(), makeItem(QStringLiteral("added")), now);
    Store::Library l = store().committed();
    l.trash = {kept, stale};
    // Works on the library passed in and commits nothing. With a limit of one day, the entry that
    // is a day and a second old goes, and the new one stands in front of the one kept.
    Access::insertTrash(store(), l, added);
    EXPECT_EQ(l.trash, (QList<DeletedEntry>{added, kept}));
}

TEST_F(TrashTest, UndoingDeleteProjectBringsItBackAndEmptiesItsEntry)
{
    const Project work = store().committed().projects[1];
    store().deleteProject(work.id);
    ASSERT_EQ(trash().size(), 1);
    EXPECT_EQ(trash()[0].kind(), Kind::project);
    EXPECT_EQ(trash()[0].title(), QStringLiteral("Work"));
    // The entry remembers the project's former place, which restoring from the trash uses.
    EXPECT_EQ(trash()[0].index, 1);

    // Undo needs no restore step: it puts the project back in its place and takes the entry out of
    // the trash, so the project does not exist twice.
    store().undo();
    ASSERT_EQ(store().committed().projects.size(), 2);
    EXPECT_EQ(store().committed().projects[1].id, work.id);
    EXPECT_TRUE(trash().isEmpty());
}

} // namespace
