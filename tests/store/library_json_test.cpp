/*
 * Checks how libraryjson::write turns a Store::Library into JSON bytes and how libraryjson::read
 * turns such bytes back into records or refuses them. Small helpers wrap one project, task, trash
 * entry or session in the smallest document that can hold it, so a test spells out just the part
 * it is about. Success goes through readOk, writeOk and roundTrip; refusals call read or write
 * directly and often compare the exact error text. A parameterised suite runs one table of
 * unreadable documents, and a fixture at the end shares one large library and its written text
 * between tests of threaded reading. Many checks compare whole bytes or double bit patterns, so a
 * change in key order, letter case or number format shows up here.
 */
#include "fixture_library.h"
#include "library_json.h"

#include "uuid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// These ids are repeated literally in many raw JSON strings below, because a raw string cannot
// splice in a constant. Changing one here means changing the matching literals too, for example in
// the test of an escaped UUID, which compares the result with projectID.
const char *const projectID = "00000000-0000-4000-8000-000000000001";
const char *const listID = "00000000-0000-4000-8000-000000000002";
const char *const itemID = "00000000-0000-4000-8000-000000000003";

QByteArray utf8(const char *text)
{
    // The length is found by looking for the terminating NUL, so a text with a NUL inside would be
    // cut there; bytesOf takes the length from the array type instead.
    return QByteArray(text);
}

// Bytes of a literal that may hold NULs.
template<size_t N>
QByteArray bytesOf(const char (&text)[N])
{
    // N counts the terminator the compiler adds, hence the minus one. "{\"projects\":[]}\0" is an
    // array of 17 characters: 15 of JSON, the explicit NUL and the terminator. The result has 16
    // bytes and still ends in the explicit NUL.
    return QByteArray(text, N - 1);
}

// GoogleTest's ASSERT macros need a function that returns void, so a failed read is recorded with
// EXPECT and an empty library is handed back. The calling test runs on after that; an ASSERT_EQ on
// a size before indexing is what stops it from reaching into an empty list.
Store::Library readOk(const QByteArray &json)
{
    QString error;
    auto library = libraryjson::read(json, &error);
    EXPECT_TRUE(library.has_value()) << error.toStdString() << "\n" << json.toStdString();
    return library.value_or(Store::Library{});
}

// On failure the test is marked failed and empty bytes are returned. Passing those on to readOk
// adds a second failure, since an empty document is not readable.
QByteArray writeOk(const Store::Library &library)
{
    QString error;
    auto bytes = libraryjson::write(library, &error);
    EXPECT_TRUE(bytes.has_value()) << error.toStdString();
    return bytes.value_or(QByteArray());
}

// Both halves check for success themselves, so a caller needs to compare just the records.
Store::Library roundTrip(const Store::Library &library)
{
    return readOk(writeOk(library));
}

// Parses with QJsonDocument instead of libraryjson::read, so checks on written text do not lean on
// the reader that is tested beside it. Should parsing fail, the returned object is empty and
// lookups in it give undefined values.
QJsonObject object(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// A library document of one project whose object is `project`.
QByteArray withProject(const char *project)
{
    // The text is pasted in unchecked, which lets tests pass malformed or incomplete projects on
    // purpose.
    return QByteArray(R"({"projects":[)") + project + "]}";
}

// A library document of one project with one list holding the task `item`.
QByteArray withItem(const char *item)
{
    // The text lands between the brackets of "items", so it may also hold several elements
    // separated by commas; the test of the first fault in key order relies on that. The project
    // and list around it carry the keys they need, which leaves the task as the one possible
    // source of an error.
    return QByteArray(R"({"projects":[{"id":")") + projectID
        + R"(","name":"P","earlierSeconds":0,"lists":[{"id":")" + listID
        + R"(","title":"L","createdAt":1,"items":[)" + item + "]}]}]}";
}

QByteArray withEntry(const char *entry)
{
    // The empty "projects" array has to be there: a document without it is refused before the
    // entry could matter.
    return QByteArray(R"({"projects":[],"trash":[)") + entry + "]}";
}

QByteArray withSession(const char *session)
{
    return QByteArray(R"({"projects":[],"session":)") + session + "}";
}

Project plainProject()
{
    Project project;
    // The dereference relies on projectID being a well-formed UUID. The id is the same on each
    // call, so a library that needs a second project has to give that one another id, as
    // richLibrary does.
    project.id = *uuid::parse(std::string_view(projectID));
    project.name = QStringLiteral("P");
    return project;
}

Store::Library libraryOf(const Project &project)
{
    Store::Library library;
    library.projects = {project};
    return library;
}

TodoItem plainItem(const QString &text)
{
    TodoItem item;
    // The id is random, so two items with the same text are different records. A test that
    // compares after a round trip must keep the item it put in and not build a second one.
    item.id = QUuid::createUuid();
    item.text = text;
    return item;
}

// Compares member by member so that a failure names the field that differs. A field added to
// Store::Session is not covered until it is added here as well.
void expectSameSession(const Store::Session &a, const Store::Session &b)
{
    EXPECT_EQ(a.projectID, b.projectID);
    EXPECT_EQ(a.startedAt, b.startedAt);
    EXPECT_EQ(a.accumulated, b.accumulated);
    EXPECT_EQ(a.resumesAt, b.resumesAt);
    EXPECT_EQ(a.beganAt, b.beganAt);
    EXPECT_EQ(a.awayFrom, b.awayFrom);
    EXPECT_EQ(a.awayTo, b.awayTo);
    EXPECT_EQ(a.awayEarlier, b.awayEarlier);
    EXPECT_EQ(a.marks, b.marks);
    EXPECT_EQ(a.voided, b.voided);
}

// Every field of every record, present where optional, beside records with only what they need.
Store::Library richLibrary()
{
    // The lists, ideas and sessions are filled in before this record is copied into the library
    // and into a trash entry. Both copies are values, so a change made to it after those copies
    // would not reach them.
    Project full = plainProject();
    full.name = QStringLiteral("Full");
    // The fractions used here, such as .75, .5 and .125, are sums of powers of two and therefore
    // exact in a double.
    full.lastWorkedAt = 700001000.75;
    full.background = QStringLiteral("Peach");
    full.emoji = QStringLiteral("📚");
    // The explicit length of 16 is needed because the data holds NUL bytes: without it the array
    // would stop after the first 8.
    full.logo = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    full.isCompleted = true;
    full.earlierSeconds = 3600.5;

    TodoList list;
    list.id = QUuid::createUuid();
    list.title = QStringLiteral("Everything");
    list.createdAt = 699000000.125;
    list.lastWorkedAt = 700000999.5;
    list.note = QStringLiteral("A note\nover two lines");
    list.background = QStringLiteral("Mint");
    list.deadline = 700086400;
    TodoItem open = plainItem(QStringLiteral("Open"));
    TodoItem done = plainItem(QStringLiteral("Done"));
    done.isDone = true;
    done.completedAt = 700000100.25;
    TodoItem rejected = plainItem(QStringLiteral("Rejected"));
    rejected.isRejected = true;
    rejected.closedAt = 700000200.5;
    TodoList other;
    other.id = QUuid::createUuid();
    other.title = QStringLiteral("Other");
    other.createdAt = 1;
    TodoItem moved = plainItem(QStringLiteral("Moved"));
    // The list takes a copy of the moved task before the placeholder is derived from the same
    // variable, so the task and its placeholder end up as separate records.
    other.items = {moved};
    // The placeholder keeps the text of the moved task but gets an id of its own. movedTo names
    // the list that now holds the task and linkedItemID the task itself, so both ids must exist by
    // this point.
    TodoItem placeholder = moved;
    placeholder.id = QUuid::createUuid();
    placeholder.movedTo = other.id;
    placeholder.linkedItemID = moved.id;
    placeholder.closedAt = 700000300;
    list.items = {open, done, rejected, placeholder};
    full.lists = {list, other};
    TodoItem idea = plainItem(QStringLiteral("Idea"));
    idea.isDone = true;
    idea.completedAt = 5;
    full.ideas = {idea, plainItem(QStringLiteral("Another idea"))};
    full.sessions = {WorkSession{QUuid::createUuid(), 700000000, 1500.25}, WorkSession{QUuid::createUuid(), 700003600, 60}};

    Project bare;
    bare.id = QUuid::createUuid();
    bare.name = QStringLiteral("Bare");

    Store::Library library;
    library.projects = {full, bare};

    Store::Session session;
    // Store::todayID stands where a project's id could stand; no project in this library has been
    // given it.
    session.projectID = Store::todayID;
    session.startedAt = 700004000.5;
    session.accumulated = 300;
    session.resumesAt = 700004100;
    session.beganAt = 700003000;
    session.awayFrom = 700003500;
    session.awayTo = 700003700;
    session.awayEarlier = 42;
    // One list of marks has an entry and the other is present but empty, so both forms pass
    // through the round trip. The absent form is tested separately.
    session.marks = QList<Store::Mark>{{full.id, done.id, 120.5, done.completedAt}};
    session.voided = QList<Store::Mark>{};
    library.session = session;

    DeletedEntry entry;
    entry.id = QUuid::createUuid();
    entry.deletedAt = 700000500;
    entry.projectID = full.id;
    entry.projectName = full.name;
    entry.listID = list.id;
    entry.listName = list.title;
    entry.index = 2;
    entry.task = plainItem(QStringLiteral("Deleted"));
    // Starts as a copy of the deleted task's entry and becomes the entry of a deleted project: the
    // list's id and name and the task are cleared and the project is set. It needs a new id, or
    // the two trash entries would share one.
    DeletedEntry gone = entry;
    gone.id = QUuid::createUuid();
    gone.listID.reset();
    gone.listName.reset();
    gone.task.reset();
    gone.project = full;
    gone.index = 0;
    library.trash = {entry, gone};
    library.unassigned = {WorkSession{QUuid::createUuid(), 700002000.5, 900}};
    return library;
}

} // namespace

