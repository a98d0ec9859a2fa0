/*
 * Drives the store's list operations (add, rename, note, deadline, delete, move) against one known
 * library and checks what each leaves behind. A test calls the store, then reads the committed
 * library back, and often also the undo stack, the notice, the revision or the library on file. An
 * unchanged revision means that nothing was saved, so it separates a call that was ignored from
 * one that saved the same content again. The shared clock `now` is moved forward by hand before a
 * call, which lets a test tell a fresh stamp from an older one.
 */
#include "store_fixture.h"

#include "uuid.h"

#include <functional>

namespace {

using Access = StoreTestAccess;

// One project "Home" with lists A, B, C, D.
class ListsTest : public StoreTest {
protected:
    // The store is opened first because the library is committed through it. This direct commit
    // records no undo entry, so each test starts with an empty history.
    void SetUp() override
    {
        // The task in each list keeps the list from counting as blank, so deleting one of them
        // leaves a trash entry.
        Project home = makeProject(QStringLiteral("Home"));
        for (const char *title : {"A", "B", "C", "D"})
            home.lists.append(makeList(QString::fromLatin1(title), {makeItem(QStringLiteral("task"))}));
        Store::Library library;
        library.projects = {home, makeProject(QStringLiteral("Work"), {makeList(QStringLiteral("W"))})};
        open();
        ASSERT_TRUE(Access::commit(store(), library));
    }

    // Refers into the committed library, which a store call may replace. Call it again after a
    // change, or copy the value, instead of holding on to the reference.
    const Project &home() { return store().committed().projects[0]; }
    const TodoList &list(qsizetype i) { return home().lists[i]; }
    QUuid listID(qsizetype i) { return list(i).id; }
    QStringList titles()
    {
        QStringList result;
        for (const TodoList &l : home().lists)
            result.append(l.title);
        return result;
    }
    qsizetype entries() { return Access::undoStack(store()).size(); }
    // The undo stack must not be empty here, since last() on an empty QList is invalid. An empty
    // result means that the newest entry has no key for later text edits to merge under.
    std::optional<QString> newestKey() { return Access::undoStack(store()).last().key; }
    std::optional<Store::Revision> revision() { return Access::revision(store()); }
};

// The title keeps its outer spaces, unlike a project name, which addProject trims.
TEST_F(ListsTest, AddListGoesFirstStampedAndRecorded)
{
    // Moves the clock past the time of the setup, so the stamps below can only come from this
    // call.
    now += 100;
    const QUuid id = store().addList(home().id, QStringLiteral("  New "));

    ASSERT_EQ(home().lists.size(), 5);
    const TodoList &added = list(0);
    EXPECT_EQ(added.id, id);
    EXPECT_EQ(added.title, QStringLiteral("  New "));
    EXPECT_EQ(added.createdAt, now);
    EXPECT_EQ(added.lastWorkedAt, now);
    EXPECT_EQ(home().lastWorkedAt, now);
    EXPECT_TRUE(added.items.isEmpty());
    // The three are optionals, so this checks that none is set, not that their contents are empty.
    EXPECT_FALSE(added.note || added.background || added.deadline);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("New List"));
    EXPECT_EQ(fileLibrary().projects[0].lists[0].id, id);
}

// The caller gets a non-null id even though no list was made, so a returned id does not prove that
// the list exists.
TEST_F(ListsTest, AddListToUnknownProjectReturnsAnIdAndSavesNothing)
{
    const auto before = revision();
    const QUuid id = store().addList(QUuid::createUuid(), QStringLiteral("Lost"));
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(home().lists.size(), 4);
    EXPECT_FALSE(store().undoLabel());
}

TEST_F(ListsTest, UnknownListChangesNothingAndKeepsTheNotice)
{
    // Something to undo and a notice showing: an unknown id must touch neither.
    store().deleteList(listID(3));
    ASSERT_EQ(store().notice()->text, QStringLiteral("List deleted"));
    const auto notice = store().notice();
    // Taken after the deletion, whose own save must not count as a change.
    const auto before = revision();
    const QUuid unknown = QUuid::createUuid();

    store().renameList(unknown, QStringLiteral("X"));
    store().setNote(unknown, QStringLiteral("X"));
    store().setDeadline(unknown, 1000.0);
    store().deleteList(unknown);
    // The offsets and the destination would fit a project with four lists, so the unknown project
    // id is the only reason for the call to do nothing.
    store().moveLists(unknown, {0}, 2);

    EXPECT_EQ(revision(), before);
    EXPECT_EQ(store().notice(), notice);
    // The one entry is the deletion of D made at the start.
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Delete List"));
}

