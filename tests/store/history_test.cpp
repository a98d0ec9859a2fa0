/*
 * Exercises the store's undo and redo history, its timed notice and its activity stamps. Each test
 * starts from a committed library with one project and two lists. commit changes the library
 * without a history entry, while apply takes a label, an optional merge key and an optional flag
 * for time edits, and may record an entry. Logged time can change outside the history, so undoing
 * an ordinary edit must leave it alone, and undoing a time edit must put back only that edit's own
 * difference.
 */
#include "store_fixture.h"

#include "continuous_timer.h"

#include <QCoreApplication>
#include <QFile>

namespace {

using Access = StoreTestAccess;

// Tests reach the store's internals through Access, while undo, redo and the labels go through the
// public interface.
class HistoryTest : public StoreTest {
protected:
    // The library goes in through commit, not apply, so the undo stack starts empty and tests can
    // count entries from zero.
    void SetUp() override
    {
        open();
        Store::Library library;
        Project home = makeProject(QStringLiteral("Home"), {makeList(QStringLiteral("To Do"), {makeItem(QStringLiteral("Milk"))}),
                                                            makeList(QStringLiteral("Later"))});
        library.projects.append(home);
        ASSERT_TRUE(Access::commit(store(), library));
    }

    // Works on a copy of the committed library. The store sees the change only when the result is
    // passed to apply or commit.
    Store::Library edited(const std::function<void(Store::Library &)> &edit)
    {
        Store::Library library = store().committed();
        edit(library);
        return library;
    }
    // With the default key, successive calls merge into one entry. Passing nullopt makes each call
    // an entry of its own.
    bool retitle(const QString &title, const std::optional<QString> &key = QStringLiteral("title:A"))
    {
        return Access::apply(store(), edited([&](Store::Library &l) { l.projects[0].lists[0].title = title; }),
                             QStringLiteral("Rename List"), key);
    }
    QString title() const { return m_title(); }
    qsizetype undoCount() { return Access::undoStack(store()).size(); }

private:
    // Casts const away to reach store(), and only reads through it.
    QString m_title() const { return const_cast<HistoryTest *>(this)->store().committed().projects[0].lists[0].title; }
};

TEST_F(HistoryTest, AnEditThatChangesNothingSavesAndClearsRedoButRecordsNothing)
{
    ASSERT_TRUE(retitle(QStringLiteral("A"), std::nullopt));
    // Undoing the only edit leaves a redo entry and no undo entry, so a missing undo label at the
    // end shows that the next apply recorded nothing.
    store().undo();
    ASSERT_TRUE(store().redoLabel());
    Access::announce(store(), QStringLiteral("List deleted"));
    const auto revision = Access::revision(store());

    // The library is passed back as it is. The revision still changes, which shows a save took
    // place, and both the redo entry and the notice are dropped.
    EXPECT_TRUE(Access::apply(store(), store().committed(), QStringLiteral("Reorder Lists")));
    EXPECT_NE(Access::revision(store()), revision);
    EXPECT_FALSE(store().redoLabel());
    EXPECT_FALSE(store().notice());
    EXPECT_FALSE(store().undoLabel());
}

TEST_F(HistoryTest, ActivityStampsAndUntimedTimeChangesRecordNothing)
{
    now += 100;
    ASSERT_TRUE(Access::apply(store(), edited([&](Store::Library &l) { l.projects[0].lastWorkedAt = now; }),
                              QStringLiteral("Edit Project")));
    // Without the time flag, sessions and earlierSeconds do not count as a difference for the
    // history, though the new values are still stored.
    ASSERT_TRUE(Access::apply(store(), edited([&](Store::Library &l) {
        l.projects[0].sessions.append(WorkSession{QUuid::createUuid(), now, 60});
        l.projects[0].earlierSeconds = 30;
    }), QStringLiteral("Edit Project")));
    EXPECT_EQ(undoCount(), 0);
    // The same change made as a time edit is recorded.
    ASSERT_TRUE(Access::apply(store(), edited([&](Store::Library &l) { l.projects[0].earlierSeconds = 90; }),
                              QStringLiteral("Edit Earlier Time"), std::nullopt, true));
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Edit Earlier Time"));
}

TEST_F(HistoryTest, EditsWithOneKeyMergeAndComingBackRemovesTheEntry)
{
    // This edit has no key, so the renames that follow cannot merge into it. It must also survive
    // when their entry disappears.
    ASSERT_TRUE(Access::apply(store(), edited([](Store::Library &l) { l.projects[0].name = QStringLiteral("House"); }),
                              QStringLiteral("Edit Project")));
    ASSERT_TRUE(retitle(QStringLiteral("To Do!")));
    ASSERT_TRUE(retitle(QStringLiteral("To Do!!")));
    ASSERT_EQ(undoCount(), 2);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Rename List"));
    // The merged entry keeps the state from before its first edit, "To Do", not the intermediate
    // "To Do!", so one undo takes back the whole run.
    EXPECT_EQ(Access::undoStack(store()).last().before.projects[0].lists[0].title, QStringLiteral("To Do"));
    EXPECT_FALSE(Access::undoStack(store()).last().editsTime);

    // The title now equals the entry's starting state, so the entry has nothing left to undo and
    // is removed: two entries become one, and the next undo reverts the project name.
    ASSERT_TRUE(retitle(QStringLiteral("To Do")));
    EXPECT_EQ(undoCount(), 1);
    store().undo();
    EXPECT_EQ(store().committed().projects[0].name, QStringLiteral("Home"));
}

TEST_F(HistoryTest, TypingRunsEndWithFocusOtherKeysAndRedo)
{
    // The number picks both the list to retitle and the key, so edits of different lists carry
    // different keys.
    auto typeInto = [&](int item, const QString &text) {
        return Access::apply(store(), edited([&](Store::Library &l) {
            l.projects[0].lists[item].title = text;
        }), QStringLiteral("Edit Task"), QStringLiteral("text:%1").arg(item));
    };
    ASSERT_TRUE(typeInto(0, QStringLiteral("X1")));
    ASSERT_TRUE(typeInto(0, QStringLiteral("X12")));
    ASSERT_TRUE(typeInto(1, QStringLiteral("Y1")));
    ASSERT_TRUE(typeInto(0, QStringLiteral("X123")));
    // Four edits give three entries: X1 and X12 merge, Y1 has another key, and X123 starts anew
    // because only the latest entry can take a merge.
    EXPECT_EQ(undoCount(), 3);

    // The key is the same as before, so without this call X1234 would merge into the X123 entry.
    store().finishTextEdit();
    ASSERT_TRUE(typeInto(0, QStringLiteral("X1234")));
    EXPECT_EQ(undoCount(), 4);

    store().undo();
    store().redo();
    // A redone entry comes back without its key, so later typing cannot merge into it and starts a
    // fifth entry.
    EXPECT_FALSE(Access::undoStack(store()).last().key);
    ASSERT_TRUE(typeInto(0, QStringLiteral("X12345")));
    EXPECT_EQ(undoCount(), 5);
}

TEST_F(HistoryTest, UndoAndRedoPutBackBothSides)
{
    ASSERT_TRUE(retitle(QStringLiteral("Errands"), std::nullopt));
    // The entry changes sides with its label, and the saved library must follow as well as the one
    // in memory.
    store().undo();
    EXPECT_EQ(title(), QStringLiteral("To Do"));
    EXPECT_EQ(store().redoLabel(), QStringLiteral("Rename List"));
    EXPECT_FALSE(store().undoLabel());
    EXPECT_EQ(fileLibrary().projects[0].lists[0].title, QStringLiteral("To Do"));
    store().redo();
    EXPECT_EQ(title(), QStringLiteral("Errands"));
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Rename List"));
    store().redo(); // empty: nothing happens
    EXPECT_EQ(title(), QStringLiteral("Errands"));
}

TEST_F(HistoryTest, TheHundredAndFirstEditDropsTheOldest)
{
    // The first edit's entry holds "To Do" as its earlier state and the second holds "T1". With
    // 101 edits and room for 100, the first goes, and "T1" becomes the oldest state undo can
    // reach.
    for (int i = 1; i <= 101; ++i)
        ASSERT_TRUE(retitle(QStringLiteral("T%1").arg(i), std::nullopt));
    EXPECT_EQ(undoCount(), 100);
    EXPECT_EQ(Access::undoStack(store()).first().before.projects[0].lists[0].title, QStringLiteral("T1"));
}

TEST_F(HistoryTest, ANoticeClearsAfterSixSecondsOfTheContinuousClockUnlessReplaced)
{
    ManualClock clock;
    Access::announce(store(), QStringLiteral("Task deleted"));
    const auto timers = store().findChildren<ContinuousTimer *>(QStringLiteral("notice"));
    // A single timer serves the notice; it is found as a child of the store by its object name.
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers[0]->interval(), 6000);
    clock.advance(4000);
    // Replacing the notice restarts the full 6000: announced at 4000, the second one is due at
    // 10000. It must outlast 6000, still stand at 9999 and be gone one step later.
    Access::announce(store(), QStringLiteral("List deleted"));
    clock.advance(2000); // the first notice's time is up, but it was replaced
    ASSERT_TRUE(store().notice());
    EXPECT_EQ(store().notice()->text, QStringLiteral("List deleted"));
    clock.advance(3999);
    EXPECT_TRUE(store().notice());
    clock.advance(1);
    EXPECT_FALSE(store().notice());
}