// The fallback takes the first list that has a background, not simply the first list: list a has
// none, so the project gets "Mint" from b, and "Peach" from c is not considered. The lists keep
// their own values, and a stays without one.
TEST(LibraryJson, MissingProjectBackgroundFallsBackToTheFirstListBackground)
{
    const auto library = readOk(withProject(R"({"id":"00000000-0000-4000-8000-000000000001","name":"P","seconds":0,
        "lists":[
          {"id":"00000000-0000-4000-8000-00000000000a","title":"a","createdAt":1,"items":[]},
          {"id":"00000000-0000-4000-8000-00000000000b","title":"b","createdAt":1,"background":"Mint","items":[]},
          {"id":"00000000-0000-4000-8000-00000000000c","title":"c","createdAt":1,"background":"Peach","items":[]}]})"));
    ASSERT_EQ(library.projects.size(), 1);
    EXPECT_EQ(library.projects[0].background, QStringLiteral("Mint"));
    EXPECT_EQ(library.projects[0].lists[0].background, std::nullopt);
    EXPECT_EQ(library.projects[0].lists[2].background, QStringLiteral("Peach"));
}

// A key that is present with null says that there is no background, while a key that is missing
// asks for the fallback. If null were treated like a missing key, this project would wrongly come
// back with "Mint".
TEST(LibraryJson, NullProjectBackgroundIsAbsentAndListsAreNotConsulted)
{
    const auto library = readOk(withProject(R"({"id":"00000000-0000-4000-8000-000000000001","name":"P","seconds":0,
        "background":null,
        "lists":[{"id":"00000000-0000-4000-8000-00000000000b","title":"b","createdAt":1,"background":"Mint","items":[]}]})"));
    ASSERT_EQ(library.projects.size(), 1);
    EXPECT_EQ(library.projects[0].background, std::nullopt);
    EXPECT_EQ(library.projects[0].lists[0].background, QStringLiteral("Mint"));
}

// The two forms differ because of the reader's fallback. A project without a background has to be
// written with an explicit null, or reading it back would pick up the background of one of its
// lists. Lists have no such fallback, so their key can be left out.
TEST(LibraryJson, AbsentBackgroundsAreWrittenAsNullForProjectsAndLeftOutForLists)
{
    Project project = plainProject();
    TodoList list;
    list.id = QUuid::createUuid();
    list.title = QStringLiteral("L");
    project.lists = {list};
    const QJsonObject written = object(writeOk(libraryOf(project)));
    const QJsonObject p = written[QStringLiteral("projects")].toArray()[0].toObject();
    // Checked before isNull because looking up a missing key gives an undefined value, and the
    // test is about the key being there.
    ASSERT_TRUE(p.contains(QStringLiteral("background")));
    EXPECT_TRUE(p[QStringLiteral("background")].isNull());
    EXPECT_FALSE(p[QStringLiteral("lists")].toArray()[0].toObject().contains(QStringLiteral("background")));

    project.background = QStringLiteral("Slate");
    EXPECT_EQ(roundTrip(libraryOf(project)).projects[0].background, QStringLiteral("Slate"));
}

// Documents that hold just the total under "seconds" have no sessions to explain it, so the whole
// of it becomes earlierSeconds. A null earlierSeconds counts as missing and also falls back, which
// gives 90 in the second document.
TEST(LibraryJson, LegacySecondsBecomeEarlierSeconds)
{
    const auto library = readOk(withProject(
        R"({"id":"00000000-0000-4000-8000-000000000001","name":"P","seconds":3600,"lists":[]})"));
    ASSERT_EQ(library.projects.size(), 1);
    EXPECT_EQ(library.projects[0].earlierSeconds, 3600);
    EXPECT_TRUE(library.projects[0].sessions.isEmpty());

    const auto nullEarlier = readOk(withProject(
        R"({"id":"00000000-0000-4000-8000-000000000001","name":"P","seconds":90,"earlierSeconds":null,"lists":[]})"));
    EXPECT_EQ(nullEarlier.projects[0].earlierSeconds, 90);
}

// "seconds" is written as earlierSeconds plus the sessions, here 60 + 30 + 30 = 120. The reader
// must prefer earlierSeconds: taking the 120 instead would count the sessions twice, and the next
// write would say 180.
TEST(LibraryJson, WrittenSecondsAreTheTotalAndAreNotReadBack)
{
    Project project = plainProject();
    project.earlierSeconds = 60;
    for (int i = 0; i < 2; ++i) {
        WorkSession session;
        session.id = QUuid::createUuid();
        session.start = 700000000 + i * 100;
        session.seconds = 30;
        project.sessions.append(session);
    }
    const QByteArray json = writeOk(libraryOf(project));
    const QJsonObject p = object(json)[QStringLiteral("projects")].toArray()[0].toObject();
    EXPECT_EQ(p[QStringLiteral("seconds")].toDouble(), 120);
    EXPECT_EQ(p[QStringLiteral("earlierSeconds")].toDouble(), 60);

    const auto back = readOk(json);
    EXPECT_EQ(back.projects[0].earlierSeconds, 60);
    EXPECT_EQ(back.projects[0].sessions, project.sessions);
}

TEST(LibraryJson, WrittenSecondsAddSessionsInOrderFromEarlierSeconds)
{
    // Floating-point addition is not associative: the total starts at earlierSeconds.
    Project project = plainProject();
    project.earlierSeconds = 0.1;
    for (const double seconds : {0.2, 0.3}) {
        WorkSession session;
        session.id = QUuid::createUuid();
        session.seconds = seconds;
        project.sessions.append(session);
    }
    const QJsonObject p = object(writeOk(libraryOf(project)))[QStringLiteral("projects")].toArray()[0].toObject();
    // In doubles (0.1 + 0.2) + 0.3 is 0.6000000000000001, while 0.1 + (0.2 + 0.3) is 0.6. Summing
    // the sessions first and adding earlierSeconds afterwards would therefore fail this exact
    // comparison.
    EXPECT_EQ(p[QStringLiteral("seconds")].toDouble(), (0.1 + 0.2) + 0.3);
}

// The key may be missing on reading and then means false, yet the writer puts it out even when it
// is false.
TEST(LibraryJson, MissingIsRejectedReadsFalseAndIsWrittenBack)
{
    const auto library = readOk(withItem(R"({"id":"00000000-0000-4000-8000-000000000003","text":"t","isDone":true})"));
    const TodoItem &item = library.projects[0].lists[0].items[0];
    EXPECT_FALSE(item.isRejected);
    EXPECT_TRUE(item.isDone);
    const QJsonObject written = object(writeOk(library))[QStringLiteral("projects")]
                                    .toArray()[0]
                                    .toObject()[QStringLiteral("lists")]
                                    .toArray()[0]
                                    .toObject()[QStringLiteral("items")]
                                    .toArray()[0]
                                    .toObject();
    // An assertion on the key itself, so that a missing key is told apart from a key with the
    // wrong value.
    ASSERT_TRUE(written.contains(QStringLiteral("isRejected")));
    EXPECT_EQ(written[QStringLiteral("isRejected")], QJsonValue(false));
}

TEST(LibraryJson, LibraryWithOnlyProjects)
{
    const auto library = readOk(R"({"projects":[]})");
    EXPECT_FALSE(library.session.has_value());
    EXPECT_TRUE(library.trash.isEmpty());
    EXPECT_TRUE(library.unassigned.isEmpty());
    // Compares whole bytes, so this also fixes the order of the keys. An absent session leaves its
    // key out, whereas empty trash and unassigned lists are still written as empty arrays.
    EXPECT_EQ(writeOk(library), utf8(R"({"projects":[],"trash":[],"unassigned":[]})"));

    // For these three keys null means the same as leaving the key out. "projects" does not allow
    // this: null there makes the document unreadable.
    const auto nulls = readOk(R"({"projects":[],"session":null,"trash":null,"unassigned":null})");
    EXPECT_FALSE(nulls.session.has_value());
    EXPECT_TRUE(nulls.trash.isEmpty());
}

// id, name, lists and one of the two seconds keys are what a project needs. Everything else takes
// an empty, false or absent value.
TEST(LibraryJson, DefaultsOfAProjectWithOnlyItsRequiredKeys)
{
    const auto library = readOk(withProject(
        R"({"id":"00000000-0000-4000-8000-000000000001","name":"P","earlierSeconds":5,"lists":[]})"));
    const Project &p = library.projects[0];
    EXPECT_FALSE(p.isCompleted);
    EXPECT_TRUE(p.ideas.isEmpty());
    EXPECT_TRUE(p.sessions.isEmpty());
    EXPECT_EQ(p.lastWorkedAt, std::nullopt);
    EXPECT_EQ(p.emoji, std::nullopt);
    EXPECT_EQ(p.logo, std::nullopt);
    EXPECT_EQ(p.earlierSeconds, 5);
}

// isRejected is a plain bool, so its null turns into false and not into an absent value. This
// leniency is for null alone: a 0 in the same place is refused by one of the cases further down.
TEST(LibraryJson, NullOptionalsReadAsAbsent)
{
    const auto library = readOk(withItem(R"({"id":"00000000-0000-4000-8000-000000000003","text":"t","isDone":false,
        "completedAt":null,"isRejected":null,"movedTo":null,"linkedItemID":null,"closedAt":null})"));
    const TodoItem &item = library.projects[0].lists[0].items[0];
    EXPECT_EQ(item.completedAt, std::nullopt);
    EXPECT_FALSE(item.isRejected);
    EXPECT_EQ(item.movedTo, std::nullopt);
    EXPECT_EQ(item.linkedItemID, std::nullopt);
    EXPECT_EQ(item.closedAt, std::nullopt);
}

