/*
 * Checks how the store names, adds, configures, reorders and deletes projects. Names are compared
 * in a folded form, which decides whether a project can be added or renamed. Completing or
 * deleting a project also ends its running timer and logs the session first, so the logged time is
 * already in the project when the edit or the trash entry is made. One fixture has three projects
 * with telling names, the other has four with single letters for checking the order. Results are
 * read from the committed library, the undo stack, the revision and the library on file.
 */
#include "store_fixture.h"

#include <QSet>

namespace {

using Access = StoreTestAccess;

// Projects "Work Notes", "Café" and the completed "home".
class ProjectsTest : public StoreTest {
protected:
    void SetUp() override
    {
        Project home = makeProject(QStringLiteral("home"), {makeList(QStringLiteral("L"))});
        // A completed project still holds on to its name, which the tests for taken names rely on.
        home.isCompleted = true;
        // Gives one project a logo from the start, so a configure call without a logo argument has
        // something to keep.
        home.logo = QByteArray("png");
        Store::Library library;
        library.projects = {makeProject(QStringLiteral("Work Notes")), makeProject(QStringLiteral("Caf\u00e9")), home};
        open();
        ASSERT_TRUE(Access::commit(store(), library));
    }

    // Refers into the committed library, which a store call may replace. The tests therefore copy
    // a project or ask again after a change.
    const QList<Project> &projects() { return store().committed().projects; }
    QStringList names()
    {
        QStringList result;
        for (const Project &p : projects())
            result.append(p.name);
        return result;
    }
    qsizetype entries() { return Access::undoStack(store()).size(); }
    std::optional<Store::Revision> revision() { return Access::revision(store()); }
    // Tells an id that was merely returned from one that belongs to a project, since addProject
    // also returns an id when it adds nothing.
    bool isProject(const QUuid &id)
    {
        return std::any_of(projects().cbegin(), projects().cend(), [&](const Project &p) { return p.id == id; });
    }
};

// Two names collide when they are equal after trimming, collapsing white space and folding case
// and width. A blank name is never available.
TEST_F(ProjectsTest, NamesAreUniqueUpToCaseWidthAndWhiteSpace)
{
    struct Case {
        // UTF-16 literals with escapes fix the exact code points, so the composed and the
        // decomposed "é" stay distinct in the source.
        const char16_t *name;
        bool available;
    };
    const Case cases[] = {
        {u"  work   notes ", false},
        {u"WORK\tNOTES", false},
        {u"Work\u00a0\u2003Notes\n", false},     // any Unicode white space
        {u"\uff37ork notes", false},              // full-width W
        {u"\uff37\uff2f\uff32\uff2b notes", false},
        {u"Worknotes", true},
        {u"Work Notes 2", true},
        {u"Cafe", true},                          // diacritics are not folded
        {u"CAF\u00c9", false},
        {u"cafe\u0301", false},                   // canonically equivalent
        {u"Home", false},                         // completed projects count
        {u"", false},
        {u"   ", false},
        {u"\u3000", false},                       // an ideographic space is blank too
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(store().projectNameAvailable(name, std::nullopt), c.available) << name.toStdString();
    }
    // A project never collides with itself.
    EXPECT_TRUE(store().projectNameAvailable(QStringLiteral("WORK NOTES"), projects()[0].id));
    // The id exempts only that project's own name. "HOME" still collides with the completed
    // "home".
    EXPECT_FALSE(store().projectNameAvailable(QStringLiteral("HOME"), projects()[0].id));
    // The exemption does not extend to blank names.
    EXPECT_FALSE(store().projectNameAvailable(QStringLiteral("   "), projects()[0].id));
}

// Case folding is full: ß matches ss, and half-width kana match full-width ones.
TEST_F(ProjectsTest, CaseFoldingIsFullAndWidthCoversKana)
{
    store().addProject(QStringLiteral("Stra\u00dfe"));
    store().addProject(QStringLiteral("\u30ac\u30a4\u30c9")); // ガイド
    EXPECT_FALSE(store().projectNameAvailable(QStringLiteral("STRASSE"), std::nullopt));
    EXPECT_FALSE(store().projectNameAvailable(QStringLiteral("strasse"), std::nullopt));
    // Five half-width characters match three full-width ones: each voiced sound mark has to
    // combine with the kana before it, so folding the width character by character would not be
    // enough.
    EXPECT_FALSE(store().projectNameAvailable(QStringLiteral("\uff76\uff9e\uff72\uff84\uff9e"), std::nullopt)); // ｶﾞｲﾄﾞ
    // The folded name is "strasse" with a double s, so a single s is a different name.
    EXPECT_TRUE(store().projectNameAvailable(QStringLiteral("Strase"), std::nullopt));
}

TEST_F(ProjectsTest, AddProjectTrimsAndStartsWithOneList)
{
    // Starts from an empty library, because "Work Notes" is already taken in the one from the
    // setup.
    ASSERT_TRUE(Access::commit(store(), Store::Library{}));
    now += 50;
    const QUuid id = store().addProject(QStringLiteral("  Work   Notes "));

    ASSERT_EQ(projects().size(), 1);
    const Project &added = projects()[0];
    EXPECT_EQ(added.id, id);
    // Only the ends are trimmed. The three inner spaces are stored as typed, although the
    // comparison of names treats them as one.
    EXPECT_EQ(added.name, QStringLiteral("Work   Notes"));
    EXPECT_EQ(added.lastWorkedAt, now);
    EXPECT_FALSE(added.background || added.emoji || added.logo || added.isCompleted);
    EXPECT_TRUE(added.ideas.isEmpty());
    EXPECT_TRUE(added.sessions.isEmpty());
    EXPECT_EQ(added.earlierSeconds, 0);
    ASSERT_EQ(added.lists.size(), 1);
    EXPECT_EQ(added.lists[0].title, QStringLiteral("To Do"));
    EXPECT_EQ(added.lists[0].createdAt, now);
    // The project is stamped as worked on, but its first list has only its creation time.
    EXPECT_FALSE(added.lists[0].lastWorkedAt || added.lists[0].note || added.lists[0].background
                 || added.lists[0].deadline);
    EXPECT_TRUE(added.lists[0].items.isEmpty());
    EXPECT_EQ(store().undoLabel(), QStringLiteral("New Project"));
    EXPECT_EQ(fileLibrary().projects, projects());

    const auto before = revision();
    // This name folds to the same form as "Work   Notes", so the existing project's id comes back
    // and nothing is saved.
    EXPECT_EQ(store().addProject(QStringLiteral("work notes")), id);
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(projects().size(), 1);
}

TEST_F(ProjectsTest, AddProjectWithATakenOrBlankNameSavesNothing)
{
    const auto before = revision();
    EXPECT_EQ(store().addProject(QStringLiteral("Home")), projects()[2].id); // the completed "home"
    EXPECT_EQ(store().addProject(QStringLiteral("\uff37ork notes")), projects()[0].id);
    // A blank name matches no project whose id could be returned, so the caller gets a non-null id
    // that belongs to none.
    const QUuid blank = store().addProject(QStringLiteral("   "));
    EXPECT_FALSE(blank.isNull());
    EXPECT_FALSE(isProject(blank));
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(entries(), 0);

    // Without the accent the name differs from "Café", so this one is added, after the existing
    // projects.
    const QUuid cafe = store().addProject(QStringLiteral("Cafe"));
    EXPECT_TRUE(isProject(cafe));
    EXPECT_EQ(projects().last().name, QStringLiteral("Cafe"));
}

// However many fields one call changes, a single undo takes them all back together.
TEST_F(ProjectsTest, ConfigureSetsEveryFieldUnderOneEntry)
{
    const QUuid id = projects()[0].id;
    // The new name differs from the old one only in case and outer white space. That is allowed
    // because the project's own name is left out of the comparison.
    store().configureProject(id, QStringLiteral(" work notes\n"), QStringLiteral("\U0001F4DD"), true,
                             QStringLiteral("mint"), QByteArray("logo"));
    const Project &p = projects()[0];
    EXPECT_EQ(p.name, QStringLiteral("work notes")); // its own name in another case
    EXPECT_EQ(p.emoji, QStringLiteral("\U0001F4DD"));
    EXPECT_EQ(p.background, QStringLiteral("mint"));
    EXPECT_EQ(p.logo, QByteArray("logo"));
    EXPECT_TRUE(p.isCompleted);
    EXPECT_EQ(p.lastWorkedAt, now);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Edit Project"));
    EXPECT_EQ(entries(), 1);

    // Values are stored as given: an empty emoji stays an empty emoji, absent ones clear.
    store().configureProject(id, QStringLiteral("Notes"), QStringLiteral(""), false, std::nullopt, std::nullopt);
    EXPECT_EQ(projects()[0].emoji, QStringLiteral(""));
    // With the logo passed explicitly, an absent value removes it; the shorter call without that
    // argument keeps it.
    EXPECT_FALSE(projects()[0].background || projects()[0].logo || projects()[0].isCompleted);

    // Takes back only the second call, so the values of the first one return, logo included.
    store().undo();
    EXPECT_EQ(projects()[0].name, QStringLiteral("work notes"));
    EXPECT_EQ(projects()[0].logo, QByteArray("logo"));
}

TEST_F(ProjectsTest, ShortConfigureKeepsTheLogo)
{
    // A copy, so the id and the name passed below do not refer into the library being changed.
    const Project home = projects()[2];
    store().configureProject(home.id, home.name, QStringLiteral("H"), false, QStringLiteral("rose"));
    EXPECT_FALSE(projects()[2].isCompleted);
    EXPECT_EQ(projects()[2].logo, QByteArray("png"));
    EXPECT_EQ(projects()[2].emoji, QStringLiteral("H"));
}

TEST_F(ProjectsTest, ConfigureRefusesTakenNamesAndUnknownIds)
{
    const auto before = revision();
    // The first two calls fail on the name, one taken by the completed project and one blank. The
    // other two use a free name, so there the unknown id is the reason, with and without the logo
    // argument.
    store().configureProject(projects()[0].id, QStringLiteral("HOME"), std::nullopt, false, std::nullopt);
    store().configureProject(projects()[0].id, QStringLiteral("  "), std::nullopt, false, std::nullopt);
    store().configureProject(QUuid::createUuid(), QStringLiteral("Fresh"), std::nullopt, false, std::nullopt);
    store().configureProject(QUuid::createUuid(), QStringLiteral("Fresh"), std::nullopt, true, std::nullopt,
                             std::nullopt);
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Work Notes"), QStringLiteral("Caf\u00e9"), QStringLiteral("home")}));
}

TEST_F(ProjectsTest, CompletingAProjectStopsOnlyItsOwnTimer)
{
    const QUuid id = projects()[0].id;
    store().startTimer(id);
    // The timer runs for 600 seconds and is then paused for 300. The pause must not count, so 600
    // is the time logged later.
    now += 600;
    store().pauseTimer();
    now += 300;

    // Editing the running project without completing it leaves the timer alone.
    store().configureProject(id, QStringLiteral("Work Notes"), QStringLiteral("W"), false, std::nullopt);
    EXPECT_EQ(store().activeProjectID(), id);
    EXPECT_TRUE(projects()[0].sessions.isEmpty());

    store().configureProject(id, QStringLiteral("Work Notes"), QStringLiteral("W"), true, std::nullopt);
    EXPECT_FALSE(store().activeProjectID());
    EXPECT_TRUE(projects()[0].isCompleted);
    ASSERT_EQ(projects()[0].sessions.size(), 1);
    EXPECT_EQ(projects()[0].sessions[0].seconds, 600); // the paused session, logged before the edit
    EXPECT_EQ(fileLibrary().projects[0].sessions, projects()[0].sessions);
    // The two entries are the two configure calls: the first changed the emoji, the second
    // completed the project.
    EXPECT_EQ(entries(), 2); // the stop itself records nothing
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Edit Project"));

    // Undoing the completion keeps the logged time.
    store().undo();
    // The session was logged outside the history, so undoing the edit goes back to a state that
    // already contains it.
    EXPECT_FALSE(projects()[0].isCompleted);
    EXPECT_EQ(projects()[0].sessions.size(), 1);

    // Today's timer runs for everything: completing a project leaves it running.
    store().startTimer(Store::todayID);
    store().configureProject(projects()[1].id, projects()[1].name, std::nullopt, true, std::nullopt);
    EXPECT_TRUE(projects()[1].isCompleted);
    EXPECT_EQ(store().activeProjectID(), Store::todayID);
    // Reopening a completed project must not stop Today's timer either.
    store().configureProject(projects()[2].id, projects()[2].name, std::nullopt, false, std::nullopt);
    EXPECT_FALSE(projects()[2].isCompleted);
    EXPECT_EQ(store().activeProjectID(), Store::todayID);
}

// Views pass the fields of the committed project itself; the timer's stop replaces that record.
TEST_F(ProjectsTest, CompletingWithTheCommittedFieldsAsArguments)
{
    store().startTimer(projects()[1].id);
    now += 60;
    const Project &cafe = projects()[1];
    // The id, the name and the logo refer into the record that stopping the timer replaces, so the
    // call has to work even though its arguments change underneath it. Do not read `cafe` after
    // this; the checks fetch the project again.
    store().configureProject(cafe.id, cafe.name, QStringLiteral("\u2615"), true, QStringLiteral("mint"), cafe.logo);
    ASSERT_EQ(projects().size(), 3);
    EXPECT_FALSE(store().activeProjectID());
    EXPECT_EQ(projects()[1].name, QStringLiteral("Caf\u00e9"));
    EXPECT_TRUE(projects()[1].isCompleted);
    EXPECT_EQ(projects()[1].emoji, QStringLiteral("\u2615"));
    // The minute on the timer was logged to this project before the edit, and the edit kept it.
    EXPECT_EQ(projects()[1].sessions.size(), 1);
}

TEST_F(ProjectsTest, DeletingTheTimersProjectLogsItsSessionIntoTheTrash)
{
    const QUuid id = projects()[1].id;
    store().startTimer(Store::todayID);
    // Deleting a project ends only that project's own timer.
    store().deleteProject(projects()[0].id); // Today's session is not touched
    EXPECT_EQ(store().activeProjectID(), Store::todayID);

    store().startTimer(id); // switching logs Today's time elsewhere
    now += 900;
    store().deleteProject(id);
    EXPECT_FALSE(store().activeProjectID());
    EXPECT_FALSE(fileLibrary().session);
    // Both deletions are in the trash with the newest first, so index 0 is "Café".
    ASSERT_EQ(store().committed().trash.size(), 2);
    // A copy, because the undo and the redo below change the trash it is taken from.
    const DeletedEntry entry = store().committed().trash[0];
    ASSERT_TRUE(entry.project);
    ASSERT_EQ(entry.project->sessions.size(), 1);
    EXPECT_EQ(entry.project->sessions[0].seconds, 900);

    // Undo and restore both bring the project back with the logged session.
    store().undo();
    // Only the last deletion is undone; "Work Notes" stays in the trash.
    ASSERT_EQ(names(), (QStringList{QStringLiteral("Caf\u00e9"), QStringLiteral("home")}));
    EXPECT_EQ(projects()[0].sessions, entry.project->sessions);
    // Deletes the project again with the same trash entry, so the id remembered above still finds
    // it for the restore.
    store().redo();
    ASSERT_TRUE(store().restoreDeleted(entry.id));
    // Restoring keeps the project's id and puts it at index 0, where it stood when it was deleted.
    EXPECT_EQ(projects()[0].id, id);
    EXPECT_EQ(projects()[0].sessions, entry.project->sessions);
}

class MoveProjectsTest : public StoreTest {
protected:
    // Also called by hand from a test that needs a fresh library for each of its cases.
    void SetUp() override
    {
        Store::Library library;
        for (const char *name : {"A", "B", "C", "D"})
            library.projects.append(makeProject(QString::fromLatin1(name)));
        open();
        ASSERT_TRUE(Access::commit(store(), library));
    }