TEST_F(HistoryTest, TouchListStampsListAndProjectAlike)
{
    ASSERT_TRUE(retitle(QStringLiteral("Errands"), std::nullopt));
    // Moving the time on sets this stamp apart from one left by the rename.
    now += 500;
    const QUuid listID = store().committed().projects[0].lists[1].id;
    store().touchList(listID);
    const Project &p = store().committed().projects[0];
    EXPECT_EQ(p.lastWorkedAt, now);
    EXPECT_EQ(p.lists[1].lastWorkedAt, now);
    EXPECT_NE(p.lists[0].lastWorkedAt, now);
    // The label is still that of the rename, so the touch was saved without becoming an undo step.
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Rename List"));
    EXPECT_EQ(fileLibrary().projects[0].lists[1].lastWorkedAt, now);
    store().touchList(QUuid::createUuid()); // unknown: nothing
}

TEST_F(HistoryTest, StampsMarkChangedProjectsAndListsOnly)
{
    Store::Library library = edited([](Store::Library &l) {
        l.projects[0].lists[0].items[0].isDone = true;
        l.projects.append(makeProject(QStringLiteral("New"), {makeList(QStringLiteral("One"))}));
    });
    now += 10;
    // Compares the given library with the committed one and writes stamps into the argument;
    // nothing is saved. A new project is stamped, but its lists are not.
    Access::stampActivity(store(), library);
    EXPECT_EQ(library.projects[0].lastWorkedAt, now);
    EXPECT_EQ(library.projects[0].lists[0].lastWorkedAt, now);
    EXPECT_FALSE(library.projects[0].lists[1].lastWorkedAt);
    EXPECT_EQ(library.projects[1].lastWorkedAt, now);
    EXPECT_FALSE(library.projects[1].lists[0].lastWorkedAt);

    // A new order of lists marks the project and none of its lists.
    library = edited([](Store::Library &l) { l.projects[0].lists.swapItemsAt(0, 1); });
    Access::stampActivity(store(), library);
    EXPECT_EQ(library.projects[0].lastWorkedAt, now);
    EXPECT_FALSE(library.projects[0].lists[0].lastWorkedAt);
}

