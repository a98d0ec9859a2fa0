/*
 * Exercises the store's operations on tasks and ideas: adding, completing, rejecting, editing,
 * moving and deleting, with the labels, notices and trash entries that result. The recurring
 * subject is the placeholder: a task moved from one list to another leaves an item with its own id
 * in the old slot, whose linkedItemID names the task and whose movedTo names the list that now
 * holds it. Later moves, edits and deletions must keep these links in step. Calls that find
 * nothing to do are judged by an unchanged revision. The last two tests work on a Project alone,
 * without a store.
 */
#include "store_fixture.h"

#include "uuid.h"

#include <QSet>

namespace {

using Access = StoreTestAccess;

// "Home" with lists A (tasks "one", "two"), B, C and the idea "idea"; "Work" with list W ("work").
class ItemsTest : public StoreTest {
protected:
    // Committing directly records no history entry, so entries() starts at zero in each test.
    void SetUp() override
    {
        Project home = makeProject(QStringLiteral("Home"),
                                   {makeList(QStringLiteral("A"), {makeItem(QStringLiteral("one")), makeItem(QStringLiteral("two"))}),
                                    makeList(QStringLiteral("B")), makeList(QStringLiteral("C"))});
        home.ideas = {makeItem(QStringLiteral("idea"))};
        Store::Library library;
        library.projects = {home, makeProject(QStringLiteral("Work"), {makeList(QStringLiteral("W"), {makeItem(QStringLiteral("work"))})})};
        open();
        ASSERT_TRUE(Access::commit(store(), library));
    }

    // These accessors return references into the committed library, so tests fetch them again
    // after an operation instead of holding on to an old one.
    const Project &home() { return store().committed().projects[0]; }
    const Project &work() { return store().committed().projects[1]; }
    const TodoList &list(qsizetype i) { return home().lists[i]; }
    QUuid listID(qsizetype i) { return list(i).id; }
    QUuid taskOne() { return list(0).items[0].id; }
    QUuid ideaID() { return home().ideas[0].id; }
    qsizetype entries() { return Access::undoStack(store()).size(); }
    // Even an apply that changes nothing yields a new revision, so equal revisions before and
    // after a call show that it did not save at all.
    std::optional<Store::Revision> revision() { return Access::revision(store()); }

    // Index of the list that holds the task itself (not a placeholder), or -1.
    qsizetype holder(const QUuid &taskID)
    {
        // Only Home's lists are searched, so a task that became an idea also gives -1.
        for (qsizetype l = 0; l < home().lists.size(); ++l) {
            for (const TodoItem &item : list(l).items) {
                if (item.id == taskID && !item.movedTo)
                    return l;
            }
        }
        return -1;
    }

    // The placeholders of a task per list index.
    QList<std::pair<qsizetype, TodoItem>> placeholders(const QUuid &taskID)
    {
        // Results come in list order, not in the order of the moves, and hold copies that later
        // operations leave unchanged.
        QList<std::pair<qsizetype, TodoItem>> result;
        for (qsizetype l = 0; l < home().lists.size(); ++l) {
            for (const TodoItem &item : list(l).items) {
                if (item.linkedItemID == taskID)
                    result.append({l, item});
            }
        }
        return result;
    }

