/*
 * Checks that a save which reuses text from earlier saves yields the very bytes of a full encode.
 * One test takes a long random walk through the store's editing calls; the other commits chosen
 * changes that a careless comparison or a lookup by position would miss. After each change
 * expectFullEncode() encodes the committed library from scratch and compares it with the file and
 * with the copy the store holds. The steps build on one another, so their order matters.
 */
#include "store_fixture.h"

#include "fixture_library.h"
#include "library_json.h"

#include <QRandomGenerator>

#include <cmath>
#include <functional>

namespace {

using Access = StoreTestAccess;

class EncodeReuseTest : public StoreTest {
protected:
    // The file and the store's copy of it both hold the full encode of the committed library.
    void expectFullEncode(int step)
    {
        // This encode starts from the library alone, which makes it an independent reference for
        // the store's result.
        const QByteArray full = *libraryjson::write(store().committed());
        ASSERT_EQ(fileBytes(), full) << "step " << step;
        ASSERT_EQ(*Access::currentData(store()), full) << "step " << step;
    }
};

// A random item of a random list, and that list's place.
struct Pick {
    QUuid project;
    QUuid list;
    QUuid item;
};

// Returns nothing when there are no projects. When a project has no lists, or a list has no items,
// the ids below that level stay null, and callers must test them before use. The emptiness checks
// also keep bounded() from being asked for a number below zero items.
std::optional<Pick> pick(const Store &store, QRandomGenerator &random)
{
    const auto &projects = store.committed().projects;
    if (projects.isEmpty())
        return std::nullopt;
    const Project &project = projects[random.bounded(int(projects.size()))];
    if (project.lists.isEmpty())
        return Pick{project.id, {}, {}};
    const TodoList &list = project.lists[random.bounded(int(project.lists.size()))];
    if (list.items.isEmpty())
        return Pick{project.id, list.id, {}};
    return Pick{project.id, list.id, list.items[random.bounded(int(list.items.size()))].id};
}

TEST_F(EncodeReuseTest, EverySaveOfARandomWalkEqualsTheFullEncode)
{
    open();
    ASSERT_TRUE(Access::commit(store(), fixtureLibrary(10000)));
    expectFullEncode(-1);
    // A fixed seed makes the walk repeatable, so a failure at some step comes back at the same
    // step.
    QRandomGenerator random(24);
    for (int step = 0; step < 2500; ++step) {
        // Moves time on by 1 to 30 seconds, so edits carry different times and delays in the store
        // can pass.
        now += 1 + random.bounded(30);
        const auto at = pick(store(), random);
        ASSERT_TRUE(at);
        // Fourteen equally likely outcomes: typing takes three of them, undo two, and redo the two
        // that reach the default branch.
        switch (random.bounded(14)) {
        case 0:
        case 1:
        case 2:
            // The quotes, the accented letter and the line break all need care in JSON, so reused
            // text must carry them over exactly.
            if (!at->item.isNull())
                store().updateItem(at->item, QStringLiteral("Typed %1 \"é\"\n").arg(step));
            break;
        case 3:
            store().finishTextEdit();
            if (!at->item.isNull())
                store().toggleItem(at->item);
            break;
        case 4:
            if (!at->list.isNull())
                store().renameList(at->list, QStringLiteral("List %1").arg(step));
            break;
        case 5:
            if (!at->item.isNull())
                store().deleteItem(at->item);
            break;
        case 6: {
            // Nothing has changed since the first pick succeeded, so this one finds a project as
            // well and can be dereferenced. It may name the item's own list.
            const auto other = pick(store(), random);
            if (!at->item.isNull() && !other->list.isNull())
                store().move(at->item, other->list);
            break;
        }
        case 7:
            // One time in four the timer is toggled; otherwise the earlier time becomes 0, 60 or
            // 120 seconds.
            if (random.bounded(4) == 0)
                store().toggleTimer(at->project);
            else
                store().setEarlierTime(at->project, random.bounded(3) * 60.0);
            break;
        case 8:
            // Deletion is kept rare, about one step in 112, because the walk stops with a failure
            // once no project is left.
            if (random.bounded(8) == 0)
                store().deleteProject(at->project);
            else if (!at->list.isNull())
                store().setDeadline(at->list, now + 86400);
            break;
        case 9:
            if (!store().committed().trash.isEmpty())
                store().restoreDeleted(store().committed().trash.first().id);
            break;
        case 10:
        case 11:
            // Undo and redo are also called when there may be nothing to do; the file must still
            // match afterwards.
            store().undo();
            break;
        default:
            store().redo();
            break;
        }
        // The message is dereferenced only when the assertion fails, which is when there is one.
        ASSERT_FALSE(store().errorMessage()) << step << ": " << store().errorMessage()->toStdString();
        expectFullEncode(step);
    }
}

// Changes that an equality of values would miss: a zero turned negative, and lists rebuilt equal
// but no longer shared, which must be encoded again (and still give the same bytes).
TEST_F(EncodeReuseTest, ChangesEqualInValueStillReachTheFile)
{
    open();
    ASSERT_TRUE(Access::commit(store(), fixtureLibrary(3000)));
    Store::Library library = store().committed();
    // Indexes up to 6 are used below.
    ASSERT_GE(library.projects.size(), 7);
    // Commits positive zeros first, so that the sign is the one thing that changes in the next
    // save. Since 0.0 == -0.0 holds, comparing values would reuse the old text and lose the minus.
    library.projects[0].earlierSeconds = 0.0;
    library.projects[1].lastWorkedAt = 0.0;
    ASSERT_TRUE(Access::commit(store(), library));
    expectFullEncode(0);
    library.projects[0].earlierSeconds = -0.0;
    library.projects[1].lastWorkedAt = -0.0;
    ASSERT_TRUE(Access::commit(store(), library));
    expectFullEncode(1);
    // Looks at the text itself: if the encoder dropped the sign, the file and the full encode
    // would still agree.
    EXPECT_TRUE(fileBytes().contains("\"earlierSeconds\":-0.0"));
    EXPECT_TRUE(fileBytes().contains("\"lastWorkedAt\":-0.0"));

    QList<TodoList> rebuilt;
    for (const TodoList &list : library.projects[2].lists)
        rebuilt.append(list);
    library.projects[2].lists = rebuilt;
    library.projects[3].lists.first().items.first().text = QStringLiteral("Changed");
    // Swapped projects are unchanged in themselves but stand in each other's place, so text reused
    // by index would come out in the old order.
    std::swap(library.projects[4], library.projects[5]);
    ASSERT_TRUE(Access::commit(store(), library));
    expectFullEncode(2);

    // A project removed and another added in its place.
    library.projects.removeAt(6);
    // The number of projects stays the same, so neither the count nor the index reveals that this
    // one is new.
    library.projects.insert(6, makeProject(QStringLiteral("New"), {makeList(QStringLiteral("To Do"))}));
    ASSERT_TRUE(Access::commit(store(), library));
    expectFullEncode(3);

    // Inside one project, with its other lists, ideas and sessions copied from the last text:
    // a list's zero turned negative, a note added, lists swapped, ideas, the logo or sessions alone.
    Project &inside = library.projects[0];
    // The changes below use list indexes up to 2.
    ASSERT_GE(inside.lists.size(), 3);
    inside.lists[1].createdAt = 0.0;
    ASSERT_TRUE(Access::commit(store(), library));
    expectFullEncode(4);
    const struct {
        const char *what;
        std::function<void(Project &)> change;
    } changes[] = {
        {"negative zero", [](Project &p) { p.lists[1].createdAt = -0.0; }},
        {"note", [](Project &p) { p.lists[2].note = QStringLiteral("A \"note\""); }},
        {"swap", [](Project &p) { p.lists.swapItemsAt(0, 2); }},
        {"list gone", [](Project &p) { p.lists.removeAt(0); }},
        {"ideas", [&](Project &p) { p.ideas.append(makeItem(QStringLiteral("Idea"))); }},
        {"logo", [](Project &p) { p.logo = QByteArray("another image"); }},
        {"sessions", [&](Project &p) { p.sessions.append(WorkSession{QUuid::createUuid(), now, 30}); }},
        {"name and a list", [](Project &p) {
             p.name = QStringLiteral("Renamed");
             p.lists[0].items.first().isDone = !p.lists[0].items.first().isDone;
         }},
    };
    // Changes pile up: each starts from the library the one before it left. After the swap and the
    // removal, for example, the list that had index 1 is at index 0.
    for (const auto &c : changes) {
        c.change(library.projects[0]);
        ASSERT_TRUE(Access::commit(store(), library));
        SCOPED_TRACE(c.what);
        // The step number is the same for all of these; the trace names the change that failed.
        expectFullEncode(5);
    }
    // The list with the negative zero outlived the swap and the removal, so its sign must still be
    // in the file.
    EXPECT_TRUE(fileBytes().contains("\"createdAt\":-0.0"));

    // The trash and the unassigned sessions changing alone, every project's text reused.
    library.unassigned.append(WorkSession{QUuid::createUuid(), now, 90});
    ASSERT_TRUE(Access::commit(store(), library));
    expectFullEncode(6);
    DeletedEntry entry;
    entry.id = QUuid::createUuid();
    entry.deletedAt = now;
    entry.projectID = library.projects[0].id;
    entry.projectName = library.projects[0].name;
    // Copies the task as it stands after the changes above; the project keeps its own.
    entry.task = library.projects[0].lists[0].items[0];
    library.trash.prepend(entry);
    ASSERT_TRUE(Access::commit(store(), library));
    expectFullEncode(7);
    // Going back to an empty list must remove the session's text from the file too.
    library.unassigned.clear();
    ASSERT_TRUE(Access::commit(store(), library));
    expectFullEncode(8);

    // A store that loaded its file encodes everything once, then reuses.
    close();
    open();
    // The first save after loading, with no text from an earlier save to draw on. The rename after
    // it touches another project, so the one renamed here can be reused.
    store().renameList(store().committed().projects[0].lists[0].id, QStringLiteral("Renamed"));
    expectFullEncode(9);
    store().renameList(store().committed().projects[1].lists[0].id, QStringLiteral("Renamed too"));
    expectFullEncode(10);
}

} // namespace