TEST_F(HistoryTest, AFailedSaveDuringUndoKeepsTheLabels)
{
    ASSERT_TRUE(retitle(QStringLiteral("Errands"), std::nullopt));
    // The content is replaced behind the store's back, so the save inside undo has to fail. The
    // entry must then stay on the undo side and the title unchanged, or history and library would
    // drift apart.
    QFile::remove(libraryPath()); // the file changed under the store
    QFile file(libraryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"projects\":[]}");
    file.close();
    store().undo();
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Rename List"));
    EXPECT_FALSE(store().redoLabel());
    EXPECT_EQ(title(), QStringLiteral("Errands"));
    EXPECT_TRUE(store().errorMessage());
}

TEST_F(HistoryTest, UntimedUndoKeepsTimeLoggedSince)
{
    ASSERT_TRUE(retitle(QStringLiteral("Errands"), std::nullopt));
    const WorkSession logged{QUuid::createUuid(), now, 1200};
    // The entry for the rename holds a state without sessions. Putting that state back whole would
    // erase the 1200 and the 60 logged since, so undo and redo must carry the current time values
    // over.
    ASSERT_TRUE(Access::commit(store(), edited([&](Store::Library &l) {
        l.projects[0].sessions.append(logged);
        l.projects[0].earlierSeconds = 60;
    })));
    store().undo();
    EXPECT_EQ(title(), QStringLiteral("To Do"));
    EXPECT_EQ(store().committed().projects[0].sessions, QList<WorkSession>{logged});
    EXPECT_EQ(store().committed().projects[0].earlierSeconds, 60);
    store().redo();
    EXPECT_EQ(store().committed().projects[0].sessions, QList<WorkSession>{logged});
}