    // Every placeholder points at the task's list, none lies in it, at most one per list, ids unique.
    void expectLinksSound(const QUuid &taskID)
    {
        const qsizetype at = holder(taskID);
        // A fatal assertion leaves only this helper, not the calling test. It stops here because
        // listID(-1) below would index out of range.
        ASSERT_GE(at, 0);
        QSet<qsizetype> seen;
        for (const auto &[l, item] : placeholders(taskID)) {
            EXPECT_NE(l, at) << "placeholder in the task's own list";
            EXPECT_EQ(item.movedTo, listID(at));
            EXPECT_NE(item.id, taskID);
            EXPECT_FALSE(seen.contains(l)) << "two placeholders in one list";
            seen.insert(l);
        }
        // The set collapses repeated ids while the counter does not: five items with one shared id
        // give four against five.
        QSet<QUuid> ids;
        qsizetype count = 0;
        for (const TodoList &l : home().lists) {
            for (const TodoItem &item : l.items) {
                ids.insert(item.id);
                ++count;
            }
        }
        EXPECT_EQ(ids.size(), count) << "an item id occurs twice";
    }
};

TEST_F(ItemsTest, AddItemAndIdeaAppendOpenRecords)
{
    // The returned id is the only handle the caller gets, so it must match the stored item. Adding
    // a task stamps both its list and the project.
    const QUuid task = store().addItem(listID(0), QStringLiteral(" raw "));
    ASSERT_EQ(list(0).items.size(), 3);
    const TodoItem &added = list(0).items.last();
    EXPECT_EQ(added.id, task);
    EXPECT_EQ(added.text, QStringLiteral(" raw ")); // stored as given
    EXPECT_TRUE(isOpen(added));
    EXPECT_FALSE(added.completedAt || added.closedAt || added.linkedItemID);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Add Task"));
    EXPECT_EQ(home().lastWorkedAt, now);
    EXPECT_EQ(list(0).lastWorkedAt, now);

    const QUuid idea = store().addIdea(home().id, QString());
    ASSERT_EQ(home().ideas.size(), 2);
    EXPECT_EQ(home().ideas.last().id, idea);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Add Idea"));
    EXPECT_EQ(fileLibrary().projects[0].ideas.last().id, idea);
}

TEST_F(ItemsTest, AddToUnknownPlacesReturnsFreshIdsAndSavesNothing)
{
    // The ids that come back are not null even though nothing was added, so a caller cannot tell
    // success from the return value. Only the revision and the history show it.
    const auto before = revision();
    const QUuid task = store().addItem(QUuid::createUuid(), QStringLiteral("x"));
    const QUuid idea = store().addIdea(listID(0), QStringLiteral("x")); // a list id names no project
    EXPECT_FALSE(task.isNull());
    EXPECT_FALSE(idea.isNull());
    EXPECT_NE(task, idea);
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(entries(), 0);
}

TEST_F(ItemsTest, CompleteRejectAndRestoreFollowTheStates)
{
    const QUuid id = taskOne();
    // Reads the task afresh on each call and returns a copy, so every check sees the state after
    // the latest toggle.
    auto item = [this] { return list(0).items[0]; };

    store().toggleItem(id);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Complete"));
    EXPECT_TRUE(item().isDone);
    EXPECT_EQ(item().completedAt, now);
    EXPECT_EQ(home().doneCount(), 1);

    // Moving the time on tells the new closedAt apart from the earlier completedAt.
    now += 10;
    store().toggleRejected(id); // rejecting a done task clears its completion
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Reject or Restore"));
    EXPECT_TRUE(item().isRejected);
    EXPECT_FALSE(item().isDone || item().completedAt);
    EXPECT_EQ(item().closedAt, now);

    now += 10;
    store().toggleItem(id); // completing a rejected task makes it done, not rejected
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Complete"));
    EXPECT_TRUE(item().isDone);
    EXPECT_FALSE(item().isRejected || item().closedAt);
    EXPECT_EQ(item().completedAt, now);

    // The second toggle of a done task reopens it and clears the time, so no stale completion date
    // stays behind.
    store().toggleItem(id);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Reopen"));
    EXPECT_TRUE(isOpen(item()));
    EXPECT_FALSE(item().completedAt);

    store().toggleRejected(id);
    store().toggleRejected(id); // restoring leaves it open, never done
    EXPECT_TRUE(isOpen(item()));
    EXPECT_FALSE(item().closedAt);

    store().toggleItem(ideaID()); // ideas complete too
    EXPECT_TRUE(home().ideas[0].isDone);
    // Six toggles of the task and one of the idea give seven entries. Toggles do not merge, not
    // even the pair of rejections that ends where it began.
    EXPECT_EQ(entries(), 7);
}

// A moved-to mark on an idea (a hand-edited file) does not make it a placeholder.
TEST_F(ItemsTest, IdeasCompleteAndRejectWhateverTheirLinks)
{
    // The mark is written by a direct commit. On a task in a list it would block both toggles; on
    // an idea it must have no effect.
    Store::Library library = store().committed();
    library.projects[0].ideas[0].movedTo = listID(1);
    ASSERT_TRUE(Access::commit(store(), library));

    store().toggleItem(ideaID());
    EXPECT_TRUE(home().ideas[0].isDone);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Complete"));
    store().toggleRejected(ideaID());
    EXPECT_TRUE(home().ideas[0].isRejected);
    EXPECT_EQ(entries(), 2);
}

TEST_F(ItemsTest, TextEditsMergeFollowPlaceholdersAndIgnoreEqualText)
{
    const QUuid id = taskOne();
    store().move(id, listID(1));
    store().move(id, listID(2)); // placeholders in A and B
    // The two moves have already recorded entries, so the edits are counted from here.
    const qsizetype before = entries();

    store().updateItem(id, QStringLiteral("c"));
    store().updateItem(id, QStringLiteral("ca"));
    store().updateItem(id, QStringLiteral("caf\u00e9"));
    // The three edits share a key made from the task's id and merge into one entry, while each
    // text also reaches the placeholders in A and B.
    EXPECT_EQ(entries(), before + 1);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Edit Task"));
    EXPECT_EQ(Access::undoStack(store()).last().key, QStringLiteral("text:") + uuid::text(id));
    for (const auto &[l, placeholder] : placeholders(id))
        EXPECT_EQ(placeholder.text, QStringLiteral("caf\u00e9")) << "list " << l;

    // A canonically equivalent text is the same text: nothing is saved.
    const auto saved = revision();
    // Ending the run first matters: otherwise a wrongly recorded edit would merge into the last
    // entry, and the entry count would not reveal it.
    store().finishTextEdit();
    // This text spells the last letter as a plain e plus a combining accent, while the stored one
    // uses a single character. They differ in code units but are canonically equivalent.
    store().updateItem(id, QStringLiteral("cafe\u0301"));
    EXPECT_EQ(revision(), saved);
    EXPECT_EQ(entries(), before + 1);

    // A placeholder's own text cannot be edited.
    store().updateItem(placeholders(id)[0].second.id, QStringLiteral("other"));
    EXPECT_EQ(revision(), saved);

    store().updateItem(ideaID(), QStringLiteral("new idea"));
    EXPECT_EQ(home().ideas[0].text, QStringLiteral("new idea"));
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Edit Idea"));
    EXPECT_EQ(Access::undoStack(store()).last().key, QStringLiteral("text:") + uuid::text(ideaID()));

    // The first undo takes back the idea's text, the second the whole merged run, so the task and
    // both its placeholders return to "one" together.
    store().undo();
    store().undo();
    EXPECT_EQ(list(2).items.last().text, QStringLiteral("one"));
    for (const auto &[l, placeholder] : placeholders(id))
        EXPECT_EQ(placeholder.text, QStringLiteral("one")) << "list " << l;
}

TEST_F(ItemsTest, MoveLeavesAPlaceholderAndArrivesOpen)
{
    const QUuid id = taskOne();
    store().toggleItem(id);
    // The move happens later than the completion, so closedAt on the placeholder proves to be the
    // time of the move, not a copy of completedAt.
    now += 60;
    store().move(id, listID(1));

    EXPECT_EQ(store().undoLabel(), QStringLiteral("Move Task"));
    // The count in A stays at two because the placeholder takes the task's slot instead of being
    // appended.
    ASSERT_EQ(list(0).items.size(), 2);
    const TodoItem &placeholder = list(0).items[0]; // the task's old slot
    EXPECT_NE(placeholder.id, id);
    EXPECT_EQ(placeholder.text, QStringLiteral("one"));
    EXPECT_EQ(placeholder.movedTo, listID(1));
    EXPECT_EQ(placeholder.linkedItemID, id);
    EXPECT_EQ(placeholder.closedAt, now);
    EXPECT_FALSE(placeholder.isDone || placeholder.isRejected || placeholder.completedAt);

    ASSERT_EQ(list(1).items.size(), 1);
    EXPECT_EQ(list(1).items[0].id, id);
    // Completion is dropped on arrival: the task was done in A but is open in B, with neither time
    // set.
    EXPECT_TRUE(isOpen(list(1).items[0]));
    EXPECT_FALSE(list(1).items[0].completedAt || list(1).items[0].closedAt);

    // A rejected task arrives open as well.
    store().toggleRejected(id);
    store().move(id, listID(2));
    EXPECT_TRUE(isOpen(list(2).items[0]));
    EXPECT_FALSE(list(2).items[0].closedAt);
}

TEST_F(ItemsTest, MoveChainKeepsOnePlaceholderPerListPointingAtTheTask)
{
    const QUuid id = taskOne();
    store().move(id, listID(1));
    const QUuid firstPlaceholder = list(0).items[0].id;
    store().move(id, listID(2));
    expectLinksSound(id);
    auto chain = placeholders(id);
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain[0].first, 0);
    EXPECT_EQ(chain[1].first, 1);
    // The first move pointed A's placeholder at B. The second must redirect it to C, so both links
    // name the list where the task lies and not the next stop on its way.
    EXPECT_EQ(chain[0].second.movedTo, listID(2));
    EXPECT_EQ(chain[1].second.movedTo, listID(2));
    EXPECT_NE(chain[1].second.id, firstPlaceholder); // fresh id for each placeholder

