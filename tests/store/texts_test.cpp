/*
 * Feeds awkward Unicode texts through the store's operations and compares what comes back from
 * memory, from the library file and from a store opened again on that file. Lone surrogates must
 * come back as U+FFFD, while valid pairs and a leading U+FEFF inside a text must survive. A
 * byte-order mark in front of the whole file is a different matter: it is skipped on loading and
 * absent from what the store writes next. The tests share one small library that SetUp commits,
 * and they close the store before opening it again.
 */
#include "store_fixture.h"

#include <QDir>
#include <QFile>

namespace {

using Access = StoreTestAccess;

const QString replacement = QString(QChar(QChar::ReplacementCharacter));

// Texts keep every character they were saved with, in the store, in the file and at the next start.
class TextsTest : public StoreTest {
protected:
    void SetUp() override
    {
        // One project with one list and one task, so the index 0 lookups in the tests have
        // something to find.
        open();
        Store::Library library;
        library.projects = {makeProject(QStringLiteral("Home"), {makeList(QStringLiteral("A"), {makeItem(QStringLiteral("one"))})})};
        ASSERT_TRUE(Access::commit(store(), library));
    }

    // Looks the project up again on every call, which keeps it usable after close() and open(); a
    // reference kept from before a restart would not be.
    const Project &home() { return store().committed().projects[0]; }
    const TodoList &list() { return home().lists[0]; }

    // What a text entered through each operation reads as: in the store, in the file, after a restart.
    struct Seen {
        QString stored;
        QString inFile;
        QString atNextStart;
    };
    template<typename Enter, typename Read>
    Seen enter(Enter &&enterText, Read &&read)
    {
        // The order matters: the file is read while the store is still open, so the text must be
        // on disk once the operation returns, not merely after closing. The store is left open
        // again for the next case.
        enterText();
        Seen seen;
        seen.stored = read(store().committed());
        seen.inFile = read(fileLibrary());
        close();
        open();
        seen.atNextStart = read(store().committed());
        return seen;
    }
};

TEST_F(TextsTest, ALoneSurrogateBecomesTheReplacementCharacterWhereverTextEntersTheStore)
{
    const QString high = QString(QChar(0xd83d));
    const QString low = QString(QChar(0xde80));
    const QString pair = high + low;
    // A lone unit at the start, the end, between others; a pair stays a pair.
    const QString typed = low + QStringLiteral("a") + high + QStringLiteral("b\n") + pair + high;
    // Each lone unit turns into exactly one U+FFFD, so the length stays at 8 code units. The last
    // high surrogate follows a complete pair and is therefore alone too.
    const QString kept = replacement + QStringLiteral("a") + replacement + QStringLiteral("b\n") + pair + replacement;

    // An operation that puts the text into the store, and the way to find that text again in any
    // copy of the library.
    struct Case {
        const char *name;
        std::function<void(Store &, const QString &)> enter;
        std::function<QString(const Store::Library &)> read;
    };
    // The cases run in order on one library, each starting from what the earlier ones left behind.
    // Ids are therefore looked up when the operation runs and not stored in the table.
    const Case cases[] = {
        {"task text", [](Store &s, const QString &t) { s.updateItem(s.committed().projects[0].lists[0].items[0].id, t); },
         [](const Store::Library &l) { return l.projects[0].lists[0].items[0].text; }},
        {"new task", [](Store &s, const QString &t) { s.addItem(s.committed().projects[0].lists[0].id, t); },
         [](const Store::Library &l) { return l.projects[0].lists[0].items.last().text; }},
        {"new idea", [](Store &s, const QString &t) { s.addIdea(s.committed().projects[0].id, t); },
         [](const Store::Library &l) { return l.projects[0].ideas.last().text; }},
        {"list title", [](Store &s, const QString &t) { s.renameList(s.committed().projects[0].lists[0].id, t); },
         [](const Store::Library &l) { return l.projects[0].lists[0].title; }},
        {"new list", [](Store &s, const QString &t) { s.addList(s.committed().projects[0].id, t); },
         [](const Store::Library &l) { return l.projects[0].lists[0].title; }},
        {"note", [](Store &s, const QString &t) { s.setNote(s.committed().projects[0].lists[0].id, t); },
         [](const Store::Library &l) { return l.projects[0].lists[0].note.value_or(QString()); }},
        {"project name", [](Store &s, const QString &t) { s.configureProject(s.committed().projects[0].id, t, t, false, std::nullopt); },
         [](const Store::Library &l) { return l.projects[0].name + l.projects[0].emoji.value_or(QString()); }},
        {"new project", [](Store &s, const QString &t) { s.addProject(QStringLiteral("New ") + t); },
         [](const Store::Library &l) { return l.projects.last().name; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Seen seen = enter([&] { c.enter(store(), typed); }, c.read);
        // The project case enters the text as both name and emoji and reads the two joined, so it
        // expects the kept text twice; the new project has a prefix of its own.
        const QString expected = QString(c.name) == QLatin1String("project name") ? kept + kept
            : QString(c.name) == QLatin1String("new project")                     ? QStringLiteral("New ") + kept
                                                                                   : kept;
        EXPECT_EQ(seen.stored, expected);
        EXPECT_EQ(seen.inFile, expected);
        EXPECT_EQ(seen.atNextStart, expected);
        // A question mark is a common substitute in lossy text conversions, and none of the texts
        // here contains one.
        EXPECT_FALSE(fileBytes().contains('?'));
    }
}

TEST_F(TextsTest, ALeadingByteOrderMarkCharacterIsKeptAcrossAStart)
{
    const QString bom = QString(QChar(0xfeff));
    store().addProject(bom + QStringLiteral("Home"));
    // A name made of nothing but the mark is still a name: the project is neither refused nor
    // stored with an empty name.
    store().addProject(bom);
    store().updateItem(list().items[0].id, bom + QStringLiteral("one"));
    close();
    open();
    // The project from SetUp comes first, followed by the two added ones in the order they were
    // added.
    ASSERT_EQ(store().committed().projects.size(), 3);
    EXPECT_EQ(store().committed().projects[0].name, QStringLiteral("Home"));
    EXPECT_EQ(store().committed().projects[1].name, bom + QStringLiteral("Home"));
    EXPECT_EQ(store().committed().projects[2].name, bom);
    EXPECT_EQ(list().items[0].text, bom + QStringLiteral("one"));
}

// A library file an editor saved with a byte-order mark in front.
TEST_F(TextsTest, ALibraryFileThatBeginsWithAByteOrderMarkLoads)
{
    // The file is replaced while no store is open, so the open() below is what reads it.
    close();
    const QByteArray document = "\xEF\xBB\xBF"
                                R"({"projects":[{"id":"00000000-0000-4000-8000-000000000001","name":"Hand edited",)"
                                R"("earlierSeconds":0,"lists":[]}]})";
    writeFile(libraryPath(), document);
    open();
    // Loading must count as a plain success: no message, no read failure, and no file set aside
    // under an "unreadable-" name.
    EXPECT_FALSE(store().errorMessage());
    EXPECT_FALSE(Access::readFailure(store()));
    ASSERT_EQ(store().committed().projects.size(), 1);
    EXPECT_EQ(home().name, QStringLiteral("Hand edited"));
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("unreadable-*")}).isEmpty());
    // The writer never writes one.
    store().addProject(QStringLiteral("Next"));
    // The file was rewritten by adding a project, and its first byte is now the opening brace.
    EXPECT_TRUE(fileBytes().startsWith("{\"projects\":"));
}

} // namespace