// Input may use either letter case, output is upper case. The check covers the task's own id as
// well as movedTo, so a reference keeps matching the record it points to after a rewrite.
TEST(LibraryJson, LowerCaseUuidsAreReadAndWrittenUpperCase)
{
    const auto library = readOk(withItem(R"({"id":"abcdef01-2345-4678-9abc-def012345678","text":"t","isDone":false,
        "movedTo":"0000000a-000b-400c-8d00-00000000000e"})"));
    const TodoItem &item = library.projects[0].lists[0].items[0];
    EXPECT_EQ(item.id, QUuid::fromString(QStringLiteral("{abcdef01-2345-4678-9abc-def012345678}")));
    const QByteArray written = writeOk(library);
    EXPECT_TRUE(written.contains("\"ABCDEF01-2345-4678-9ABC-DEF012345678\"")) << written.toStdString();
    EXPECT_TRUE(written.contains("\"0000000A-000B-400C-8D00-00000000000E\"")) << written.toStdString();
    // The byte search is case-sensitive, so this finds a UUID that was copied through in its
    // original lower case.
    EXPECT_FALSE(written.contains("abcdef"));
}

// Puts at least one unknown key into each kind of record in the document: library, project, list,
// task, session in a project, running session, mark and trash entry. Some of the values are
// objects or arrays, which the reader has to step over completely to find the next known key.
TEST(LibraryJson, UnknownKeysAreIgnoredAndNotWrittenBack)
{
    const auto library = readOk(R"({"version":7,"projects":[{"id":"00000000-0000-4000-8000-000000000001","name":"P",
        "earlierSeconds":1,"colour":{"r":1},"lists":[{"id":"00000000-0000-4000-8000-000000000002","title":"L",
        "createdAt":1,"pinned":true,"items":[{"id":"00000000-0000-4000-8000-000000000003","text":"t","isDone":false,
        "priority":[1,2,3]}]}],"sessions":[{"id":"00000000-0000-4000-8000-000000000004","start":1,"seconds":2,"tag":"x"}]}],
        "session":{"projectID":"00000000-0000-4000-8000-000000000001","mode":"focus",
        "marks":[{"projectID":"00000000-0000-4000-8000-000000000001","itemID":"00000000-0000-4000-8000-000000000003",
        "elapsed":3,"note":null}]},
        "trash":[{"id":"00000000-0000-4000-8000-000000000005","deletedAt":1,"projectID":"00000000-0000-4000-8000-000000000001",
        "projectName":"P","index":0,"kind":"task"}],"unassigned":[],"extra":null})");
    ASSERT_EQ(library.projects.size(), 1);
    ASSERT_EQ(library.projects[0].lists[0].items.size(), 1);
    ASSERT_TRUE(library.session.has_value());
    ASSERT_EQ(library.session->marks->size(), 1);
    ASSERT_EQ(library.trash.size(), 1);
    const QByteArray written = writeOk(library);
    // The names are searched for with their quotes, so they match as whole strings. "note" is a
    // known key of a list but unknown in a mark; the list here has no note, so the word must not
    // appear in the output at all.
    for (const char *unknown : {"version", "colour", "pinned", "priority", "tag", "mode", "note", "kind", "extra"})
        EXPECT_FALSE(written.contains(QByteArray("\"") + unknown + "\"")) << unknown;
}

// The keys stand in a different order from the other documents, with the id last, so a reader that
// expects a fixed sequence would fail.
TEST(LibraryJson, KeysReadInAnyOrder)
{
    const auto library = readOk(withItem(
        R"({"closedAt":5,"isDone":false,"isRejected":true,"text":"t","id":"00000000-0000-4000-8000-000000000003"})"));
    const TodoItem &item = library.projects[0].lists[0].items[0];
    EXPECT_TRUE(item.isRejected);
    EXPECT_EQ(item.closedAt, 5);
    EXPECT_EQ(item.text, QStringLiteral("t"));
}

// The logo begins with each of the 256 byte values once, NUL included, so any step that treats it
// as text would change or cut it.
TEST(LibraryJson, LogoRoundTripsAsStandardBase64)
{
    Project project = plainProject();
    QByteArray logo;
    for (int i = 0; i < 256; ++i)
        logo.append(static_cast<char>(i));
    logo.append("\xfb\xff", 2); // '+' and '/' in the encoding, and padding
    project.logo = logo;
    const QByteArray json = writeOk(libraryOf(project));
    const QJsonObject p = object(json)[QStringLiteral("projects")].toArray()[0].toObject();
    // Compares with Qt's own encoder, whose default is the standard alphabet with "=" padding.
    // That is also the form the reader insists on.
    EXPECT_EQ(p[QStringLiteral("logo")].toString().toLatin1(), logo.toBase64());
    EXPECT_EQ(readOk(json).projects[0].logo, logo);

    project.logo = QByteArray();
    // A logo that is present but empty has to stay present: an absent optional compares unequal to
    // an empty QByteArray.
    EXPECT_EQ(roundTrip(libraryOf(project)).projects[0].logo, QByteArray());
}

// An empty list and no list are two different states of a session, so the difference must survive
// in the file: an empty list is written as [] and an absent one leaves its key out.
TEST(LibraryJson, EmptyMarksDifferFromAbsentMarks)
{
    Store::Library library;
    Store::Session session;
    session.projectID = Store::todayID;
    session.marks = QList<Store::Mark>{};
    library.session = session;
    const QByteArray json = writeOk(library);
    EXPECT_TRUE(json.contains("\"marks\":[]")) << json.toStdString();
    EXPECT_FALSE(json.contains("\"voided\""));
    const auto back = readOk(json);
    ASSERT_TRUE(back.session.has_value());
    ASSERT_TRUE(back.session->marks.has_value());
    EXPECT_TRUE(back.session->marks->isEmpty());
    EXPECT_FALSE(back.session->voided.has_value());

    // On reading, null stands for absent, not for an empty list.
    const auto nullMarks = readOk(withSession(R"({"projectID":"700DA100-0000-4000-8000-000000000001","marks":null})"));
    EXPECT_FALSE(nullMarks.session->marks.has_value());
}

// Each optional field of the session is set to a different value, so two fields swapped by the
// writer or the reader would show up. The second mark leaves its last member absent, to cover both
// forms of that as well.
TEST(LibraryJson, SessionRoundTripsEveryField)
{
    Store::Library library;
    Store::Session session;
    session.projectID = QUuid::createUuid();
    session.startedAt = 700000123.25;
    session.accumulated = 61.5;
    session.resumesAt = 700000500.125;
    session.beganAt = 699999000.0625;
    session.awayFrom = 700000200.5;
    session.awayTo = 700000260.75;
    session.awayEarlier = 12.5;
    session.marks = QList<Store::Mark>{{QUuid::createUuid(), QUuid::createUuid(), 10.5, 700000100.5},
                                       {QUuid::createUuid(), QUuid::createUuid(), 20, std::nullopt}};
    session.voided = QList<Store::Mark>{{QUuid::createUuid(), QUuid::createUuid(), 5, 1}};
    library.session = session;
    const auto back = roundTrip(library);
    ASSERT_TRUE(back.session.has_value());
    expectSameSession(*back.session, session);

    // Only the project: a session that is paused with nothing counted.
    const auto bare = readOk(withSession(R"({"projectID":"700da100-0000-4000-8000-000000000001"})"));
    ASSERT_TRUE(bare.session.has_value());
    EXPECT_EQ(bare.session->projectID, Store::todayID);
    EXPECT_FALSE(bare.session->startedAt.has_value());
    EXPECT_FALSE(bare.session->marks.has_value());
    // The absent fields leave no trace in the output, and "session" stands between "projects" and
    // "trash". The id was given in lower case and comes back in upper case.
    EXPECT_EQ(writeOk(bare), utf8(R"({"projects":[],"session":{"projectID":"700DA100-0000-4000-8000-000000000001"},)"
                                  R"("trash":[],"unassigned":[]})"));
}

// After the comparison of records, the library that was read is written once more and must give
// the same bytes. A value that changes a little on each pass, or an order that is not stable, is
// caught there.
TEST(LibraryJson, RichLibraryRoundTripsFieldByField)
{
    const Store::Library library = richLibrary();
    const QByteArray json = writeOk(library);
    const Store::Library back = readOk(json);

    ASSERT_EQ(back.projects.size(), library.projects.size());
    for (qsizetype i = 0; i < library.projects.size(); ++i)
        EXPECT_EQ(back.projects[i], library.projects[i]) << "project " << i;
    EXPECT_EQ(back.trash, library.trash);
    EXPECT_EQ(back.unassigned, library.unassigned);
    ASSERT_TRUE(back.session.has_value());
    expectSameSession(*back.session, *library.session);
    // Writing depends on the records alone.
    EXPECT_EQ(writeOk(back), json);
}

// What an entry holds tells its kind: a project, a list, or a task. A task with listID set was
// deleted from a list; one without it is an idea. The variants are built by copying and adjusting,
// so the order of these steps matters: the task entry inherits the list's id and name from the
// list entry.
TEST(LibraryJson, EveryKindOfTrashEntryRoundTrips)
{
    Project project = plainProject();
    project.lists = {TodoList{QUuid::createUuid(), QStringLiteral("L"), 3, 4, QStringLiteral("n"), QStringLiteral("Mint"),
                              5, {plainItem(QStringLiteral("a"))}}};
    DeletedEntry base;
    base.id = QUuid::createUuid();
    base.deletedAt = 700000000.5;
    base.projectID = project.id;
    base.projectName = project.name;

    DeletedEntry ofProject = base;
    ofProject.project = project;
    ofProject.index = 4;
    DeletedEntry ofList = base;
    ofList.id = QUuid::createUuid();
    ofList.list = project.lists[0];
    ofList.listID = project.lists[0].id;
    ofList.listName = project.lists[0].title;
    // The largest and the smallest 64-bit integers check that the index does not pass through a
    // double. 9223372036854775807 has no exact double; the nearest is one higher and no longer
    // fits the type.
    ofList.index = std::numeric_limits<qint64>::max();
    DeletedEntry ofTask = ofList;
    ofTask.id = QUuid::createUuid();
    // Clears the list itself but keeps listID and listName, which is what a task deleted from a
    // list looks like.
    ofTask.list.reset();
    ofTask.task = plainItem(QStringLiteral("t"));
    ofTask.index = std::numeric_limits<qint64>::min();
    DeletedEntry ofIdea = base;
    ofIdea.id = QUuid::createUuid();
    ofIdea.task = plainItem(QStringLiteral("i"));

    Store::Library library;
    library.trash = {ofProject, ofList, ofTask, ofIdea};
    EXPECT_EQ(roundTrip(library).trash, library.trash);
}