TEST_F(ListsTest, RenamesMergeAndRenamingBackRemovesTheEntry)
{
    const QUuid id = listID(1);
    // Puts an unrelated entry under the renames, to show that they neither merge into it nor take
    // it along when their own entry goes.
    store().setDeadline(id, 5000.0);
    store().renameList(id, QStringLiteral("B1"));
    store().renameList(id, QStringLiteral("B12"));

    // One entry for the deadline and one for both renames, because the second rename has the same
    // key as the first.
    ASSERT_EQ(entries(), 2);
    // Refers into the undo stack. The rename back to "B" below removes this entry, so nothing may
    // read it after that.
    const Store::Change &merged = Access::undoStack(store()).last();
    EXPECT_EQ(merged.label, QStringLiteral("Rename List"));
    EXPECT_EQ(merged.key, QStringLiteral("title:") + uuid::text(id));
    // "title:" is six characters long, so mid(6) leaves the id: upper case and without braces.
    EXPECT_EQ(merged.key->mid(6), id.toString(QUuid::WithoutBraces).toUpper());
    // The merged entry keeps the state before the first rename and takes the state after the last
    // one, so a single undo goes from "B12" straight to "B".
    EXPECT_EQ(merged.before.projects[0].lists[1].title, QStringLiteral("B"));
    EXPECT_EQ(merged.after.projects[0].lists[1].title, QStringLiteral("B12"));

    // Now the entry would lead from "B" to "B", so it is dropped and the deadline change is the
    // newest again.
    store().renameList(id, QStringLiteral("B"));
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Change Deadline"));
    store().undo();
    EXPECT_FALSE(list(1).deadline);
    EXPECT_EQ(list(1).title, QStringLiteral("B"));
}

