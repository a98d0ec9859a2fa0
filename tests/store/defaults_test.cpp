/*
 * Checks the preferences store against real files in a temporary folder: defaults for missing
 * keys, strict reading of stored text, writes with their change signal, and file permissions. A
 * test writes the INI file first, if it needs one, and then constructs Defaults on the same path.
 * Values come back from the file as text, so each typed reader must parse them or fall back to the
 * key's default. A second Defaults on the same path shows what was stored.
 */
#include "defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

namespace {

// Each test gets its own folder, which is removed with the fixture, so no stored value carries
// over into another test.
class DefaultsTest : public ::testing::Test {
protected:
    QString path() const { return dir.path() + QStringLiteral("/Vantlo.conf"); }
    // A file written by hand, as a user or an older version might leave it.
    void writeIni(const QByteArray &text)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + text);
    }
    QTemporaryDir dir;
};

TEST_F(DefaultsTest, EmptyFileReadsEveryKeyAtItsDefault)
{
    Defaults defaults(path());
    const QList<std::pair<const char *, QVariant>> expected = {
        {"appearance", QStringLiteral("System")}, {"selectionColor", QStringLiteral("Blue")},
        {"recentProjects", false}, {"recentLists", false}, {"showCompleted", false}, {"compactProjects", false},
        {"railBadge", QStringLiteral("remaining")}, {"hideLists", false}, {"taskSize", 15.0},
        {"compactTasks", false}, {"showDividers", false}, {"finishedLast", true}, {"strikeDone", true},
        {"keepDeletedDays", qint64(30)}, {"showToday", true}, {"todayTimer", true}, {"deadlineReminders", true},
        {"reminderMinute", qint64(540)}, {"remindDayBefore", false}, {"completionSound", true},
        {"soundName", QStringLiteral("Glass")}, {"soundVolume", 0.7}, {"breakMinutes", qint64(5)},
        {"idleDetection", true}, {"idleMinutes", qint64(5)}, {"menuBarItem", true}, {"menuGhost", true},
        {"menuProgress", QStringLiteral("full")}, {"showMenuTime", true}, {"menuMoods", true}, {"menuRecent", true},
        {"highlight", QStringLiteral("Jade")}, {"rejectedHighlight", QStringLiteral("Red")},
        {"movedHighlight", QStringLiteral("Blue")}, {"taskIntensity", 0.4}, {"listOnly", false},
    };
    for (const auto &[key, value] : expected) {
        SCOPED_TRACE(key);
        const QString name = QLatin1String(key);
        const Defaults::Key *entry = Defaults::find(name);
        // ASSERT, because entry is dereferenced next; a key missing from the table ends the test
        // here.
        ASSERT_TRUE(entry);
        // The type declared in the table picks the reader, so a key whose declared type doesn't
        // suit its default fails as well.
        switch (entry->type) {
        case Defaults::Type::boolean:
            EXPECT_EQ(defaults.boolean(name), value.toBool());
            break;
        case Defaults::Type::integer:
            EXPECT_EQ(defaults.integer(name), value.toLongLong());
            break;
        case Defaults::Type::number:
            EXPECT_DOUBLE_EQ(defaults.number(name), value.toDouble());
            break;
        default:
            EXPECT_EQ(defaults.text(name), value.toString());
        }
    }
    // Ties the list above to the table: a key added to the table without a line here breaks the
    // count. The 5 allows for entries that are not in the list.
    EXPECT_EQ(Defaults::table().size(), expected.size() + 5);
    // These keys have no default, so an absent value must be distinguishable from an empty one.
    for (const char *absent : {"lastProject", "lastList"})
        EXPECT_FALSE(defaults.optionalText(QLatin1String(absent)));
    EXPECT_TRUE(defaults.dictionary(QStringLiteral("lastLists")).isEmpty());
    EXPECT_FALSE(defaults.date(QStringLiteral("lastInputAt")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("showMenuProgress")));
}