    // Ids are looked up by name at the time of the call, because every setup builds the projects
    // anew. A name such as "?" gives an id that matches nothing.
    QUuid id(const char *name)
    {
        for (const Project &p : store().committed().projects) {
            if (p.name == QLatin1String(name))
                return p.id;
        }
        return QUuid::createUuid(); // names no project
    }
    // Keeps the order of the names, which stands for the order in which a view shows the projects.
    QList<QUuid> ids(const QList<const char *> &names)
    {
        QList<QUuid> result;
        for (const char *name : names)
            result.append(id(name));
        return result;
    }
    // The names are single letters, so joining them shows the order as a short string such as
    // "DBAC".
    QString order()
    {
        QString result;
        for (const Project &p : store().committed().projects)
            result += p.name;
        return result;
    }
};

// The ids are first reordered among themselves by the offsets and the destination, then written
// into the positions those projects already hold. Projects that are not shown never move.
TEST_F(MoveProjectsTest, ShownProjectsTakeTheirOwnPositionsInTheNewOrder)
{
    struct Case {
        QList<const char *> shown;
        QSet<qsizetype> offsets;
        qsizetype destination;
        const char *order;
    };
    // In the first case D moves to the front of A, C, D, which gives D, A, C. These go into
    // positions 0, 2 and 3, around the hidden B at 1. A move that does not fit is left out, but
    // the ids are still written in the order given: B, A with destination 9 turns ABCD into BACD.
    const QList<Case> cases = {
        {{"A", "C", "D"}, {2}, 0, "DBAC"},        // B is hidden and keeps its place
        {{"A", "B", "C", "D"}, {0, 1}, 4, "CDAB"}, // to the end
        {{"A", "B", "C", "D"}, {0, 2}, 2, "BACD"}, // before the element at the destination
        {{"A", "B", "C", "D"}, {3}, 1, "ADBC"},
        {{"D", "C"}, {}, 0, "ABDC"},                // no offsets: written in the order of the ids
        {{"B", "A"}, {0}, 9, "BACD"},               // destination beyond the ids: likewise
        {{"A", "B"}, {2}, 0, "ABCD"},               // an offset beyond the ids: likewise
        {{"A", "?", "C"}, {2}, 0, "CBAD"},          // an id naming no project is skipped
    };
    for (const Case &c : cases) {
        // Opens the store and commits A, B, C, D again, so no case starts from the order left by
        // the one before.
        SetUp();
        store().moveProjects(ids(c.shown), c.offsets, c.destination);
        EXPECT_EQ(order(), QLatin1String(c.order)) << c.order;
        EXPECT_EQ(fileLibrary().projects, store().committed().projects);
    }
}

TEST_F(MoveProjectsTest, RecordsOnlyARealReorder)
{
    store().moveProjects(ids({"A", "B", "C", "D"}), {3}, 0);
    EXPECT_EQ(order(), QStringLiteral("DABC"));
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Reorder Projects"));
    for (const Project &p : store().committed().projects)
        EXPECT_FALSE(p.lastWorkedAt) << "a new order marks nothing as worked on";

    // The same order again is saved but records nothing.
    const auto before = Access::revision(store());
    // The ids are already in the committed order and nothing is moved, so the content stays the
    // same. The revision changes with the save, but the history still has just the first move.
    store().moveProjects(ids({"D", "A", "B", "C"}), {}, 0);
    EXPECT_NE(Access::revision(store()), before);
    EXPECT_EQ(Access::undoStack(store()).size(), 1);

    store().undo();
    EXPECT_EQ(order(), QStringLiteral("ABCD"));
}

TEST_F(MoveProjectsTest, AnIdShownTwiceChangesNothing)
{
    const auto before = Access::revision(store());
    // The offset and the destination fit three ids, so the repeated A is the reason for the
    // refusal. Unlike a move that does not fit, this is not even saved.
    store().moveProjects(ids({"A", "B", "A"}), {0}, 3);
    EXPECT_EQ(Access::revision(store()), before);
    EXPECT_EQ(order(), QStringLiteral("ABCD"));
}

TEST_F(ProjectsTest, DeleteProjectTrashesItAndUndoBringsItBack)
{
    // A copy taken before the deletion, to compare with the trash entry and with the project after
    // the undo.
    const Project cafe = projects()[1];
    now += 7;
    store().deleteProject(cafe.id);

    EXPECT_EQ(names(), (QStringList{QStringLiteral("Work Notes"), QStringLiteral("home")}));
    EXPECT_EQ(store().undoLabel(), QStringLiteral("Delete Project"));
    ASSERT_TRUE(store().notice());
    EXPECT_EQ(store().notice()->text, QStringLiteral("Project deleted"));
    ASSERT_EQ(store().committed().trash.size(), 1);
    const DeletedEntry &entry = store().committed().trash[0];
    EXPECT_FALSE(entry.id.isNull());
    EXPECT_EQ(entry.deletedAt, now);
    EXPECT_EQ(entry.projectID, cafe.id);
    EXPECT_EQ(entry.projectName, cafe.name);
    // The old position, between "Work Notes" and "home".
    EXPECT_EQ(entry.index, 1);
    EXPECT_EQ(entry.project, cafe);
    // An entry for a project fills in only the project; the fields for lists and tasks stay unset.
    EXPECT_FALSE(entry.listID || entry.listName || entry.list || entry.task);
    EXPECT_EQ(fileLibrary().trash, store().committed().trash);

    // The name is free again while the project waits in the trash.
    EXPECT_TRUE(store().projectNameAvailable(QStringLiteral("cafe\u0301"), std::nullopt));

    store().undo();
    EXPECT_EQ(projects()[1], cafe);
    EXPECT_TRUE(store().committed().trash.isEmpty());
    // The notice goes with the undo, since the deletion it announces no longer stands.
    EXPECT_FALSE(store().notice());
}

TEST_F(ProjectsTest, DeletingEveryProjectLeavesAnEmptyLibrary)
{
    // Deleting from the back keeps the positions of the remaining projects, so the next two
    // indices are still right.
    store().deleteProject(projects()[2].id);
    store().deleteProject(projects()[1].id);
    store().deleteProject(projects()[0].id);
    EXPECT_TRUE(projects().isEmpty());
    ASSERT_EQ(store().committed().trash.size(), 3);
    EXPECT_EQ(store().committed().trash[0].projectName, QStringLiteral("Work Notes")); // newest first
    // "Work Notes" went last and was the only project left, so its position was 0.
    EXPECT_EQ(store().committed().trash[0].index, 0);
    EXPECT_TRUE(fileLibrary().projects.isEmpty());
}

TEST_F(ProjectsTest, DeletingAnUnknownProjectAnnouncesNothing)
{
    // An earlier entry to undo shows that the calls below leave the history alone. The new project
    // goes to the end, so index 2 is still "home" with its list.
    store().addProject(QStringLiteral("Older edit"));
    const auto before = revision();
    store().deleteProject(QUuid::createUuid());
    store().deleteProject(projects()[2].lists[0].id); // a list id
    EXPECT_FALSE(store().notice());
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(store().undoLabel(), QStringLiteral("New Project"));
}

} // namespace
