/*
 * Checks the value that Store::edited carries for a change to the library: its kind, label, timer
 * flag and touched ids, and its place ahead of the signals the views use. The fixture commits two
 * small projects; the tests then act on the store and read the ids back from the committed
 * library. Heard listens to the store's signals and keeps what arrives in order, and a test clears
 * it or creates it late so that preparation does not count. The largest test runs a table of steps
 * whose expected ids are worked out after the step has run.
 */
#include "store_fixture.h"

#include <functional>

namespace {

using Access = StoreTestAccess;
using Kind = Store::Edit::Kind;

// Records every edit value and the signals around it, in order.
struct Heard {
    QList<Store::Edit> edits;
    QStringList order;

    // The connections have no context object, so they last as long as the store. They hold this
    // object's address, so it must stay in place and be alive for any signal that store still
    // sends.
    explicit Heard(Store &store)
    {
        QObject::connect(&store, &Store::edited, [this](const Store::Edit &e) {
            edits.append(e);
            order << QStringLiteral("edit");
        });
        QObject::connect(&store, &Store::committedChanged, [this] { order << QStringLiteral("library"); });
        QObject::connect(&store, &Store::historyChanged, [this] { order << QStringLiteral("history"); });
        QObject::connect(&store, &Store::noticeChanged, [this] { order << QStringLiteral("notice"); });
    }
    void clear()
    {
        edits.clear();
        order.clear();
    }
};

// Starts a test with two projects: Home, with the task Milk in To Do and an empty list Later, and
// Work, with the task Mail in Inbox.
class EditTest : public StoreTest {
protected:
    void SetUp() override
    {
        open();
        Store::Library library;
        library.projects.append(makeProject(QStringLiteral("Home"), {makeList(QStringLiteral("To Do"), {makeItem(QStringLiteral("Milk"))}),
                                                                     makeList(QStringLiteral("Later"))}));
        library.projects.append(makeProject(QStringLiteral("Work"), {makeList(QStringLiteral("Inbox"), {makeItem(QStringLiteral("Mail"))})}));
        ASSERT_TRUE(Access::commit(store(), library));
    }
    // The helpers below look things up by position in the committed library at the moment of the
    // call, so they do not follow an object. Once the two projects have swapped places, home()
    // returns the id of Work.
    const Project &project(int p) { return store().committed().projects[p]; }
    QUuid home() { return project(0).id; }
    QUuid work() { return project(1).id; }
    QUuid toDo() { return project(0).lists[0].id; }
    QUuid later() { return project(0).lists[1].id; }
    QUuid milk() { return project(0).lists[0].items[0].id; }
};

TEST_F(EditTest, AListenerSeesTheNewUndoLabelAndMayEditItself)
{
    std::optional<QString> labelSeen;
    QUuid added;
    bool once = false;
    QObject::connect(&store(), &Store::edited, [&](const Store::Edit &edit) {
        // The addItem below raises edited again while this listener is still running. The flag
        // lets the first call through and stops the nested one, which would otherwise add tasks
        // without end.
        if (std::exchange(once, true))
            return;
        labelSeen = store().undoLabel();
        // Guards the dereference of cbegin() in the next line. In a lambda a failed ASSERT leaves
        // the lambda, not the test.
        ASSERT_EQ(edit.lists.size(), 1);
        added = store().addItem(*edit.lists.cbegin(), QStringLiteral("First task"));
    });
    // By the time addList returns, the listener has already added its task, so the history holds
    // two steps with Add Task on top.
    const QUuid list = store().addList(home(), QStringLiteral("Errands"));

    EXPECT_EQ(labelSeen, QStringLiteral("New List"));
    EXPECT_FALSE(store().errorMessage());
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Add Task"));
    // Both edits reached the file.
    const Store::Library saved = fileLibrary();
    ASSERT_EQ(saved.projects[0].lists.size(), 3);
    // A new list goes to the front, so index 0 is Errands and the two lists from the fixture
    // follow it.
    EXPECT_EQ(saved.projects[0].lists[0].id, list);
    ASSERT_EQ(saved.projects[0].lists[0].items.size(), 1);
    EXPECT_EQ(saved.projects[0].lists[0].items[0].id, added);
    // Undo takes back the listener's edit, then the list.
    store().undo();
    EXPECT_EQ(store().undoLabel(), QStringLiteral("New List"));
}

TEST_F(EditTest, OneValueBeforeTheSignalsTheViewsUse)
{
    Heard heard(store());
    for (const auto &step : std::initializer_list<std::function<void()>>{
             [&] { store().renameList(toDo(), QStringLiteral("Errands")); }, [&] { store().undo(); },
             [&] { store().redo(); }}) {
        // Gives the step a notice to take away, which is where the last signal in the expected
        // order comes from. Clearing afterwards drops the signal of the announcement itself.
        Access::announce(store(), QStringLiteral("Task deleted"));
        heard.clear();
        step();
        // Comparing the whole list checks the order and also that no signal came twice.
        EXPECT_EQ(heard.order, (QStringList{QStringLiteral("edit"), QStringLiteral("library"), QStringLiteral("history"),
                                            QStringLiteral("notice")}));
    }
    // A failed save says nothing of an edit.
    heard.clear();
    {
        // While the lock is held the save cannot go through. The block ends the lock's life so
        // that the steps after it can save again.
        const HeldLock lock(folder());
        store().renameList(toDo(), QStringLiteral("Chores"));
    }
    EXPECT_TRUE(heard.edits.isEmpty());
    // The timer's stop and a project's completion are one change.
    store().startTimer(work());
    heard.clear();
    store().configureProject(work(), QStringLiteral("Work"), std::nullopt, true, std::nullopt);
    ASSERT_EQ(heard.edits.size(), 1);
    // The combined change counts as an ordinary edit, not as a timer edit; the timer flag is what
    // tells a listener that the timer changed too.
    EXPECT_EQ(heard.edits[0].kind, Kind::edit);
    EXPECT_TRUE(heard.edits[0].timer);
    EXPECT_EQ(heard.edits[0].label, QStringLiteral("Edit Project"));
}

TEST_F(EditTest, EachKindOfEditNamesWhatItTouched)
{
    // One row of the table: act performs the step, and the id functions are called after it,
    // because some ids exist only then. The pair other and otherOf covers one further set of the
    // edit; rows with nothing special to check there expect an empty trash set.
    struct Case {
        const char *name;
        std::function<void()> act;
        Kind kind;
        bool wide;
        // The expected ids, read after the step.
        std::function<QSet<QUuid>()> projects, lists, tasks;
        std::function<QSet<QUuid>()> other; // ideas, sessions or trash, per check
        std::function<QSet<QUuid>(const Store::Edit &)> otherOf;
    };
    using Ids = std::function<QSet<QUuid>()>;
    const Ids none = [] { return QSet<QUuid>{}; };
    const Ids homeOnly = [&] { return QSet<QUuid>{home()}; };
    const auto trashOf = [](const Store::Edit &e) { return e.trash; };
    const auto ideasOf = [](const Store::Edit &e) { return e.ideas; };
    const auto sessionsOf = [](const Store::Edit &e) { return e.sessions; };
    // Filled in by the steps and read by the expectations of the same row. The lambdas capture
    // them by reference, so they must outlive the table.
    QUuid task, idea, session;
    const Ids newestTrash = [&] { return QSet<QUuid>{store().committed().trash.first().id}; };

    const QList<Case> cases{
        {"add task", [&] { task = store().addItem(toDo(), QStringLiteral("Bread")); }, Kind::edit, false, homeOnly,
         [&] { return QSet<QUuid>{toDo()}; }, [&] { return QSet<QUuid>{task}; }, none, trashOf},
        {"retext task", [&] { store().updateItem(milk(), QStringLiteral("Oat milk")); }, Kind::edit, false, homeOnly,
         [&] { return QSet<QUuid>{toDo()}; }, [&] { return QSet<QUuid>{milk()}; }, none, trashOf},
        {"move task", [&] { store().move(milk(), later()); }, Kind::edit, false, homeOnly,
         [&] { return QSet<QUuid>{toDo(), later()}; },
         [&] { return QSet<QUuid>{project(0).lists[1].items[0].id, project(0).lists[0].items[0].id}; }, none, trashOf},
        {"add idea", [&] { idea = store().addIdea(work(), QStringLiteral("Plan")); }, Kind::edit, false,
         [&] { return QSet<QUuid>{work()}; }, none, none, [&] { return QSet<QUuid>{idea}; }, ideasOf},
        {"reorder lists", [&] { store().moveLists(home(), {1}, 0); }, Kind::edit, false, homeOnly,
         [&] { return QSet<QUuid>{toDo(), later()}; }, none, none, trashOf},
        {"reorder projects", [&] { store().moveProjects({home(), work()}, {1}, 0); }, Kind::edit, false,
         [&] { return QSet<QUuid>{home(), work()}; }, none, none, none, trashOf},
        {"delete list", [&] { store().deleteList(toDo()); }, Kind::edit, false, homeOnly,
         [&] { return QSet<QUuid>{store().committed().trash.first().list->id}; },
         [&] { return QSet<QUuid>{store().committed().trash.first().list->items[0].id}; }, newestTrash, trashOf},
        {"add session",
         [&] {
             session = QUuid::createUuid();
             // The session starts 600 seconds before the test clock and lasts 600 seconds, so it
             // ends exactly now.
             store().saveSession(work(), WorkSession{session, now - 600, 600});
         },
         Kind::edit, false, [&] { return QSet<QUuid>{work()}; }, none, none, [&] { return QSet<QUuid>{session}; }, sessionsOf},
        {"start timer", [&] { store().startTimer(work()); }, Kind::timer, false, [&] { return QSet<QUuid>{work()}; },
         none, none, none, trashOf},
        {"touch list", [&] { store().touchList(later()); }, Kind::touch, false, homeOnly,
         [&] { return QSet<QUuid>{later()}; }, none, none, trashOf},
        {"undo", [&] { store().undo(); }, Kind::undo, true, homeOnly, [&] { return QSet<QUuid>{toDo()}; },
         [&] { return QSet<QUuid>{milk()}; }, none, trashOf},
        {"redo", [&] { store().redo(); }, Kind::redo, true, homeOnly, [&] { return QSet<QUuid>{toDo()}; },
         [&] { return QSet<QUuid>{milk()}; }, none, trashOf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Commits the fixture's library again, so that a row does not build on what the row before
        // it left behind.
        SetUp();
        // Undo needs a step in the history, and redo needs one that has been taken back. Both rows
        // therefore expect the ids of this text change.
        if (c.kind == Kind::undo || c.kind == Kind::redo) {
            store().updateItem(milk(), QStringLiteral("Oat milk"));
            if (c.kind == Kind::redo)
                store().undo();
        }
        // Created after the preparation above, so the single edit expected below can only come
        // from the step.
        Heard heard(store());
        now += 60;
        c.act();
        ASSERT_EQ(heard.edits.size(), 1);
        const Store::Edit &edit = heard.edits[0];
        EXPECT_EQ(edit.kind, c.kind);
        EXPECT_EQ(edit.wide, c.wide);
        // Sets are compared for equality, so an id too many fails the row just as a missing one
        // does.
        EXPECT_EQ(edit.projects, c.projects());
        EXPECT_EQ(edit.lists, c.lists());
        EXPECT_EQ(edit.tasks, c.tasks());
        EXPECT_EQ(c.otherOf(edit), c.other());
        EXPECT_EQ(edit.timer, c.kind == Kind::timer);
        if (c.kind == Kind::edit) {
            EXPECT_EQ(edit.label, store().undoLabel());
        }
    }
}

TEST_F(EditTest, TrashErasedAndBackupsRestoredSayWhatChanged)
{
    store().deleteItem(milk());
    const QUuid entry = store().committed().trash.first().id;
    Heard heard(store());
    store().deletePermanently(entry);
    ASSERT_EQ(heard.edits.size(), 1);
    EXPECT_EQ(heard.edits[0].kind, Kind::erase);
    EXPECT_EQ(heard.edits[0].trash, QSet<QUuid>{entry});
    // The task had already left its project when it was deleted, so erasing the trash entry
    // touches no project.
    EXPECT_TRUE(heard.edits[0].projects.isEmpty());

    store().flushBackup();
    // Added after the backup was flushed, so the current library differs from the one restored
    // below.
    store().addProject(QStringLiteral("Garden"));
    const auto listed = store().backups();
    ASSERT_FALSE(listed.isEmpty());
    heard.clear();
    ASSERT_TRUE(store().restoreBackup(listed.first()));
    ASSERT_EQ(heard.edits.size(), 1);
    EXPECT_EQ(heard.edits[0].kind, Kind::restore);
    EXPECT_TRUE(heard.edits[0].wide);
    // A random id is in none of the edit's sets. A wide edit still has to answer yes, since a
    // restore replaces the whole library.
    EXPECT_TRUE(heard.edits[0].touchesProject(QUuid::createUuid()));
}

} // namespace