    store().move(id, listID(0)); // back home: A's placeholder goes, B's and C's point at A
    expectLinksSound(id);
    chain = placeholders(id);
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain[0].first, 1);
    EXPECT_EQ(chain[1].first, 2);
    EXPECT_EQ(chain[0].second.movedTo, listID(0));
    EXPECT_EQ(chain[1].second.movedTo, listID(0));
    // The task does not take back its old first slot; it is appended, so A now reads "two", "one".
    EXPECT_EQ(list(0).items.last().id, id);
    // Both tasks are open and the placeholders in B and C do not count, which leaves two.
    EXPECT_EQ(home().remainingCount(), 2);

    // One undo reverts everything the last move did: the task is in C again, A has its placeholder
    // back, and the links point at C.
    store().undo();
    expectLinksSound(id);
    EXPECT_EQ(holder(id), 2);
    EXPECT_EQ(placeholders(id).size(), 2);
}

TEST_F(ItemsTest, MovesThatFindNothingToDoSaveNothing)
{
    const QUuid id = taskOne();
    store().move(id, listID(1));
    const QUuid placeholder = list(0).items[0].id;
    // The baseline is taken after the move that creates the placeholder. One comparison at the end
    // then covers every call below, since a single save would change the revision.
    const auto before = revision();
    const qsizetype count = entries();

    store().move(id, listID(1));                  // onto its own list
    store().move(placeholder, listID(2));          // placeholders never move
    store().moveToIdeas(placeholder);
    store().move(id, work().lists[0].id);          // another project
    store().move(work().lists[0].items[0].id, listID(0));
    store().move(ideaID(), work().lists[0].id);    // an idea into another project's list
    store().moveToIdeas(ideaID());                 // already an idea
    store().move(QUuid::createUuid(), listID(0));
    store().move(id, QUuid::createUuid());         // unknown list
    store().toggleItem(placeholder);
    store().toggleRejected(placeholder);
    store().toggleItem(QUuid::createUuid());

    EXPECT_EQ(revision(), before);
    EXPECT_EQ(entries(), count);
}