TEST_F(ListsTest, RenameToAnEquivalentTitleRecordsNothing)
{
    const QUuid id = listID(0);
    store().renameList(id, QStringLiteral("Caf\u00e9"));
    // Closes the running text edit by clearing the key of its entry. Otherwise the next rename
    // could merge into that entry, and the count would stay at 1 even if the title had been
    // replaced.
    store().finishTextEdit();
    const auto before = revision();

    // An "e" followed by a combining acute accent is canonically equivalent to the single
    // character stored above. The stored spelling therefore stays and nothing is saved.
    store().renameList(id, QStringLiteral("Cafe\u0301"));
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(list(0).title, QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(entries(), 1);
    EXPECT_FALSE(newestKey());
}

// An absent note and an empty one are different states. Going from one to the other makes an entry
// without a key, while changes to the text of an existing note merge under the "note:" key.
TEST_F(ListsTest, NoteAddedOrRemovedMakesItsOwnEntry)
{
    const QUuid id = listID(0);
    store().setNote(id, QString());
    ASSERT_TRUE(list(0).note);
    EXPECT_TRUE(list(0).note->isEmpty());
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Edit Note"));
    EXPECT_FALSE(newestKey());

    store().setNote(id, QStringLiteral("m"));
    store().setNote(id, QStringLiteral("milk"));
    // Adding the empty note is the first entry; "m" and "milk" share the second.
    EXPECT_EQ(entries(), 2);
    EXPECT_EQ(newestKey(), QStringLiteral("note:") + uuid::text(id));

    store().setNote(id, QStringLiteral("milk"));
    EXPECT_EQ(entries(), 2);

    store().setNote(id, std::nullopt);
    EXPECT_FALSE(list(0).note);
    EXPECT_EQ(entries(), 3);
    EXPECT_FALSE(newestKey());

    store().setNote(id, std::nullopt);
    EXPECT_EQ(entries(), 3);

    // Takes back only the removal. The next undo takes back "m" and "milk" together and arrives at
    // the empty note, not at an absent one.
    store().undo();
    EXPECT_EQ(list(0).note, QStringLiteral("milk"));
    store().undo();
    EXPECT_EQ(list(0).note, QString());
}

TEST_F(ListsTest, DeadlineSetAgainRecordsNothingAndRemovalRecords)
{
    const QUuid id = listID(2);
    store().setDeadline(id, 720000000.0);
    EXPECT_EQ(list(2).deadline, 720000000.0);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Change Deadline"));

    const auto before = revision();
    store().setDeadline(id, 720000000.0);
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(entries(), 1);

    store().setDeadline(id, std::nullopt);
    EXPECT_FALSE(list(2).deadline);
    EXPECT_EQ(entries(), 2);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Change Deadline"));
}

TEST_F(ListsTest, EditsStampTheListAndItsProject)
{
    struct Case {
        const char *name;
        std::function<void(const QUuid &)> edit;
    };
    const QList<Case> cases = {
        {"rename", [this](const QUuid &id) { store().renameList(id, QStringLiteral("renamed")); }},
        {"note", [this](const QUuid &id) { store().setNote(id, QStringLiteral("n")); }},
        {"deadline", [this](const QUuid &id) { store().setDeadline(id, 720000000.0); }},
    };
    // Each edit goes to a list of its own: rename to A, note to B, deadline to C. D stays
    // untouched and must stay without a stamp.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A new time for each case, so the project's stamp from the case before cannot satisfy the
        // check.
        now += 10;
        cases[i].edit(listID(i));
        EXPECT_EQ(list(i).lastWorkedAt, now);
        EXPECT_EQ(home().lastWorkedAt, now);
        EXPECT_FALSE(list(3).lastWorkedAt);
        EXPECT_FALSE(store().committed().projects[1].lastWorkedAt);
    }

    // A deletion marks the project that lost the list, and none of the lists left.
    now += 10;
    store().deleteList(listID(3));
    EXPECT_EQ(home().lastWorkedAt, now);
    // The edits stamped A, B and C 10, 20 and 30 after the start and the deletion comes at 40, so
    // a list stamped by the deletion would show up here.
    for (const TodoList &l : home().lists)
        EXPECT_NE(l.lastWorkedAt, now);
}

TEST_F(ListsTest, DeleteListGoesToTheFrontOfTheTrash)
{
    Store::Library library = store().committed();
    // An entry already in the trash shows that the new one goes in front of it and leaves it as it
    // was.
    DeletedEntry older;
    older.id = QUuid::createUuid();
    older.deletedAt = now - 10;
    older.projectID = library.projects[0].id;
    older.projectName = QStringLiteral("Home");
    older.task = makeItem(QStringLiteral("old"));
    library.trash = {older};
    // Refers into the local copy of the library, so the note and the deadline take effect with the
    // commit below.
    TodoList &c = library.projects[0].lists[2];
    c.note = QStringLiteral("n");
    c.deadline = 710000000.0;
    ASSERT_TRUE(Access::commit(store(), library));

    // A copy, because after the deletion index 2 holds D.
    const TodoList deleted = list(2);
    now += 50;
    store().deleteList(deleted.id);

    EXPECT_EQ(titles(), (QStringList{"A", "B", "D"}));
    ASSERT_EQ(store().committed().trash.size(), 2);
    const DeletedEntry &entry = store().committed().trash[0];
    EXPECT_FALSE(entry.id.isNull());
    EXPECT_NE(entry.id, older.id);
    EXPECT_EQ(entry.deletedAt, now);
    EXPECT_EQ(entry.projectID, home().id);
    EXPECT_EQ(entry.projectName, QStringLiteral("Home"));
    EXPECT_EQ(entry.listID, deleted.id);
    EXPECT_EQ(entry.listName, QStringLiteral("C"));
    // The position the list had among A, B, C and D before it was taken out.
    EXPECT_EQ(entry.index, 2);
    EXPECT_EQ(entry.list, deleted);
    EXPECT_FALSE(entry.project || entry.task);
    EXPECT_EQ(entry.kind(), DeletedEntry::Kind::list);
    EXPECT_EQ(store().committed().trash[1], older);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Delete List"));
    EXPECT_EQ(store().notice()->text, QStringLiteral("List deleted"));
    EXPECT_EQ(fileLibrary().trash.size(), 2);
}