TEST_F(DefaultsTest, StoredTextIsReadStrictlyByType)
{
    // Mixes valid and invalid text for each type. Quotes belong to the INI syntax and are
    // stripped, so "7" is a valid integer, while 9.5 is not and gives way to the default of 540.
    writeIni("keepDeletedDays=\"7\"\nreminderMinute=9.5\nidleMinutes=abc\nidleDetection=maybe\n"
             "deadlineReminders=false\nsoundVolume=abc\ntaskIntensity=0.25\ntaskSize=\"9.5\"\n"
             "breakMinutes=-3\nshowToday=1\nsoundName=Nope\nmenuProgress=7\n");
    Defaults defaults(path());
    EXPECT_EQ(defaults.integer(QStringLiteral("keepDeletedDays")), 7);
    EXPECT_EQ(defaults.integer(QStringLiteral("reminderMinute")), 540);
    EXPECT_EQ(defaults.integer(QStringLiteral("idleMinutes")), 5);
    EXPECT_TRUE(defaults.boolean(QStringLiteral("idleDetection")));
    EXPECT_FALSE(defaults.boolean(QStringLiteral("deadlineReminders")));
    EXPECT_DOUBLE_EQ(defaults.number(QStringLiteral("soundVolume")), 0.7);
    EXPECT_DOUBLE_EQ(defaults.number(QStringLiteral("taskIntensity")), 0.25);
    EXPECT_DOUBLE_EQ(defaults.number(QStringLiteral("taskSize")), 9.5);
    // The reader checks the form and not the range: a negative number of minutes comes through as
    // stored.
    EXPECT_EQ(defaults.integer(QStringLiteral("breakMinutes")), -3);
    EXPECT_TRUE(defaults.boolean(QStringLiteral("showToday"))); // "1" is no bool: the default
    // Texts outside a key's list stay as stored; the readers fall back themselves.
    EXPECT_EQ(defaults.text(QStringLiteral("soundName")), QStringLiteral("Nope"));
    EXPECT_EQ(defaults.text(QStringLiteral("menuProgress")), QStringLiteral("7"));
}

// Text must be plain decimal digits with an optional minus: a plus sign, a leading space and an
// exponent are refused. Floating values pass if they are whole and in range, so 2.0 gives 2 and
// 2.5 gives nothing. A bool is refused although QVariant could convert it to 1.
TEST_F(DefaultsTest, IntegersMustFitSixtyFourBits)
{
    const QList<std::pair<QVariant, std::optional<qint64>>> cases = {
        {QStringLiteral("9223372036854775807"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("-9223372036854775808"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("9223372036854775808"), std::nullopt},
        {QStringLiteral("+7"), std::nullopt},
        {QStringLiteral(" 7"), std::nullopt},
        {QStringLiteral("-"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("1e3"), std::nullopt},
        {qint64(12), qint64(12)},
        {2.0, qint64(2)},
        {-3.0f, qint64(-3)},
        {2.5, std::nullopt},
        {9223372036854775808.0, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {true, std::nullopt},
    };
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_EQ(Defaults::asInteger(value), expected);
    }
    // Numbers must be finite, so these words are refused even though many parsers accept them; an
    // exponent, refused for integers, is fine here.
    EXPECT_FALSE(Defaults::asNumber(QStringLiteral("nan")));
    EXPECT_FALSE(Defaults::asNumber(QStringLiteral("inf")));
    EXPECT_EQ(Defaults::asNumber(QStringLiteral("1e3")), 1000.0);
}

TEST_F(DefaultsTest, WritesSurviveARereadAndAnnounceTheirKey)
{
    {
        // The inner scope destroys this object before the file is read again below, so nothing is
        // left waiting to be written.
        Defaults defaults(path());
        QSignalSpy spy(&defaults, &Defaults::changed);
        defaults.set(QStringLiteral("strikeDone"), false);
        defaults.set(QStringLiteral("keepDeletedDays"), 90);
        defaults.set(QStringLiteral("soundVolume"), 0.35);
        defaults.set(QStringLiteral("lastLists"), QVariantMap{{QStringLiteral("A"), QStringLiteral("B")}});
        // This key was never stored, yet its removal is announced too: four writes and one removal
        // give five signals.
        defaults.remove(QStringLiteral("highlight"));
        ASSERT_EQ(spy.size(), 5);
        EXPECT_EQ(spy[0][0].toString(), QStringLiteral("strikeDone"));
        EXPECT_EQ(spy[4][0].toString(), QStringLiteral("highlight"));
    }
    Defaults reread(path()); // INI keeps no types: everything comes back as text
    EXPECT_FALSE(reread.boolean(QStringLiteral("strikeDone")));
    EXPECT_EQ(reread.integer(QStringLiteral("keepDeletedDays")), 90);
    EXPECT_DOUBLE_EQ(reread.number(QStringLiteral("soundVolume")), 0.35);
    EXPECT_EQ(reread.dictionary(QStringLiteral("lastLists")).value(QStringLiteral("A")), QStringLiteral("B"));
}

// The file holds text while the callers pass a bool, an integer and a double, so old and new
// values must be compared by meaning: the text true equals the bool true. A plain comparison of
// variants could take every repeated write for a change.
TEST_F(DefaultsTest, WritingTheStoredValueAgainWritesAndAnnouncesNothing)
{
    writeIni("strikeDone=true\nkeepDeletedDays=90\nsoundVolume=0.35\nappearance=Dark\n");
    // The file's bytes before any Defaults exists, to be compared once the repeated writes are
    // done.
    const QByteArray before = [&] {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    Defaults defaults(path());
    QSignalSpy spy(&defaults, &Defaults::changed);
    defaults.set(QStringLiteral("strikeDone"), true);
    defaults.set(QStringLiteral("keepDeletedDays"), 90);
    defaults.set(QStringLiteral("soundVolume"), 0.35);
    defaults.set(QStringLiteral("appearance"), QStringLiteral("Dark"));
    EXPECT_EQ(spy.size(), 0);
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Equal bytes show that the file was not rewritten in another order or format either.
        EXPECT_EQ(file.readAll(), before);
    }
    defaults.set(QStringLiteral("lastLists"), QVariantMap{{QStringLiteral("A"), QStringLiteral("B")}});
    defaults.set(QStringLiteral("lastLists"), QVariantMap{{QStringLiteral("A"), QStringLiteral("B")}});
    // The first write of the map is a change, the identical second one is not.
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("lastLists"));
    defaults.set(QStringLiteral("appearance"), QStringLiteral("Light"));
    defaults.set(QStringLiteral("strikeDone"), false);
    // One signal for the map and one each for the two changed values.
    EXPECT_EQ(spy.size(), 3);
    // A removed key written again is a change.
    defaults.remove(QStringLiteral("lastLists"));
    defaults.set(QStringLiteral("lastLists"), QVariantMap{{QStringLiteral("A"), QStringLiteral("B")}});
    // The removal and the write after it add two signals to the three before. With the stored
    // value gone, the same map is new again.
    EXPECT_EQ(spy.size(), 5);
}

TEST_F(DefaultsTest, AnUnknownKeyIsWrittenWithAWarning)
{
    // Static, because a message handler is a plain function pointer: the lambda can't capture, but
    // it can use a static variable. It is cleared below since it would keep its contents if the
    // test ran repeatedly in one process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg)
            warnings << text;
    });
    Defaults defaults(path());
    QSignalSpy spy(&defaults, &Defaults::changed);
    defaults.set(QStringLiteral("noSuchKey"), 3);
    defaults.set(QStringLiteral("strikeDone"), false);
    // Put back before the first ASSERT, which could return early and leave the handler installed
    // for later tests.
    qInstallMessageHandler(previous);
    // Just the unknown key warns; strikeDone is in the table and is written silently.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("noSuchKey")));
    // The warning doesn't stop the write: both keys are announced, and the unknown one can be read
    // back in its raw form.
    EXPECT_EQ(spy.size(), 2);
    EXPECT_EQ(defaults.raw(QStringLiteral("noSuchKey")).toInt(), 3);
}

} // namespace