TEST_F(ItemsTest, MovingBetweenListAndIdeasKeepsIdAndText)
{
    const QUuid id = taskOne();
    store().move(id, listID(1));
    store().move(id, listID(2));
    store().toggleItem(id);

    // Placeholders may only point at a list, so both go when the task becomes an idea. The done
    // state is cleared as in a move between lists.
    store().moveToIdeas(id);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Move to Ideas"));
    EXPECT_TRUE(placeholders(id).isEmpty());
    EXPECT_EQ(holder(id), -1);
    ASSERT_EQ(home().ideas.size(), 2);
    EXPECT_EQ(home().ideas.last().id, id);
    EXPECT_EQ(home().ideas.last().text, QStringLiteral("one"));
    EXPECT_TRUE(isOpen(home().ideas.last()));
    EXPECT_FALSE(home().ideas.last().completedAt);

    // The task was appended to the ideas, so the first one is still the original "idea".
    const QUuid idea = ideaID();
    store().toggleItem(idea);
    store().move(idea, listID(1));
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Move Task"));
    // Moving an idea to a list leaves no placeholder among the ideas; the entry is simply gone
    // from there.
    ASSERT_EQ(home().ideas.size(), 1);
    const TodoItem &task = list(1).items.last();
    EXPECT_EQ(task.id, idea);
    EXPECT_EQ(task.text, QStringLiteral("idea"));
    EXPECT_TRUE(isOpen(task));
    EXPECT_FALSE(task.completedAt);
}