TEST_F(HistoryTest, TimeEditsReplayOntoNewerSessions)
{
    const WorkSession a{QUuid::createUuid(), now, 100};
    const WorkSession b{QUuid::createUuid(), now, 200};
    ASSERT_TRUE(Access::commit(store(), edited([&](Store::Library &l) { l.projects[0].sessions = {a, b}; })));
    // Delete a, then log c outside the history, then undo the deletion.
    ASSERT_TRUE(Access::apply(store(), edited([&](Store::Library &l) { l.projects[0].sessions.removeFirst(); }),
                              QStringLiteral("Delete Session"), std::nullopt, true));
    const WorkSession c{QUuid::createUuid(), now, 300};
    ASSERT_TRUE(Access::commit(store(), edited([&](Store::Library &l) { l.projects[0].sessions.append(c); })));
    store().undo();
    // The list went from a, b to b, then to b, c. Undo adds the missing session to what is there
    // now, so a returns at the end rather than at its old first place.
    EXPECT_EQ(store().committed().projects[0].sessions, (QList<WorkSession>{b, c, a}));

    // Editing a session in place and undoing puts the old values back in place.
    WorkSession longer = b;
    longer.seconds = 999;
    // The copy keeps b's id, so undo can find the session and restore its 200 where it stands,
    // leaving c and a alone.
    ASSERT_TRUE(Access::apply(store(), edited([&](Store::Library &l) { l.projects[0].sessions[0] = longer; }),
                              QStringLiteral("Edit Session"), std::nullopt, true));
    store().undo();
    EXPECT_EQ(store().committed().projects[0].sessions, (QList<WorkSession>{b, c, a}));
}

TEST_F(HistoryTest, UndoingAnAssignmentGivesTheTimeBackButKeepsNewerUnassignedTime)
{
    const WorkSession first{QUuid::createUuid(), now, 100};
    ASSERT_TRUE(Access::commit(store(), edited([&](Store::Library &l) { l.unassigned = {first}; })));
    const WorkSession given{QUuid::createUuid(), now, 100};
    // The assigned time is a new session with its own id, so undo must do two things: take it out
    // of the project and return the original to the unassigned time.
    ASSERT_TRUE(Access::apply(store(), edited([&](Store::Library &l) {
        l.unassigned.clear();
        l.projects[0].sessions.append(given);
    }), QStringLiteral("Assign Time"), std::nullopt, true));
    const WorkSession later{QUuid::createUuid(), now + 50, 40};
    ASSERT_TRUE(Access::commit(store(), edited([&](Store::Library &l) { l.unassigned.append(later); })));
    store().undo();
    // The original joins the session logged meanwhile instead of replacing it, hence the newer one
    // comes first.
    EXPECT_EQ(store().committed().unassigned, (QList<WorkSession>{later, first}));
    EXPECT_TRUE(store().committed().projects[0].sessions.isEmpty());
}

TEST_F(HistoryTest, ObserversHearOfTheLibraryThenTheHistoryThenTheNotice)
{
    QStringList heard;
    QObject::connect(&store(), &Store::committedChanged, [&] { heard << QStringLiteral("library"); });
    QObject::connect(&store(), &Store::historyChanged, [&] { heard << QStringLiteral("history"); });
    QObject::connect(&store(), &Store::noticeChanged, [&] { heard << QStringLiteral("notice"); });
    for (const auto &step : std::initializer_list<std::function<void()>>{
             [&] { ASSERT_TRUE(retitle(QStringLiteral("Errands"), std::nullopt)); }, [&] { store().undo(); },
             [&] { store().redo(); }}) {
        // Each step needs a notice to clear, or no notice signal would follow. The signals of the
        // announcement itself are discarded before the step runs.
        Access::announce(store(), QStringLiteral("Task deleted"));
        heard.clear();
        step();
        EXPECT_EQ(heard, (QStringList{QStringLiteral("library"), QStringLiteral("history"), QStringLiteral("notice")}));
    }
}

} // namespace