TEST_F(ListsTest, DeleteListRemovesPlaceholdersPointingIntoItAndUndoBringsThemBack)
{
    // A task moved from A into B left a placeholder in A; D also holds one for B.
    Store::Library library = store().committed();
    // Refers into the local copy; the committed library stays as it is until the commit.
    Project &p = library.projects[0];
    TodoItem task = makeItem(QStringLiteral("moved"));
    TodoItem placeholder = makePlaceholder(QStringLiteral("moved"), p.lists[1].id, task.id, now - 5);
    // A second placeholder for B with an id of its own. It goes to the front of D, so removal is
    // checked at the start of a list as well as in the middle of one.
    TodoItem other = placeholder;
    other.id = QUuid::createUuid();
    TodoItem elsewhere = makeItem(QStringLiteral("to C"));
    // Points to C, which stays, so deleting B must leave this item alone.
    elsewhere.movedTo = p.lists[2].id;
    p.lists[0].items.append(placeholder);
    p.lists[0].items.append(elsewhere);
    p.lists[1].items.append(task);
    p.lists[3].items.prepend(other);
    ASSERT_TRUE(Access::commit(store(), library));
    const Project original = home();

    store().deleteList(listID(1));

    ASSERT_EQ(home().lists.size(), 3);
    EXPECT_EQ(list(0).items.size(), 2);
    EXPECT_EQ(list(0).items[0].text, QStringLiteral("task"));
    EXPECT_EQ(list(0).items[1].id, elsewhere.id);
    // With B gone, index 2 is D. It held a placeholder and its own task, and only the task is
    // left.
    EXPECT_EQ(list(2).items.size(), 1);
    EXPECT_EQ(store().committed().trash[0].list->items.last(), task);

    store().undo();
    // Compares the whole lists, so both placeholders must be back at their old positions.
    EXPECT_EQ(home().lists, original.lists);
    EXPECT_TRUE(store().committed().trash.isEmpty());
}

// A list is blank when it has no title, no items and either no note or an empty one. A single
// space in the title or the note already counts as content, and so does a placeholder.
struct BlankCase {
    const char *name;
    QString title;
    // Serves as a switch: 0 leaves the list empty, any other value gives it the one placeholder.
    qsizetype items;
    std::optional<QString> note;
    bool blank;
};

TEST_F(ListsTest, BlankListIsAnnouncedButLeavesNoTrashEntry)
{
    TodoItem placeholder = makeItem(QStringLiteral("p"));
    placeholder.movedTo = QUuid::createUuid();
    const QList<BlankCase> cases = {
        {"nothing", QString(), 0, std::nullopt, true},
        {"empty note", QString(), 0, QString(), true},
        {"note", QString(), 0, QStringLiteral(" "), false},
        {"title", QStringLiteral(" "), 0, std::nullopt, false},
        {"placeholder", QString(), 1, std::nullopt, false},
    };
    for (const BlankCase &c : cases) {
        SCOPED_TRACE(c.name);
        Store::Library library = store().committed();
        // Empties the trash left by the case before, so the count at the end is 0 or 1 for this
        // case alone.
        library.trash.clear();
        TodoList l = makeList(c.title);
        l.note = c.note;
        if (c.items)
            l.items = {placeholder};
        library.projects[1].lists.append(l);
        ASSERT_TRUE(Access::commit(store(), library));

        store().deleteList(l.id);

        // The list must be gone in both kinds of case; only the trash entry depends on whether it
        // was blank.
        EXPECT_FALSE(Access::locateList(store(), l.id));
        EXPECT_EQ(store().undoLabel(), QStringLiteral("Delete List"));
        EXPECT_EQ(store().notice()->text, QStringLiteral("List deleted"));
        EXPECT_EQ(store().committed().trash.size(), c.blank ? 0 : 1);
    }
}