TEST_F(ItemsTest, DeletingAPlaceholderRemovesTheLinkQuietly)
{
    const QUuid id = taskOne();
    store().move(id, listID(1));
    const QUuid placeholder = list(0).items[0].id;

    // The task itself lives on in B, so nothing is lost: only the link goes, without a notice or a
    // trash entry.
    store().deleteItem(placeholder);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Remove Link"));
    EXPECT_FALSE(store().notice());
    EXPECT_TRUE(store().committed().trash.isEmpty());
    EXPECT_TRUE(placeholders(id).isEmpty());
    EXPECT_EQ(holder(id), 1);
}

TEST_F(ItemsTest, DeletingATaskTrashesItAndItsPlaceholders)
{
    const QUuid id = list(0).items[1].id; // "two", at index 1
    store().move(id, listID(1));
    store().move(id, listID(2));
    // The last move returns to B, which removes B's placeholder and leaves one in C, so the task
    // lies in B with links in A and C.
    store().move(id, listID(1)); // placeholders in A and C
    now += 5;

    store().deleteItem(id);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Delete Task"));
    ASSERT_TRUE(store().notice());
    EXPECT_EQ(store().notice()->text, QStringLiteral("Task deleted"));
    EXPECT_TRUE(placeholders(id).isEmpty());
    EXPECT_EQ(holder(id), -1);

    ASSERT_EQ(store().committed().trash.size(), 1);
    const DeletedEntry &entry = store().committed().trash[0];
    EXPECT_FALSE(entry.id.isNull());
    EXPECT_EQ(entry.deletedAt, now);
    EXPECT_EQ(entry.projectID, home().id);
    EXPECT_EQ(entry.projectName, QStringLiteral("Home"));
    EXPECT_EQ(entry.listID, listID(1));
    EXPECT_EQ(entry.listName, QStringLiteral("B"));
    // The index is the task's position in the list it was deleted from. It was second in A but is
    // alone in B, so the value is 0.
    EXPECT_EQ(entry.index, 0);
    ASSERT_TRUE(entry.task);
    EXPECT_EQ(entry.task->id, id);
    // An entry holds just one kind of content; here the task is set, and the project and list
    // parts stay empty.
    EXPECT_FALSE(entry.project || entry.list);
    EXPECT_EQ(fileLibrary().trash, store().committed().trash);

    // Deletion is one history entry, so a single undo restores all of this and also withdraws the
    // notice.
    store().undo(); // the task, its placeholders and the empty trash come back
    EXPECT_EQ(holder(id), 1);
    EXPECT_EQ(placeholders(id).size(), 2);
    EXPECT_TRUE(store().committed().trash.isEmpty());
    EXPECT_FALSE(store().notice());
}

TEST_F(ItemsTest, EmptyTextIsAnnouncedButNotTrashed)
{
    // An empty task has nothing worth restoring from the trash, yet its deletion is still an edit
    // with a notice and an undo entry.
    const QUuid task = store().addItem(listID(1), QString());
    store().deleteItem(task);
    ASSERT_TRUE(store().notice());
    EXPECT_EQ(store().notice()->text, QStringLiteral("Task deleted"));
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Delete Task"));
    EXPECT_TRUE(store().committed().trash.isEmpty());

    // Only an empty text counts as empty: a blank one is trashed.
    const QUuid blank = store().addIdea(home().id, QStringLiteral(" "));
    const QUuid empty = store().addIdea(home().id, QString());
    // The blank idea is still in place at this point, so an empty trash afterwards concerns the
    // empty idea alone.
    store().deleteIdea(empty);
    ASSERT_TRUE(store().notice());
    EXPECT_EQ(store().notice()->text, QStringLiteral("Idea deleted"));
    EXPECT_TRUE(store().committed().trash.isEmpty());
    store().deleteIdea(blank);
    EXPECT_EQ(store().committed().trash.size(), 1);
}