namespace {

// Uses lstat, so a symbolic link would report its own mode and not its target's. The mask keeps
// the set-id and sticky bits beside the permissions, so an unexpected one makes the comparison
// fail too. If the call fails, the zeroed struct gives mode 0.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// The preferences are the user's alone: the folder 0700 and the file 0600, whether new, left wider
// by an earlier run, or replaced by a write.
TEST(DefaultsFiles, FolderAndFileAreTheUsersAlone)
{
    QTemporaryDir dir;
    // Neither the folder nor its parent exists, so constructing Defaults has to create the whole
    // path.
    const QString fresh = dir.path() + QStringLiteral("/new/Kelvor/Vantlo.conf");
    const QString old = dir.path() + QStringLiteral("/old/Kelvor/Vantlo.conf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(old).absolutePath()));
    ::chmod(QFile::encodeName(QFileInfo(old).absolutePath()).constData(), 0755);
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A value already in the file, read at the end to show that narrowing the mode and writing
        // another key both keep it.
        file.write("[General]\nlastInputAt=1\n");
    }
    ::chmod(QFile::encodeName(old).constData(), 0644);

    for (const QString &path : {fresh, old}) {
        SCOPED_TRACE(path.toStdString());
        Defaults defaults(path);
        // Checked straight after construction: the modes must be right before anything is written.
        EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), 0700);
        EXPECT_EQ(modeOf(path), 0600);
        defaults.set(QStringLiteral("lastList"), QStringLiteral("X"));
        // Checked again because a write that replaces the file creates a new one, whose mode
        // doesn't follow from the old.
        EXPECT_EQ(modeOf(path), 0600);
        EXPECT_EQ(Defaults(path).optionalText(QStringLiteral("lastList")), QStringLiteral("X"));
    }
    EXPECT_EQ(Defaults(old).date(QStringLiteral("lastInputAt")), 1.0);
}

} // namespace