// What counts is the value and not the way it is spelled: 3.0 is a whole number and is accepted,
// while 1.5 is refused by a case further down.
TEST(LibraryJson, IndexWrittenWithoutFractionStillReadsAsInteger)
{
    const auto library = readOk(withEntry(R"({"id":"00000000-0000-4000-8000-000000000005","deletedAt":1,
        "projectID":"00000000-0000-4000-8000-000000000001","projectName":"P","index":3.0})"));
    ASSERT_EQ(library.trash.size(), 1);
    EXPECT_EQ(library.trash[0].index, 3);
}

TEST(LibraryJson, DoublesRoundTripExactly)
{
    // The order matters. Each value is negated into a session's seconds, and the writer adds those
    // up and fails when the sum is not finite. The largest double is followed at once by its
    // negative, so the sum goes to about -1.8e308 and straight back. Two large values of the same
    // sign in a row would overflow it.
    QList<double> values{0.1 + 0.2,
                         1e-300,
                         std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::min(),
                         std::numeric_limits<double>::max(),
                         -std::numeric_limits<double>::max(),
                         700000000.1234567,
                         -978307200.000001,
                         9007199254740993.0,
                         1e21,
                         123456789012345678901234567890.0,
                         2.2250738585072011e-308,
                         0.0};
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    QRandomGenerator random(42);
    while (values.size() < 3000) {
        const double d = std::bit_cast<double>(random.generate64());
        // A random bit pattern can also be an infinity or a NaN, which the writer refuses. Such
        // patterns are dropped and the loop draws again until there are 3000 values.
        if (std::isfinite(d))
            values.append(d);
    }
    Project project = plainProject();
    for (const double value : values) {
        WorkSession session;
        session.id = QUuid::createUuid();
        session.start = value;
        // Covers both signs of each value. For the 0.0 in the list this makes -0.0.
        session.seconds = -value;
        project.sessions.append(session);
    }
    const Store::Library back = roundTrip(libraryOf(project));
    ASSERT_EQ(back.projects.size(), 1);
    ASSERT_EQ(back.projects[0].sessions.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Compares the bits, because == holds 0.0 and -0.0 to be equal and would hide a lost sign.
        EXPECT_EQ(std::bit_cast<quint64>(back.projects[0].sessions[i].start), std::bit_cast<quint64>(values[i]))
            << values[i];
        EXPECT_EQ(std::bit_cast<quint64>(back.projects[0].sessions[i].seconds), std::bit_cast<quint64>(-values[i]))
            << values[i];
    }
}

// JSON allows an upper-case E, signs in front of the number and of the exponent, and a fraction
// together with an exponent: 1E2 is 100 and -0.5e-1 is -0.05.
TEST(LibraryJson, NumbersWrittenInAnyFormRead)
{
    const auto library = readOk(withProject(
        R"({"id":"00000000-0000-4000-8000-000000000001","name":"P","earlierSeconds":1E2,"lastWorkedAt":-0.5e-1,"lists":[]})"));
    EXPECT_EQ(library.projects[0].earlierSeconds, 100);
    EXPECT_EQ(library.projects[0].lastWorkedAt, -0.05);
}

TEST(LibraryJson, TextBeyondAsciiAndEscapesRoundTrip)
{
    Project project = plainProject();
    project.name = QStringLiteral("Café ☕ 日本語 🚀 Zoë");
    project.emoji = QStringLiteral("✈️");
    TodoList list;
    list.id = QUuid::createUuid();
    // The space after \x01 is needed: a hex escape in C++ takes in as many hex digits as follow,
    // so the c of "control" would become part of it.
    list.title = QStringLiteral("\"quoted\" back\\slash\ttab\nline\x01 control /slash");
    list.note = QStringLiteral("line one\nline two ünïcödé\r\n\"end\"");
    // Three edge cases: an empty text, a letter followed by a combining accent that has a composed
    // form of its own, and a text that begins with a NUL character.
    list.items = {plainItem(QString()), plainItem(QStringLiteral("e\u0301")), plainItem(QString(QChar(0)) + "nul")};
    project.lists = {list};

    const QByteArray json = writeOk(libraryOf(project));
    EXPECT_TRUE(json.contains("Café ☕ 日本語 🚀 Zoë")) << "written as UTF-8, not escaped";
    const Store::Library back = readOk(json);
    const TodoList &l = back.projects[0].lists[0];
    EXPECT_EQ(back.projects[0].name, project.name);
    EXPECT_EQ(back.projects[0].emoji, project.emoji);
    EXPECT_EQ(l.title, list.title);
    EXPECT_EQ(l.note, list.note);
    EXPECT_EQ(l.items[1].text, QStringLiteral("e\u0301")); // kept as stored, not normalised
    // The length is 4, the NUL and three letters. A text cut at the NUL would have length 0.
    EXPECT_EQ(l.items[2].text.size(), 4);
    EXPECT_EQ(l.items[2].text, list.items[2].text);
    EXPECT_EQ(l.items[0].text, QString());
}

// U+FEFF is an ordinary character inside a text, but a UTF-8 decoder may take it for a byte-order
// mark when it comes first and drop it. The texts put it alone, in front, at the end and twice in
// a row.
TEST(LibraryJson, EveryCharacterOfATextIsKept)
{
    const QChar bom(0xfeff);
    const QString texts[] = {
        QString(bom),
        QString(bom) + QStringLiteral("Home"),
        QStringLiteral("a") + bom,
        QString(bom) + QStringLiteral("Café \"quoted\"\n"),
        QString(bom) + bom + QStringLiteral("🚀"),
    };
    for (const QString &text : texts) {
        Project project = plainProject();
        project.name = text;
        const Store::Library back = roundTrip(libraryOf(project));
        ASSERT_EQ(back.projects.size(), 1);
        EXPECT_EQ(back.projects[0].name, text) << text.size();
    }
    // Written as the character itself, or as an escape, it reads back.
    for (const char *name : {"\xEF\xBB\xBFHome", "\\ufeffHome"}) {
        const auto library = readOk(withProject(
            (QByteArray(R"({"id":"00000000-0000-4000-8000-000000000001","earlierSeconds":0,"lists":[],"name":")") + name + "\"}")
                .constData()));
        EXPECT_EQ(library.projects[0].name, QString(bom) + QStringLiteral("Home")) << name;
    }
}

// UTF-8 cannot hold a lone surrogate: the writer puts U+FFFD in its place, never "?".
TEST(LibraryJson, ALoneSurrogateIsWrittenAsTheReplacementCharacter)
{
    // Together these two form U+1F680, the rocket in the last case. Each on its own is half a pair
    // and has no UTF-8 form.
    const QChar high(0xd83d);
    const QChar low(0xde80);
    const QChar fffd(QChar::ReplacementCharacter);
    struct Case {
        QString text;
        QString written;
    };
    // The last case shows that halves are judged one by one: its first high surrogate is followed
    // by a quote and replaced, while the second is followed by a low one, so that pair is kept as
    // a rocket.
    const Case cases[] = {
        {QString(high), QString(fffd)},
        {QString(low) + QStringLiteral("é"), QString(fffd) + QStringLiteral("é")},
        {QStringLiteral("é") + high + QStringLiteral("x") + low, QStringLiteral("é") + fffd + QStringLiteral("x") + fffd},
        {QString(high) + QStringLiteral("\"\t") + high + low, QString(fffd) + QStringLiteral("\"\t🚀")},
    };
    for (const Case &c : cases) {
        Project project = plainProject();
        project.name = c.text;
        const QByteArray json = writeOk(libraryOf(project));
        // Works as a check because none of the case texts contains a question mark; one in the
        // output could come just from a replacement.
        EXPECT_FALSE(json.contains('?'));
        EXPECT_EQ(readOk(json).projects[0].name, c.written);
    }
}

// The mark is accepted as the first three bytes of the document and nowhere else outside a string.
// A second mark, one after a space, one at the end, and a whole or cut-off mark with no document
// behind it are all refused.
TEST(LibraryJson, ALeadingByteOrderMarkIsSkipped)
{
    const QByteArray document = withProject(R"({"id":"00000000-0000-4000-8000-000000000001","name":"P","earlierSeconds":0,"lists":[]})");
    EXPECT_EQ(readOk("\xEF\xBB\xBF" + document).projects.size(), 1);
    // Only one, and only in front.
    for (const QByteArray &bad : {QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + document, " \xEF\xBB\xBF" + document,
                                  document + "\xEF\xBB\xBF", QByteArray("\xEF\xBB\xBF"), QByteArray("\xEF\xBB")}) {
        EXPECT_FALSE(libraryjson::read(bad)) << bad.toStdString();
    }
}

TEST(LibraryJson, EscapesInDocumentsAreRead)
{
    const auto library = readOk(withItem(
        R"({"id":"00000000-0000-4000-8000-000000000003","text":"a\u0000b \u00e9 \ud83d\ude80 \/ \"","isDone":false})"));
    const QString text = library.projects[0].lists[0].items[0].text;
    EXPECT_EQ(text, QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b é 🚀 / \""));
}