TEST_F(ItemsTest, DeletingAnIdeaTrashesItWithoutAList)
{
    store().addIdea(home().id, QStringLiteral("second"));
    const QUuid id = home().ideas[1].id;
    // Deletion looks in one place by kind: deleteItem searches the lists and deleteIdea the ideas,
    // so the wrong call changes nothing.
    store().deleteItem(id); // tasks only: the idea stays
    EXPECT_EQ(home().ideas.size(), 2);

    store().deleteIdea(id);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Delete Idea"));
    ASSERT_EQ(store().committed().trash.size(), 1);
    const DeletedEntry &entry = store().committed().trash[0];
    EXPECT_EQ(entry.projectID, home().id);
    // Without a list id and name, the entry marks its content as an idea; the index then counts
    // among the project's ideas.
    EXPECT_FALSE(entry.listID || entry.listName);
    EXPECT_EQ(entry.index, 1);
    ASSERT_TRUE(entry.task);
    EXPECT_EQ(entry.task->text, QStringLiteral("second"));

    store().deleteIdea(taskOne()); // ideas only: the task stays
    EXPECT_EQ(list(0).items.size(), 2);
}

// An operation that finds nothing must not show a notice whose Undo would undo an older edit.
TEST_F(ItemsTest, NothingFoundAnnouncesNothing)
{
    // This gives the history an entry that a mistaken notice would offer to undo, and a label to
    // compare with at the end.
    store().addItem(listID(0), QStringLiteral("older edit"));
    const auto before = revision();
    // Each loop tries an unknown id, an id of the other kind and the id of a container, since a
    // lookup by bare id could confuse them.
    for (const QUuid &id : {QUuid::createUuid(), ideaID(), listID(0)})
        store().deleteItem(id);
    for (const QUuid &id : {QUuid::createUuid(), taskOne(), home().id})
        store().deleteIdea(id);
    EXPECT_FALSE(store().notice());
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Add Task"));
}

TEST_F(ItemsTest, FailedDeleteAnnouncesNothing)
{
    // The lock is held until the test ends, so both saves fail. The items, the history and the
    // notice must then look as if neither call had been made, with only the error message set.
    const HeldLock lock(folder());
    store().deleteItem(taskOne());
    store().deleteIdea(ideaID());
    EXPECT_FALSE(store().notice());
    EXPECT_TRUE(store().errorMessage());
    EXPECT_EQ(list(0).items.size(), 2);
    EXPECT_EQ(home().ideas.size(), 1);
    EXPECT_EQ(entries(), 0);
}

TEST_F(ItemsTest, DeleteAtTheHistoryBoundStillAnnounces)
{
    // These toggles fill the history to its limit of 100. An even number also leaves "two" open
    // again.
    for (int i = 0; i < 100; ++i)
        store().toggleItem(list(0).items[1].id);
    ASSERT_EQ(entries(), 100);

    store().deleteItem(taskOne());
    // The new entry pushes out the oldest, so the count is 100 before and after. Success therefore
    // cannot be read from a growing stack; the label and the notice must show it.
    EXPECT_EQ(entries(), 100);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Delete Task"));
    ASSERT_TRUE(store().notice());
    EXPECT_EQ(store().notice()->text, QStringLiteral("Task deleted"));
}

TEST_F(ItemsTest, CountsLeaveOutPlaceholdersRejectedTasksAndIdeas)
{
    store().addItem(listID(1), QStringLiteral("three"));
    store().addItem(listID(1), QStringLiteral("four"));
    store().toggleItem(list(0).items[1].id);  // "two" done
    store().toggleRejected(list(1).items[0].id); // "three" rejected
    // The move comes last among the task edits. A then holds a placeholder and the done "two", B
    // the rejected "three" and the open "four", and C the open "one".
    store().move(taskOne(), listID(2));       // placeholder in A, "one" open in C
    store().toggleItem(ideaID());             // a done idea counts nowhere

    EXPECT_EQ(home().doneCount(), 1);
    EXPECT_EQ(home().remainingCount(), 2); // "one", "four"
    EXPECT_EQ(store().remainingCount(), 3); // plus "work"
    EXPECT_EQ(Project{}.doneCount(), 0);
    EXPECT_EQ(Project{}.remainingCount(), 0);

    // Completing Work removes its share from the store's total although its task is still open:
    // three minus one leaves two.
    store().configureProject(work().id, work().name, std::nullopt, true, std::nullopt);
    EXPECT_EQ(store().remainingCount(), 2); // a completed project adds nothing
}