TEST_F(ListsTest, FailedDeleteShowsNoNotice)
{
    const QUuid id = listID(0);
    {
        // The deletion cannot be saved while this object holds the lock. The inner block releases
        // it before the checks.
        HeldLock lock(folder());
        store().deleteList(id);
    }
    EXPECT_TRUE(Access::locateList(store(), id));
    EXPECT_FALSE(store().notice());
    EXPECT_FALSE(store().undoLabel());
    // The failure reaches the user as an error message, while the notice and the history stay
    // empty.
    EXPECT_TRUE(store().errorMessage());
}

TEST_F(ListsTest, DeleteAtTheHistoryBoundStillAnnounces)
{
    const Store::Change filler{QStringLiteral("Edit Task"), std::nullopt, {}, {}, false};
    // Fills the history to its bound of 100. The deletion then pushes out the oldest entry and the
    // count stays at 100, so the notice cannot depend on the stack having grown.
    Access::undoStack(store()) = QList<Store::Change>(100, filler);

    store().deleteList(listID(0));

    EXPECT_EQ(entries(), 100);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Delete List"));
    ASSERT_TRUE(store().notice());
    EXPECT_EQ(store().notice()->text, QStringLiteral("List deleted"));
}

// The destination counts positions before the block is taken out, so 4 means the end of four
// lists. The offsets are a set without an order of its own, so the moved lists keep their order
// among themselves.
struct MoveCase {
    QSet<qsizetype> offsets;
    qsizetype destination;
    QStringList order;
};

TEST_F(ListsTest, MoveListsReordersAsOneBlock)
{
    // For {0, 2} to 2, A and C are taken out and put back together before the old position 2. B
    // stood before it and D after it, which gives B, A, C, D.
    const QList<MoveCase> cases = {
        {{0}, 3, {"B", "C", "A", "D"}},
        {{1, 3}, 0, {"B", "D", "A", "C"}},
        {{0}, 4, {"B", "C", "D", "A"}},
        {{3}, 0, {"D", "A", "B", "C"}},
        {{0, 2}, 2, {"B", "A", "C", "D"}},
        {{1}, 1, {"A", "B", "C", "D"}},
        // Moves that do not fit leave the order.
        {{}, 0, {"A", "B", "C", "D"}},
        {{4}, 0, {"A", "B", "C", "D"}},
        {{0}, 5, {"A", "B", "C", "D"}},
        {{0}, -1, {"A", "B", "C", "D"}},
        {{-1}, 0, {"A", "B", "C", "D"}},
    };
    const Store::Library start = store().committed();
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.order.join(QString()).toStdString() + " to " + std::to_string(c.destination));
        // Goes back to A, B, C, D, so the cases do not build on each other.
        ASSERT_TRUE(Access::commit(store(), start));
        now += 10;
        store().moveLists(home().id, c.offsets, c.destination);
        EXPECT_EQ(titles(), c.order);
        // A new order is not work on the project or its lists, so the stamps stay as they were
        // although the clock has moved.
        EXPECT_EQ(home().lastWorkedAt, start.projects[0].lastWorkedAt);
        for (const TodoList &l : home().lists)
            EXPECT_FALSE(l.lastWorkedAt);
    }
}

TEST_F(ListsTest, MoveThatDoesNotFitStillSavesAndEmptiesRedo)
{
    // A rename that is undone leaves something to redo, and the notice below gives the move
    // something to clear.
    store().renameList(listID(0), QStringLiteral("A1"));
    store().undo();
    ASSERT_EQ(store().redoLabel(), QStringLiteral("Rename List"));
    Access::announce(store(), QStringLiteral("List deleted"));
    const auto before = revision();

    // Offset 7 is outside the four lists, so the order stays. Unlike a call with an unknown
    // project id, it still goes through a save: the revision changes, and the redo entry and the
    // notice are dropped, but no undo entry appears because the content is the same.
    store().moveLists(home().id, {7}, 0);

    EXPECT_NE(revision(), before);
    EXPECT_FALSE(store().redoLabel());
    EXPECT_FALSE(store().undoLabel());
    EXPECT_FALSE(store().notice());

    store().moveLists(home().id, {0}, 2);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Reorder Lists"));
    EXPECT_FALSE(home().lastWorkedAt);
    store().undo();
    EXPECT_EQ(titles(), (QStringList{"A", "B", "C", "D"}));
}

} // namespace