// One text in the rich library contains a line break, so the first check also shows that it is
// written as an escape. The patterns of the second check occur in none of its texts, so a match
// would mean spacing between tokens.
TEST(LibraryJson, WriterIsCompact)
{
    const QByteArray json = writeOk(richLibrary());
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_FALSE(json.contains("\": ") || json.contains(", \"") || json.contains("{ "));
}

// JSON has no notation for NaN or the infinities, so the writer gives back no bytes at all instead
// of a document that could not be read. The places tried are a session field, the optional last
// member of a mark, and a list's createdAt.
TEST(LibraryJson, NonFiniteNumbersFailTheWrite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    Store::Library inSession;
    inSession.session = Store::Session{};
    inSession.session->accumulated = nan;
    QString error;
    EXPECT_FALSE(libraryjson::write(inSession, &error).has_value());
    // The message has to name the field, since the value alone would not tell a user where to
    // look.
    EXPECT_TRUE(error.contains(QStringLiteral("accumulated"))) << error.toStdString();

    Store::Library inMark;
    inMark.session = Store::Session{};
    inMark.session->voided = QList<Store::Mark>{{QUuid::createUuid(), QUuid::createUuid(), 1, -inf}};
    EXPECT_FALSE(libraryjson::write(inMark).has_value());

    Project project = plainProject();
    project.lists = {TodoList{QUuid::createUuid(), QStringLiteral("L"), inf, {}, {}, {}, {}, {}}};
    EXPECT_FALSE(libraryjson::write(libraryOf(project)).has_value());

    // Finite parts whose total is not.
    Project total = plainProject();
    // The largest double added to itself is infinity. Both stored values could be written, but the
    // "seconds" total beside them could not.
    total.earlierSeconds = std::numeric_limits<double>::max();
    total.sessions = {WorkSession{QUuid::createUuid(), 0, std::numeric_limits<double>::max()}};
    error.clear();
    EXPECT_FALSE(libraryjson::write(libraryOf(total), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(LibraryJson, SchemaErrorsNameTheKeyAndRecord)
{
    QString error;
    EXPECT_FALSE(libraryjson::read(withProject(R"({"name":"P","seconds":0,"lists":[]})"), &error));
    EXPECT_EQ(error, QStringLiteral("Missing key \"id\" in project"));
    EXPECT_FALSE(libraryjson::read("{\"projects\":[}", &error));
    // Offsets count bytes from zero. In {"projects":[} the opening bracket is at 12, so the brace
    // that does not belong there is at 13.
    EXPECT_TRUE(error.contains(QStringLiteral("offset 13"))) << error.toStdString();
}

// One row of the table below. The name becomes part of the test's name, so it must differ from the
// others even after characters other than letters and digits have been replaced.
struct Rejected {
    const char *name;
    QByteArray json;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Rejected. It keeps the output to the short name; one of the documents is a million bytes long.
void PrintTo(const Rejected &rejected, std::ostream *out)
{
    *out << rejected.name;
}

class LibraryJsonRejects : public ::testing::TestWithParam<Rejected> {};

// A document with one bad value anywhere gives no library at all, not a partial one, and the
// refusal must come with a message.
TEST_P(LibraryJsonRejects, WholeDocumentIsUnreadable)
{
    QString error;
    EXPECT_FALSE(libraryjson::read(GetParam().json, &error).has_value()) << GetParam().json.toStdString();
    EXPECT_FALSE(error.isEmpty());
}

// A project object with the given keys; `name`, `earlierSeconds` and `lists` are added when missing.
QByteArray project(const char *keys)
{
    // The search covers the whole text, nested records included: a "seconds" inside a session also
    // keeps the default earlierSeconds out. A caller that passes sessions and wants the document
    // to read has to give earlierSeconds itself.
    const QByteArray k(keys);
    QByteArray p = QByteArray(R"({"id":"00000000-0000-4000-8000-000000000001")");
    if (!k.contains("\"name\""))
        p += R"(,"name":"P")";
    // Either key meets the need for a starting time, so the default is added when both are
    // missing. That way a case such as "seconds":null is tested on its own, without an
    // earlierSeconds that would take its place.
    if (!k.contains("\"earlierSeconds\"") && !k.contains("\"seconds\""))
        p += R"(,"earlierSeconds":0)";
    if (!k.contains("\"lists\""))
        p += R"(,"lists":[])";
    // The caller's keys go last, after the id and any defaults. The id is always added, so cases
    // about a missing or bad id build their project with withProject.
    if (!k.isEmpty())
        p += "," + k;
    return withProject(p + "}");
}

QByteArray item(const char *keys)
{
    const QByteArray k(keys);
    QByteArray i = QByteArray(R"({"id":"00000000-0000-4000-8000-000000000003","text":"t")");
    // A task needs isDone besides id and text, so it is filled in unless the caller brings one.
    if (!k.contains("\"isDone\""))
        i += R"(,"isDone":false)";
    return withItem(i + (k.isEmpty() ? "" : ",") + k + "}");
}

QByteArray entry(const char *keys)
{
    // No default is given for "index", since leaving it out is one of the cases: entry("") is
    // complete but for that key.
    return withEntry(QByteArray(R"({"id":"00000000-0000-4000-8000-000000000005","deletedAt":1,)"
                                R"("projectID":"00000000-0000-4000-8000-000000000001","projectName":"P")")
                     + (*keys ? "," : "") + keys + "}");
}

// Each row should have one reason to be refused, so the helpers fill in the rest. The two
// documents with a NUL byte need bytesOf, because a plain literal would be cut there. Half a
// million bytes and more of opening brackets must end in an error and not in a stack overflow.
// 9223372036854775808 is one above the largest 64-bit integer. The logo rows hold the reader to
// strict Base64: standard alphabet, full padding at the end, no spaces or line breaks.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryJsonRejects,
    ::testing::Values(
        // Not a library object
        Rejected{"empty", ""}, Rejected{"whitespace", "  \n"}, Rejected{"array", "[]"},
        Rejected{"string", R"("projects")"}, Rejected{"number", "1"}, Rejected{"null", "null"},
        Rejected{"syntax", R"({"projects":[],})"}, Rejected{"trailing", R"({"projects":[]} {})"},
        Rejected{"nul byte", bytesOf("{\"projects\":[]}\0")},
        Rejected{"nul in string", bytesOf("{\"projects\":[],\"x\":\"a\0b\"}")},
        Rejected{"invalid utf-8", "{\"projects\":[],\"x\":\"\xff\"}"},
        Rejected{"overlong utf-8", "{\"projects\":[],\"x\":\"\xc0\xaf\"}"},
        Rejected{"encoded surrogate", "{\"projects\":[],\"x\":\"\xed\xa0\x80\"}"},
        Rejected{"truncated utf-8", "{\"projects\":[],\"x\":\"\xe2\x82\"}"},
        Rejected{"invalid utf-8 in unknown key", "{\"projects\":[],\"\xfe\":1}"},
        Rejected{"NaN literal", R"({"projects":[],"x":NaN})"},
        Rejected{"deep nesting", R"({"projects":[],"x":)" + QByteArray(1000000, '[')},
        Rejected{"number too big", R"({"projects":[],"x":1e400})"},
        Rejected{"missing projects", R"({"trash":[]})"}, Rejected{"null projects", R"({"projects":null})"},
        Rejected{"projects not array", R"({"projects":{}})"}, Rejected{"project not object", R"({"projects":[1]})"},
        Rejected{"trash not array", R"({"projects":[],"trash":{}})"},
        Rejected{"session not object", R"({"projects":[],"session":[]})"},
        // Project
        Rejected{"project id missing", withProject(R"({"name":"P","earlierSeconds":0,"lists":[]})")},
        Rejected{"project name missing",
                 withProject(R"({"id":"00000000-0000-4000-8000-000000000001","earlierSeconds":0,"lists":[]})")},
        Rejected{"project name null", project(R"("name":null)")},
        Rejected{"project name number", withProject(
            R"({"id":"00000000-0000-4000-8000-000000000001","name":5,"earlierSeconds":0,"lists":[]})")},
        Rejected{"lists missing", withProject(
            R"({"id":"00000000-0000-4000-8000-000000000001","name":"P","earlierSeconds":0})")},
        Rejected{"neither earlierSeconds nor seconds",
                 withProject(R"({"id":"00000000-0000-4000-8000-000000000001","name":"P","lists":[]})")},
        Rejected{"seconds null", project(R"("seconds":null)")},
        Rejected{"seconds string", project(R"("seconds":"60")")},
        Rejected{"earlierSeconds string", project(R"("earlierSeconds":"60")")},
        Rejected{"isCompleted number", project(R"("isCompleted":1)")},
        Rejected{"background number", project(R"("background":3)")},
        Rejected{"ideas not array", project(R"("ideas":{})")},
        Rejected{"logo with space", project(R"("logo":"QUJD RA==")")},
        Rejected{"logo without padding", project(R"("logo":"QUJDRA")")},
        Rejected{"logo without one pad", project(R"("logo":"QUI")")},
        Rejected{"logo bad character", project(R"("logo":"QU*D")")},
        Rejected{"logo url alphabet", project(R"("logo":"-_-_")")},
        Rejected{"logo line break", project(R"("logo":"QUJD\nRA==")")},
        Rejected{"logo padding inside", project(R"("logo":"QQ==QUJD")")},
        Rejected{"logo three pads", project(R"("logo":"Q===")")},
        Rejected{"logo number", project(R"("logo":12)")},
        Rejected{"session in project missing id", project(R"("sessions":[{"start":1,"seconds":2}])")},
        // UUIDs
        Rejected{"uuid with braces",
                 withProject(R"({"id":"{00000000-0000-4000-8000-000000000001}","name":"P","earlierSeconds":0,"lists":[]})")},
        Rejected{"uuid short", withProject(R"({"id":"00000000-0000-4000-8000-00000000001","name":"P","earlierSeconds":0,"lists":[]})")},
        Rejected{"uuid without hyphens", withProject(R"({"id":"00000000000040008000000000000001","name":"P","earlierSeconds":0,"lists":[]})")},
        Rejected{"uuid not hex", withProject(R"({"id":"0000000g-0000-4000-8000-000000000001","name":"P","earlierSeconds":0,"lists":[]})")},
        Rejected{"uuid number", withProject(R"({"id":1,"name":"P","earlierSeconds":0,"lists":[]})")},
        // List
        Rejected{"list createdAt missing", project(R"("lists":[{"id":"00000000-0000-4000-8000-000000000002","title":"L","items":[]}])")},
        Rejected{"list items missing", project(R"("lists":[{"id":"00000000-0000-4000-8000-000000000002","title":"L","createdAt":1}])")},
        Rejected{"list note number", project(R"("lists":[{"id":"00000000-0000-4000-8000-000000000002","title":"L","createdAt":1,"note":1,"items":[]}])")},
        // Task
        Rejected{"task isDone missing", withItem(R"({"id":"00000000-0000-4000-8000-000000000003","text":"t"})")},
        Rejected{"task isDone string", item(R"("isDone":"true")")},
        Rejected{"task isRejected number", item(R"("isRejected":0)")},
        Rejected{"task movedTo bad uuid", item(R"("movedTo":"nowhere")")},
        Rejected{"task completedAt string", item(R"("completedAt":"today")")},
        Rejected{"task completedAt bool", item(R"("completedAt":true)")},
        // Trash entry
        Rejected{"index missing", entry("")}, Rejected{"index fraction", entry(R"("index":1.5)")},
        Rejected{"index beyond int64", entry(R"("index":9223372036854775808)")},
        Rejected{"index huge double", entry(R"("index":1e19)")},
        Rejected{"index string", entry(R"("index":"1")")},
        Rejected{"entry projectName missing", withEntry(R"({"id":"00000000-0000-4000-8000-000000000005","deletedAt":1,"projectID":"00000000-0000-4000-8000-000000000001","index":0})")},
        Rejected{"entry task not object", entry(R"("index":0,"task":[])")},
        Rejected{"entry bad nested project", entry(R"("index":0,"project":{"name":"P","earlierSeconds":0,"lists":[]})")},
        // Session and marks
        Rejected{"session projectID missing", withSession(R"({"startedAt":1})")},
        Rejected{"mark elapsed missing", withSession(R"({"projectID":"700DA100-0000-4000-8000-000000000001","marks":[{"projectID":"700DA100-0000-4000-8000-000000000001","itemID":"00000000-0000-4000-8000-000000000003"}]})")},
        Rejected{"voided not array", withSession(R"({"projectID":"700DA100-0000-4000-8000-000000000001","voided":{}})")},
        // Unassigned time
        Rejected{"unassigned seconds missing", R"({"projects":[],"unassigned":[{"id":"00000000-0000-4000-8000-000000000004","start":1}]})"}),
    [](const ::testing::TestParamInfo<Rejected> &info) {
        // GoogleTest accepts just letters, digits and underscores in these names, so "invalid
        // utf-8" becomes "invalid_utf_8".
        std::string name;
        // std::isalnum is undefined for negative values other than EOF, hence the cast to unsigned
        // char in the loop.
        for (const char *c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(LibraryJson, OfRepeatedKeysTheLastOneCounts)
{
    // A wrong value is replaced by a later good one, an array by a later array, a value by null.
    const auto library = readOk(R"({"projects":{},"projects":[{"id":1,"id":"00000000-0000-4000-8000-000000000001",
        "name":5,"name":"P","earlierSeconds":"x","earlierSeconds":7,"emoji":"x","emoji":null,"lists":[1],
        "lists":[{"id":"00000000-0000-4000-8000-000000000002","title":"L","createdAt":1,
          "items":[{"id":"00000000-0000-4000-8000-000000000003","text":"a","isDone":false}],
          "items":[{"id":"00000000-0000-4000-8000-000000000004","text":"b","isDone":"no","isDone":true}]}]}],
        "session":[],"session":{"projectID":"00000000-0000-4000-8000-000000000001"},
        "trash":[{"id":"00000000-0000-4000-8000-000000000005","deletedAt":1,"projectID":"00000000-0000-4000-8000-000000000001",
          "projectName":"P","index":1.5,"index":2,"task":[],"task":null}]})");
    // Each wrong value in the document is followed by a good one under the same key, so an error
    // may not be reported as soon as it is met; it has to wait until the object ends. The same
    // goes for "lists":[1], whose bad element is forgotten when the second array arrives.
    ASSERT_EQ(library.projects.size(), 1);
    const Project &p = library.projects[0];
    EXPECT_EQ(p.name, QStringLiteral("P"));
    EXPECT_EQ(p.earlierSeconds, 7);
    EXPECT_EQ(p.emoji, std::nullopt);
    ASSERT_EQ(p.lists.size(), 1);
    // A repeated array replaces the earlier one and is not appended to it: one task is left, and
    // it is "b".
    ASSERT_EQ(p.lists[0].items.size(), 1);
    EXPECT_EQ(p.lists[0].items[0].text, QStringLiteral("b"));
    EXPECT_TRUE(p.lists[0].items[0].isDone);
    EXPECT_TRUE(library.session.has_value());
    ASSERT_EQ(library.trash.size(), 1);
    EXPECT_EQ(library.trash[0].index, 2);
    // The wrong [] is overridden by null, which then counts as absent.
    EXPECT_FALSE(library.trash[0].task.has_value());

    // A good value is replaced by a later wrong one or null.
    QString error;
    EXPECT_FALSE(libraryjson::read(withItem(R"({"id":"00000000-0000-4000-8000-000000000003","text":"t","isDone":true,
        "isDone":1})"), &error));
    // The rule works in the other direction too: the earlier true does not help once 1 follows it.
    EXPECT_EQ(error, QStringLiteral("Key \"isDone\" in task is not a bool"));
    EXPECT_FALSE(libraryjson::read(withItem(R"({"id":"00000000-0000-4000-8000-000000000003","text":"t","isDone":true,
        "text":null})"), &error));
    // A null for a required key is reported as a missing key, not as one of the wrong type.
    EXPECT_EQ(error, QStringLiteral("Missing key \"text\" in task"));
    EXPECT_FALSE(libraryjson::read(R"({"projects":[],"projects":[1]})", &error));
    EXPECT_EQ(error, QStringLiteral("An element of \"projects\" in library is not an object"));
}

// Messages have to be predictable when a document has several faults, so the order of the checks
// is fixed by the record's list of keys and not by the text.
TEST(LibraryJson, TheFirstFaultInKeyOrderIsReported)
{
    QString error;
    // Keys are checked in the order listed, wherever they stand in the object.
    EXPECT_FALSE(libraryjson::read(
        withProject(R"({"lists":{},"earlierSeconds":0,"id":"00000000-0000-4000-8000-000000000001"})"), &error));
    // "lists" has the wrong type and comes first in the text, but name is checked before it, so
    // the missing name is what gets reported.
    EXPECT_EQ(error, QStringLiteral("Missing key \"name\" in project"));
    EXPECT_FALSE(libraryjson::read(withItem(R"({"isDone":0,"text":5,"id":"nope"})"), &error));
    // All three values are wrong here; id is the first in the order of checks.
    EXPECT_EQ(error, QStringLiteral("Key \"id\" in task is not a valid UUID"));
    // The first wrong element decides; what follows it is not looked at.
    EXPECT_FALSE(libraryjson::read(withItem(R"({"id":"00000000-0000-4000-8000-000000000003","text":"t","isDone":false},
        {"id":"00000000-0000-4000-8000-000000000003","text":"t"},[{"x":[]}],7,{"isDone":1})"), &error));
    // The first task is good and the second lacks isDone. The array, the number and the last
    // object are wrong in other ways but come too late to matter.
    EXPECT_EQ(error, QStringLiteral("Missing key \"isDone\" in task"));
    // A nested record's fault is reported as its own.
    EXPECT_FALSE(libraryjson::read(
        entry(R"("index":0,"project":{"id":"00000000-0000-4000-8000-000000000001","name":"P","lists":[]})"), &error));
    // With neither time key present the message names "seconds", the fallback that was tried last.
    // It says "project" although the project sits inside a trash entry.
    EXPECT_EQ(error, QStringLiteral("Missing key \"seconds\" in project"));
    // A project's older total is not looked at beside earlierSeconds.
    EXPECT_TRUE(libraryjson::read(project(R"("seconds":"60","earlierSeconds":5)")).has_value());
}

TEST(LibraryJson, ValuesOfAnyShapeUnderUnknownKeysAreSkipped)
{
    // The skipped values contain names such as "projects" and "items" and an id of the wrong type,
    // none of which may be taken for the library's own. The string "]}" checks that brackets
    // inside a text are not counted as structure.
    const auto library = readOk(R"({"x":{"projects":[{"id":1}],"y":[[[{"items":null}]],{}]},"projects":[],)"
                                R"("z":[[],[[]],{"a":{"b":[1,{"c":[]}]}}],"trash":[],"w":"]}"})");
    EXPECT_TRUE(library.projects.isEmpty());

    QString error;
    // The first element is an array that holds an object. It must be refused as a whole, without
    // the object inside being taken for a project.
    EXPECT_FALSE(libraryjson::read(R"({"projects":[[{"id":1}],{}]})", &error));
    EXPECT_EQ(error, QStringLiteral("An element of \"projects\" in library is not an object"));
    // A known key with a nested value must be skipped to its end before it is reported, so that
    // the keys behind it are still read correctly.
    EXPECT_FALSE(libraryjson::read(withItem(R"({"id":{"a":[1]},"text":"t","isDone":false})"), &error));
    EXPECT_EQ(error, QStringLiteral("Key \"id\" in task is not a UUID string"));
}

TEST(LibraryJson, BadBytesAreFoundAtTheirOffsetAnywhere)
{
    // Long runs of ASCII with one character beyond it at offsets 60 and 61.
    const QByteArray valid = R"({"projects":[],"x":")" + QByteArray(40, 'a') + "\xc3\xa9" + QByteArray(200, 'a') + R"("})";
    // Pins the layout that the offsets below depend on: 20 bytes of opening, 40 letters at 20 to
    // 59, then the two-byte character. With 200 more letters and the closing quote and brace the
    // last byte is at 263.
    ASSERT_EQ(valid.indexOf('\xc3'), 60);
    readOk(valid);
    // The offsets include the first and last byte, both sides of the two-byte character and the
    // neighbours of 64 and 128, where a scan that works in blocks could be off by one. 60 and 61
    // are left out, as replacing half of the character would damage the other half as well.
    for (const qsizetype at : {0, 30, 59, 62, 63, 64, 65, 127, 128, 129, 200, 243, 263}) {
        // A raw NUL is not allowed anywhere in JSON, and 0xff does not occur in UTF-8, so either
        // one is wrong at any position.
        for (const char bad : {'\0', '\xff'}) {
            QByteArray doc = valid;
            doc[at] = bad;
            QString error;
            EXPECT_FALSE(libraryjson::read(doc, &error).has_value()) << at;
            // Tests the end of the message, so the wording in front of it may differ with the
            // place while the offset has to be exact.
            EXPECT_TRUE(error.endsWith(QStringLiteral("(at offset %1)").arg(at))) << at << ": " << error.toStdString();
        }
    }
}

TEST(LibraryJson, TextsFarBeyondTheSizeGuessRoundTrip)
{
    QString note;
    for (int i = 0; i < 20000; ++i)
        note += QStringLiteral("line \"%1\" \\ ünï\t🚀\n").arg(i);
    Project project = plainProject();
    project.name = QString(100000, QLatin1Char('n'));
    TodoList list;
    list.id = QUuid::createUuid();
    list.title = QString(50000, QChar(1));
    list.note = note;
    list.items = {plainItem(note), plainItem(QString(70000, QChar(0xe9)))};
    project.lists = {list};

    const QByteArray json = writeOk(libraryOf(project));
    // Makes sure the document really is large; otherwise the round trip would show little.
    EXPECT_GT(json.size(), 1500000);
    const Store::Library back = readOk(json);
    ASSERT_EQ(back.projects.size(), 1);
    EXPECT_EQ(back.projects[0].name, project.name);
    EXPECT_EQ(back.projects[0].lists[0].title, list.title);
    EXPECT_EQ(back.projects[0].lists[0].note, note);
    EXPECT_EQ(back.projects[0].lists[0].items, list.items);
}

TEST(LibraryJson, NegativeZeroAndWholeNumbersRoundTripExactly)
{
    Project project = plainProject();
    // Negative zero compares equal to zero, so the checks below look at the bits. An integer
    // shortcut in the writer would turn it into a plain 0.
    project.earlierSeconds = -0.0;
    project.lastWorkedAt = 700000000;
    project.sessions = {WorkSession{QUuid::createUuid(), -0.0, 1e300}};
    // value(0) gives a default project when the list is empty, where indexing would reach past the
    // end.
    const Project back = roundTrip(libraryOf(project)).projects.value(0);
    EXPECT_EQ(std::bit_cast<quint64>(back.earlierSeconds), std::bit_cast<quint64>(-0.0));
    ASSERT_EQ(back.sessions.size(), 1);
    EXPECT_EQ(std::bit_cast<quint64>(back.sessions[0].start), std::bit_cast<quint64>(-0.0));
    EXPECT_EQ(back.sessions[0].seconds, 1e300);
    EXPECT_EQ(back.lastWorkedAt, 700000000);
}

TEST(LibraryJson, EveryCharacterBelowU0080IsWrittenAsValidJsonAndReadBack)
{
    // Alone, inside a long ASCII text (the vectorised scan) and beside a character beyond ASCII.
    for (char16_t c = 0; c < 0x80; ++c) {
        SCOPED_TRACE(int(c));
        // Holds a single character, including U+0000, for which a constructor that takes a C
        // string would give an empty text.
        const QString one(QChar{c});
        const QString texts[] = {one, QString(20, QLatin1Char('a')) + one + QString(20, QLatin1Char('b')),
                                 QStringLiteral("é") + one};
        for (const QString &text : texts) {
            Project project = plainProject();
            project.name = text;
            const QByteArray json = writeOk(libraryOf(project));
            // Read with Qt's parser first, which shows that the output is valid JSON and not just
            // something that the matching reader accepts.
            EXPECT_EQ(object(json)[QStringLiteral("projects")][0][QStringLiteral("name")].toString(), text);
            EXPECT_EQ(roundTrip(libraryOf(project)).projects.value(0).name, text);
            // JSON forbids raw bytes below 0x20 inside strings, and the compact output has none
            // between tokens either, so none may appear in the whole document.
            for (const char byte : json)
                EXPECT_GE(static_cast<unsigned char>(byte), 0x20u) << json.toStdString();
        }
    }
    // Terminal colours, pasted: ESC and the rest of U+001A-U+001F.
    Project project = plainProject();
    project.name = QStringLiteral("\x1b[31mred\x1b[0m \x1a\x1c\x1d\x1e\x1f");
    const QByteArray json = writeOk(libraryOf(project));
    // Fixes the form of the escape: four digits with upper-case hex letters.
    EXPECT_TRUE(json.contains(R"("\u001B[31mred\u001B[0m \u001A\u001C\u001D\u001E\u001F")")) << json.toStdString();
    EXPECT_EQ(roundTrip(libraryOf(project)).projects.value(0).name, project.name);
}

// Space, tab, carriage return and line feed are allowed before, after and between tokens. Anything
// else after the closing brace is refused, as is a document that ends before it.
TEST(LibraryJson, WhitespaceAroundTheDocumentIsAllowed)
{
    readOk(" \t\r\n{\"projects\" : [ ] }\n\n  ");
    EXPECT_FALSE(libraryjson::read("{\"projects\":[]}\nx").has_value());
    EXPECT_FALSE(libraryjson::read("{\"projects\":[]}]").has_value());
    EXPECT_FALSE(libraryjson::read("{\"projects\":[]").has_value());
}

TEST(LibraryJson, KeysAreMatchedExactlyWhateverTheirLength)
{
    // An empty key after a record's last key, and keys that are prefixes or extensions of known ones.
    const auto library = readOk(R"({"projects":[],"trash":[],"unassigned":[],"":1,"id":2})");
    // "id" is a known key of other records but not of the library, so its number is ignored here.
    EXPECT_TRUE(library.projects.isEmpty());
    const auto item = readOk(withItem(R"({"id":"00000000-0000-4000-8000-000000000003","text":"t","isDone":false,
        "closedAt":1,"":{"":[]},"i":1,"idd":2,"closedAtX":3,"closedA":4,"averyveryverylongkeyname":5})"));
    // The near misses hold 3 and 4 and come after the real key. As the last of repeated keys
    // counts, matching by prefix would have replaced the 1.
    EXPECT_EQ(item.projects[0].lists[0].items[0].closedAt, 1);
    // Escapes in keys are resolved before matching.
    const auto escaped = readOk(withItem(R"({"\u0069d":"00000000-0000-4000-8000-000000000003","te\u0078t":"t",
        "isDone":false,"\u0063losedAt":2})"));
    // The escapes spell "id", "text" and "closedAt". Compared byte for byte without decoding, they
    // would look like unknown keys, and the task would lack its id.
    EXPECT_EQ(escaped.projects[0].lists[0].items[0].closedAt, 2);
}

// A number too small for a double becomes zero, but one too large makes the document unreadable.
// An exponent alone does not decide: 0e300 is zero, and -0e400 is negative zero, which the
// comparison of bits keeps apart from zero.
TEST(LibraryJson, NumbersAreReadCorrectlyRoundedOrRefused)
{
    for (const auto &[text, value] : std::initializer_list<std::pair<const char *, double>>{
             {"0e50", 0}, {"0e300", 0}, {"-0e400", -0.0}, {"1e-400", 0}, {"5e-324", 5e-324},
             {"1.7976931348623157e308", 1.7976931348623157e308}, {"123456789012345678901234567890", 1.2345678901234568e29},
             {"0.1", 0.1}, {"2.2250738585072011e-308", 2.2250738585072011e-308}}) {
        SCOPED_TRACE(text);
        // project copies the characters while it runs, so the pointer into the temporary is needed
        // no longer than this expression lasts.
        const auto library = readOk(project((QByteArray(R"("lastWorkedAt":)") + text).constData()));
        ASSERT_EQ(library.projects.size(), 1);
        EXPECT_EQ(std::bit_cast<quint64>(*library.projects[0].lastWorkedAt), std::bit_cast<quint64>(value));
    }
    // This is 10 to the power of 397. Its exponent alone would still fit a double, so the 90
    // digits in front have to be taken into account.
    const QByteArray huge = "1" + QByteArray(89, '0') + "e308";
    for (const QByteArray &text : {huge, QByteArray("1e309"), QByteArray("-1e400"), QByteArray("01"), QByteArray("1."),
                                   QByteArray(".5"), QByteArray("+1"), QByteArray("0x10"), QByteArray("Infinity")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(libraryjson::read(project((R"("lastWorkedAt":)" + text).constData())).has_value());
        // The same text is refused under an unknown key as well: skipping a value still checks
        // that it is a valid, representable number.
        EXPECT_FALSE(libraryjson::read(R"({"projects":[],"unknown":[)" + text + "]}").has_value());
    }
}

TEST(LibraryJson, ADocumentWhoseTotalIsNotFiniteIsUnreadable)
{
    // Each number is finite, but the total written beside them would not be.
    QString error;
    // 1e308 + 1e308 is beyond the largest double of about 1.8e308. Accepting the project would
    // give a library that the writer then has to refuse, so the reader turns it down with a
    // message that names the project.
    EXPECT_FALSE(libraryjson::read(project(R"("earlierSeconds":1e308,"sessions":[{"id":"00000000-0000-4000-8000-000000000004","start":0,"seconds":1e308}])"), &error));
    EXPECT_EQ(error, QStringLiteral("The time worked on project \"P\" is too large"));
    EXPECT_FALSE(libraryjson::read(entry(R"("index":0,"project":{"id":"00000000-0000-4000-8000-000000000001","name":"Q","lists":[],"earlierSeconds":-1e308,"sessions":[{"id":"00000000-0000-4000-8000-000000000004","start":0,"seconds":-1e308}]})")));
    // The sum of 1e308 and -1e308 is zero, so large parts are fine as long as the total is finite.
    readOk(project(R"("earlierSeconds":1e308,"sessions":[{"id":"00000000-0000-4000-8000-000000000004","start":0,"seconds":-1e308}])"));
}

// The brackets are balanced, so depth is the one reason to refuse these documents, unlike the
// unclosed run in the table above. The limit lies somewhere from 1000 to 1100 arrays inside the
// library object, and the last document checks that nested objects are limited too.
TEST(LibraryJson, NestingBeyondTheDepthLimitIsUnreadable)
{
    const auto nested = [](int depth) {
        return R"({"projects":[],"x":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    };
    readOk(nested(1000));
    QString error;
    EXPECT_FALSE(libraryjson::read(nested(1100), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    const QByteArray objects = R"({"projects":[],"x":)" + QByteArray("{\"a\":").repeated(5000) + "1"
        + QByteArray(5000, '}') + "}";
    EXPECT_FALSE(libraryjson::read(objects).has_value());
}

// The bad escapes are a lone high surrogate, a lone low one, a high one followed by an ordinary
// character, an unknown letter, too few digits and a digit that is not hex. The reader refuses a
// lone surrogate, whereas the writer replaces one that it finds in a text.
TEST(LibraryJson, StringEscapesAreCheckedInEveryValue)
{
    for (const char *bad : {R"("\ud800")", R"("\udc00x")", R"("\ud800\u0041")", R"("\x")", R"("\u12")", R"("\u12G4")"}) {
        SCOPED_TRACE(bad);
        // The bad text is tried as a UUID, as a plain name and under an unknown key, so a value
        // that is parsed differently or skipped is held to the same rules.
        EXPECT_FALSE(libraryjson::read(item((QByteArray(R"("closedAt":null,"movedTo":)") + bad).constData())).has_value());
        EXPECT_FALSE(libraryjson::read(project((QByteArray(R"("name":)") + bad).constData())).has_value());
        EXPECT_FALSE(libraryjson::read(QByteArray(R"({"projects":[],"x":)") + bad + "}").has_value());
    }
    // Escaped text in a UUID and a logo still reads.
    const auto library = readOk(withProject(R"({"id":"00000000-0000-4000-8000-00000000000\u0031","name":"P",
        "earlierSeconds":0,"lists":[],"logo":"QU\/D"})"));
    ASSERT_EQ(library.projects.size(), 1);
    EXPECT_EQ(library.projects[0].id, uuid::parse(std::string_view(projectID)));
    EXPECT_EQ(library.projects[0].logo, QByteArray::fromBase64("QU/D"));
}

namespace {

// The projects of a large document are read on several threads; the outcome is that of reading
// them in order.
class LargeLibraryJson : public ::testing::Test {
protected:
    // Built once for all tests of the fixture because of its size. The tests share both objects
    // and must not change them; replacing works on a copy. value() throws if the write fails, so
    // no test starts with an empty document.
    static void SetUpTestSuite()
    {
        library = new Store::Library(fixtureLibrary(10000));
        document = new QByteArray(libraryjson::write(*library).value());
    }
    static void TearDownTestSuite()
    {
        delete library;
        delete document;
    }

    // The text of project i as the document holds it.
    static QByteArray projectText(qsizetype i)
    {
        // Writes a library with just this project and cuts out what lies between the opening and
        // the end of the array. This relies on compact output and on "trash" following "projects"
        // directly, which holds because the library has no session. Quotes inside texts are
        // escaped, so the end marker cannot be found within a name or a note.
        Store::Library one;
        one.projects = {library->projects[i]};
        const QByteArray whole = libraryjson::write(one).value();
        const QByteArray opening = R"({"projects":[)";
        return whole.mid(opening.size(), whole.indexOf(R"(],"trash")") - opening.size());
    }
    // The document with project i's text replaced.
    static QByteArray replacing(QByteArray json, qsizetype i, const QByteArray &text)
    {
        // Searches for the project as it was written originally, so each project can be replaced
        // just once in a document. Several different ones can be replaced one after another, in
        // any order, since their texts are searched for and not their offsets.
        const QByteArray old = projectText(i);
        const qsizetype at = json.indexOf(old);
        EXPECT_GE(at, 0);
        return json.replace(at, old.size(), text);
    }
    // What reading a document of that project alone says.
    static QString errorOfAlone(const QByteArray &text)
    {
        // Gives the expected message for the large document: a project's schema error mentions
        // neither its position nor its index, so it reads the same in both.
        QString error;
        EXPECT_FALSE(libraryjson::read(QByteArray(R"({"projects":[)") + text + "]}", &error));
        return error;
    }
    // What reading the document says, on several threads as on one.
    static QString errorOf(const QByteArray &json)
    {
        QString error;
        EXPECT_FALSE(libraryjson::read(json, &error));
        QString inOrder;
        // With the largest possible third argument the projects are read in order; the default
        // lets a document of this size be split. The two messages must agree whatever the timing
        // of the threads.
        EXPECT_FALSE(libraryjson::read(json, &inOrder, std::numeric_limits<size_t>::max()));
        EXPECT_EQ(error, inOrder);
        return error;
    }

    static inline Store::Library *library = nullptr;
    static inline QByteArray *document = nullptr;
};

TEST_F(LargeLibraryJson, ReadsBackWhatWasWritten)
{
    // Guards the purpose of the fixture: with a small document or few projects the threaded path
    // might not be tested.
    ASSERT_GT(document->size(), 1000000);
    ASSERT_GT(library->projects.size(), 20);
    // Repeated because the interleaving of threads differs from run to run, and a wrong order of
    // projects might not show the first time.
    for (int round = 0; round < 5; ++round) {
        const auto back = libraryjson::read(*document);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->projects, library->projects);
        EXPECT_EQ(libraryjson::write(*back).value(), *document);
    }
    // Also from bytes without spare room after them, and after a byte-order mark.
    const QByteArray tight(document->constData(), document->size());
    // fromRawData does not copy, so the bytes must outlive the call; tight is declared outside it
    // for that reason.
    EXPECT_TRUE(libraryjson::read(QByteArray::fromRawData(tight.constData(), tight.size())));
    // The mark moves all projects three bytes further on, which would expose offsets counted from
    // the wrong start.
    EXPECT_EQ(libraryjson::read("\xEF\xBB\xBF" + *document)->projects, library->projects);
}

TEST_F(LargeLibraryJson, TheFirstProjectFoundWrongDecides)
{
    const auto broken = [](qsizetype i) {
        QByteArray text = projectText(i);
        const qsizetype at = text.indexOf(R"("isDone":)");
        EXPECT_GE(at, 0);
        // Replaces the nine characters of "isDone": so that the key gets the number 1 and the old
        // value moves under the unknown key "was". The project stays valid JSON and has just a
        // schema error.
        return text.replace(at, 9, R"("isDone":1,"was":)");
    };
    const QByteArray late = broken(30);
    const QByteArray early = broken(7);
    const QString lateError = errorOfAlone(late);
    const QString earlyError = errorOfAlone(early);
    EXPECT_EQ(errorOf(replacing(*document, 30, late)), lateError);
    // Both projects are wrong, and the one that comes first in the document must win, even if a
    // thread finishes with project 30 before another reaches project 7.
    EXPECT_EQ(errorOf(replacing(replacing(*document, 30, late), 7, early)), earlyError);

    // An element that is no object decides when it comes first, not after.
    const QString notObject = QStringLiteral("An element of \"projects\" in library is not an object");
    // Element 3 is an array and comes before the broken project 30, so its message wins. In the
    // next line the element that is no object is number 30 and loses to project 7.
    EXPECT_EQ(errorOf(replacing(replacing(*document, 30, late), 3, "[1,2]")), notObject);
    EXPECT_EQ(errorOf(replacing(replacing(*document, 30, "17"), 7, early)), earlyError);
}

TEST_F(LargeLibraryJson, AMalformedProjectAnywhereMakesTheDocumentUnreadable)
{
    // Gives project 2 a schema error in each of its tasks, so that there is a competing message
    // near the start of the document.
    const QByteArray early = replacing(*document, 2, projectText(2).replace(R"("isDone":)", R"("isDone":1,"x":)"));
    for (const QByteArray &bad : {QByteArray(R"({"id":tru})"), QByteArray(R"({"id":"a","name":})"),
                                  QByteArray(R"({"id":1e999999})"), QByteArray(R"({"id":"\x"})")}) {
        // Places the bad text before project 2, after it and at the very end. Malformed JSON must
        // win in each case: the document has to be well-formed as a whole before a schema error
        // counts, even one that stands earlier.
        for (qsizetype at : {qsizetype(0), qsizetype(20), library->projects.size() - 1}) {
            SCOPED_TRACE(bad.toStdString());
            SCOPED_TRACE(at);
            const QString error = errorOf(replacing(early, at, bad));
            // A message that mentions isDone would come from project 2; one with an offset comes
            // from the malformed text.
            EXPECT_FALSE(error.contains(QStringLiteral("isDone"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("(at offset "))) << error.toStdString();
        }
    }
}

} // namespace