// Placeholders of a list that comes back from the trash.
TEST(RepairLinks, RetargetsOrDropsTheRestoredListsPlaceholders)
{
    const TodoItem stays = makeItem(QStringLiteral("stays"));      // in list 1
    const TodoItem inside = makeItem(QStringLiteral("inside"));    // in the restored list
    const TodoItem gone = makeItem(QStringLiteral("gone"));        // nowhere
    const TodoItem idea = makeItem(QStringLiteral("idea"));        // among the ideas
    // Builds a link by hand, with the task's text and id but a target of the caller's choice, so
    // that wrong targets can be set up.
    auto placeholder = [](const TodoItem &task, const QUuid &to) {
        TodoItem item = makeItem(task.text);
        item.movedTo = to;
        item.linkedItemID = task.id;
        return item;
    };
    // This item has a target but no linked task, so there is nothing to look up and the repair
    // must leave it as it is.
    TodoItem unlinked = makeItem(QStringLiteral("unlinked"));
    unlinked.movedTo = QUuid::createUuid();

    Project project = makeProject(QStringLiteral("P"));
    TodoList restored = makeList(QStringLiteral("R"));
    TodoList other = makeList(QStringLiteral("O"));
    // No list in the project has this id, so a link still carrying it after the repair was not
    // retargeted.
    const QUuid stale = QUuid::createUuid();
    restored.items = {placeholder(stays, stale), inside, placeholder(inside, stale), placeholder(gone, stale),
                      placeholder(idea, stale), unlinked};
    // This list also holds a link to the missing task. It must survive, since the repair covers
    // just the list whose index is passed.
    other.items = {stays, placeholder(gone, stale)};
    project.lists = {restored, other};
    project.ideas = {idea};

    project.repairLinks(0);
    const QList<TodoItem> &items = project.lists[0].items;
    // Six items become three. The link to "stays" now names the other list; the links to "inside",
    // "gone" and "idea" are dropped because their tasks lie in the same list, nowhere, or among
    // the ideas.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].linkedItemID, stays.id);
    EXPECT_EQ(items[0].movedTo, other.id);
    EXPECT_EQ(items[1].id, inside.id);
    EXPECT_EQ(items[2].id, unlinked.id);
    EXPECT_EQ(items[2].movedTo, unlinked.movedTo);
    EXPECT_EQ(project.lists[1].items, other.items); // other lists untouched
}

TEST(RedirectLinks, LeavesOtherTasksPlaceholdersAlone)
{
    const TodoItem task = makeItem(QStringLiteral("task"));
    const TodoItem neighbour = makeItem(QStringLiteral("neighbour"));
    Project project = makeProject(QStringLiteral("P"), {makeList(QStringLiteral("A")), makeList(QStringLiteral("B"))});
    auto link = [&](const TodoItem &to) {
        TodoItem item = makeItem(to.text);
        item.movedTo = project.lists[1].id;
        item.linkedItemID = to.id;
        return item;
    };
    // Both links start with the same target, so only the linked task's id can tell them apart.
    // Matching by target would change both.
    project.lists[0].items = {link(task), link(neighbour)};
    const QUuid target = QUuid::createUuid();

    // The target need not be a list of the project; the value is written as given.
    project.redirectLinks(task.id, target);
    EXPECT_EQ(project.lists[0].items[0].movedTo, target);
    EXPECT_EQ(project.lists[0].items[1].movedTo, project.lists[1].id);

    // Without a target the task's links are removed instead of redirected, and the neighbour's
    // link moves up to index 0.
    project.redirectLinks(task.id, std::nullopt);
    ASSERT_EQ(project.lists[0].items.size(), 1);
    EXPECT_EQ(project.lists[0].items[0].linkedItemID, neighbour.id);
}

} // namespace
