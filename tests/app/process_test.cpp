// The built application as a process: start-up, quitting on signals, the
// single instance and what it leaves in its files. Each test runs it with
// temporary XDG folders; the X11 case needs Xvfb and fails without it when
// CI=true.
#include "fake_status_watcher.h"
#include "process_support.h"
#include "library_json.h"
#include "uuid.h"
#include "store.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <sys/prctl.h>
#include <functional>
#include <iterator>
#include <memory>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Drives the built binary from outside and judges it by its exit code, the files it leaves, its
// socket, its X windows and its bus messages. A Sandbox gives each run its own folders; a test
// writes the library and settings there, launches, waits until the process listens, acts on it,
// ends it with quitsOnSignal or a user's quit, then reads the files back. Inputs must be in place
// before the launch, and the final library is read after the exit. The later tests put an Xvfb
// display, a private session bus or both around the same cycle, with Desk, RootMessages and
// FakeWatcher as the desktop's side of the conversation.
constexpr double day = 86400;
// The socket's file name inside the run folder. The tests take its presence as the sign of
// readiness and also connect to it, so it has to equal the name the application listens on;
// otherwise launchReady waits out its 10 s and fails.
const QString socketName = QStringLiteral("example.pelmar.Vantlo");

// A child that outlives a crashed test would hold ctest's output pipe open.
void diesWithTheTest(QProcess &process)
{
    // Runs in the child between fork and exec, and the setting survives the exec, so it must be
    // installed before start(). The kernel ties it to the thread that forked the child, not just
    // to the process.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Home, data, config and runtime folders of one run.
class Sandbox {
public:
    // The folder names are the ones runEnvironment points HOME and the XDG variables at; a name
    // changed in one place must change in the other.
    Sandbox()
    {
        for (const char *name : {"home", "data", "config", "cache", "run"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(name));
        // The XDG rules ask for a runtime folder that its owner alone can enter, and Qt checks the
        // mode when it looks the folder up.
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const char *name) const { return m_dir.path() + QLatin1Char('/') + QString::fromLatin1(name); }
    QString libraryPath() const { return path("data") + QStringLiteral("/Kelvor/projects.json"); }
    QString backupFolder() const { return path("data") + QStringLiteral("/Kelvor/Backups"); }
    QString confPath() const { return path("config") + QStringLiteral("/Kelvor/Vantlo.conf"); }
    QString socketPath() const { return path("run") + QLatin1Char('/') + socketName; }

    // Writes through the same JSON code that library() reads with, so the library has to be one
    // that can be written: the result is dereferenced at once.
    void writeLibrary(const Store::Library &library) const { writeBytes(libraryPath(), *libraryjson::write(library)); }
    // A file that does not exist reaches the parser as empty bytes. Callers assert the optional
    // before looking inside.
    std::optional<Store::Library> library() const { return libraryjson::read(readBytes(libraryPath())); }
    // QSettings keeps keys without a group under [General] in an INI file. A setting in another
    // group needs writeBytes with its own header, as the pinned window's test does. Empty lines
    // still leave a file with just the header.
    void writeConf(const QByteArray &lines) const { writeBytes(confPath(), "[General]\n" + lines); }

    QProcessEnvironment environment(const QString &platform = QStringLiteral("offscreen"),
                                    const QString &display = QString()) const
    {
        // The desktop the tests are started from must not leak in: its display, Wayland socket, X
        // authority and session bus are dropped first. DISPLAY is then put back for an Xvfb run
        // alone, and the tray tests add their private bus address to the result themselves.
        QProcessEnvironment env =
            runEnvironment(m_dir.path(), {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"});
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        return env;
    }

    std::unique_ptr<QProcess> launch(const QProcessEnvironment &env) const
    {
        // Order matters up to start(): the death signal, the environment and the channel mode take
        // effect only for a process not yet started.
        auto process = std::make_unique<QProcess>();
        diesWithTheTest(*process);
        process->setProcessEnvironment(env);
        // The application's warnings go straight to the test's own error output, where they stand
        // beside the failure they explain.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(VANTLO_BINARY), QStringList());
        // The result is not checked here. A binary that cannot start leaves the state NotRunning,
        // which the waits and quitsOnSignal notice.
        process->waitForStarted(5000);
        return process;
    }
    std::unique_ptr<QProcess> launch() const { return launch(environment()); }

    // Launched and listening: its signal handlers are in place from then on.
    std::unique_ptr<QProcess> launchReady() const
    {
        auto process = launch();
        // The wait also ends when the process dies, so a crash at start-up costs no 10 s; it
        // passes this check and shows up as "not running" in quitsOnSignal. A socket already lying
        // in the folder satisfies the wait at once, so this does not suit a launch over a leftover
        // one.
        EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(socketPath()) || process->state() == QProcess::NotRunning; }));
        return process;
    }

    // Every file under data, config and run, with its bytes and modification time.
    QMap<QString, QPair<QByteArray, qint64>> files() const
    {
        // Keyed by full path, so comparing two results finds files added, removed, changed, or
        // rewritten with the same bytes, the last by their time. QDir::System brings in the socket
        // too; it cannot be opened as a file, so its bytes are empty and its time alone speaks for
        // it.
        QMap<QString, QPair<QByteArray, qint64>> result;
        for (const char *name : {"data", "config", "run"}) {
            QDirIterator it(path(name), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                result.insert(file, {readBytes(file), it.fileInfo().lastModified().toMSecsSinceEpoch()});
            }
        }
        return result;
    }

    QString newestBackup() const
    {
        // QDir::Time sorts the newest first. With no backup, or no folder at all, the result is an
        // empty path, which callers rule out before reading.
        const QFileInfoList backups = QDir(backupFolder()).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time);
        return backups.isEmpty() ? QString() : backups.first().filePath();
    }

private:
    // Deleted with the Sandbox. The tests declare their processes after it, so on an early return
    // QProcess's destructor kills the child before its folders go.
    QTemporaryDir m_dir;
};

// SIGTERM, then the exit: normal and 0.
::testing::AssertionResult quitsOnSignal(QProcess &process, int signal = SIGTERM)
{
    // Also guards the kill below: QProcess gives 0 as the id of a process that is not running, and
    // kill(0, ...) would signal the test's whole process group, the test included.
    if (process.state() != QProcess::Running)
        return ::testing::AssertionFailure() << "not running";
    ::kill(pid_t(process.processId()), signal);
    // Waiting here also lets QProcess collect the exit, without which the status and code below
    // would not be set.
    if (!process.waitForFinished(10000))
        return ::testing::AssertionFailure() << "still running 10 s after the signal";
    // A signal left to its default action ends a process as a CrashExit. A normal exit with 0
    // therefore shows that the application caught the signal and left through its own shutdown.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure() << "exit status " << process.exitStatus() << " code " << process.exitCode();
    return ::testing::AssertionSuccess();
}

DeletedEntry trashedTask(const Project &from, Instant deletedAt)
{
    // Takes the names and ids from the project's first list, so the project needs at least one.
    // The task itself is new and not in that list; what the purge tests vary is deletedAt.
    DeletedEntry entry;
    entry.id = QUuid::createUuid();
    entry.deletedAt = deletedAt;
    entry.projectID = from.id;
    entry.projectName = from.name;
    entry.listID = from.lists[0].id;
    entry.listName = from.lists[0].title;
    TodoItem task;
    task.id = QUuid::createUuid();
    task.text = QStringLiteral("Old task");
    entry.task = task;
    return entry;
}

Store::Session runningSession(QUuid target, Instant since)
{
    // The target is a project's id or Store::todayID. Both times are set alike, as for a session
    // that has run without a break since then.
    Store::Session session;
    session.projectID = target;
    session.startedAt = since;
    session.beganAt = since;
    return session;
}

} // namespace

TEST(Process, SigtermLogsTheRunningSessionThenBacksUpTheFinalFile)
{
    Sandbox box;
    const Project garden = project(QStringLiteral("Garden"));
    // Begun 100 s before the launch, so the logged length has a known lower bound however quickly
    // the run ends. The upper bound of 160 leaves a minute for starting and quitting.
    const Instant started = wallClock() - 100;
    Store::Library library;
    library.projects = {garden};
    library.session = runningSession(garden.id, started);
    library.trash = {trashedTask(garden, wallClock() - 40 * day)}; // purged, and saved, at start
    box.writeLibrary(library);

    auto vantlo = box.launchReady();
    ASSERT_TRUE(quitsOnSignal(*vantlo));

    const auto after = box.library();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->session);
    EXPECT_TRUE(after->trash.isEmpty());
    ASSERT_EQ(after->projects.size(), 1);
    const QList<WorkSession> sessions = after->projects[0].sessions;
    ASSERT_EQ(sessions.size(), 1);
    // An exact comparison of doubles: the start has to pass through the JSON twice, written by the
    // test and again by the application, without losing a digit.
    EXPECT_EQ(sessions[0].start, started);
    EXPECT_GE(sessions[0].seconds, 100);
    EXPECT_LT(sessions[0].seconds, 160);
    // The timer's save came before the backup was written.
    ASSERT_FALSE(box.newestBackup().isEmpty());
    EXPECT_EQ(readBytes(box.newestBackup()), readBytes(box.libraryPath()));
}

TEST(Process, QuittingATodaySessionLeavesItsTimeUnassigned)
{
    // Each signal gets a fresh Sandbox, since a finished run has already turned its session into
    // logged time.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        Sandbox box;
        Store::Library library;
        library.projects = {project(QStringLiteral("Garden"))};
        // Today is not a project, so there is no project to log the minute under: it must turn up
        // in unassigned, while Garden's sessions stay empty.
        library.session = runningSession(Store::todayID, wallClock() - 60);
        box.writeLibrary(library);
        auto vantlo = box.launchReady();
        ASSERT_TRUE(quitsOnSignal(*vantlo, signal)) << signal;
        const auto after = box.library();
        ASSERT_TRUE(after);
        EXPECT_FALSE(after->session) << signal;
        ASSERT_EQ(after->unassigned.size(), 1) << signal;
        EXPECT_GE(after->unassigned[0].seconds, 60);
        EXPECT_TRUE(after->projects[0].sessions.isEmpty());
    }
}

TEST(Process, LegacyProgressSwitchMigratesOnce)
{
    struct Case {
        QByteArray conf;
        const char *menuProgress; // afterwards; null: the file is unchanged
    };
    // The switch is carried over in one case: it reads "false" and no menuProgress is set. "true"
    // changes nothing, an existing menuProgress wins over the old switch, and "0" does not count
    // as "false". The third row is also why a second start leaves a migrated file alone:
    // menuProgress is there by then.
    const Case cases[] = {
        {"showMenuProgress=false\n", "none"},
        {"showMenuProgress=true\n", nullptr},
        {"showMenuProgress=false\nmenuProgress=percent\n", nullptr},
        {"showMenuProgress=0\n", nullptr},
    };
    for (const Case &c : cases) {
        Sandbox box;
        box.writeConf(c.conf);
        const QByteArray before = readBytes(box.confPath());
        auto vantlo = box.launchReady();
        ASSERT_TRUE(quitsOnSignal(*vantlo)) << c.conf.constData();
        if (!c.menuProgress) {
            // Compared byte for byte, so this also catches any other setting written during a
            // plain start and quit.
            EXPECT_EQ(readBytes(box.confPath()), before) << c.conf.constData();
            continue;
        }
        // Opened after the process has ended, so it reads the finished file.
        QSettings conf(box.confPath(), QSettings::IniFormat);
        EXPECT_EQ(conf.value(QStringLiteral("menuProgress")).toString(), QString::fromLatin1(c.menuProgress));
        EXPECT_EQ(conf.value(QStringLiteral("showMenuProgress")).toString(), QStringLiteral("false")); // kept
    }
}

TEST(Process, StartDropsTrashPastTheRetention)
{
    struct Case {
        QByteArray keep; // the conf line; empty: absent
        bool keeps29, keeps31;
    };
    // The two entries, 29 and 31 days old, lie on either side of a 30-day limit. With no setting
    // the older one goes; 7 days drops both, 90 keeps both, and "abc", not being a number, acts
    // like no setting.
    const Case cases[] = {
        {"", true, false},
        {"keepDeletedDays=7\n", false, false},
        {"keepDeletedDays=abc\n", true, false},
        {"keepDeletedDays=90\n", true, true},
    };
    for (const Case &c : cases) {
        Sandbox box;
        const Project garden = project(QStringLiteral("Garden"));
        const DeletedEntry recent = trashedTask(garden, wallClock() - 29 * day);
        const DeletedEntry old = trashedTask(garden, wallClock() - 31 * day);
        Store::Library library;
        library.projects = {garden};
        library.trash = {recent, old};
        box.writeLibrary(library);
        // The bytes as they stand before the launch, for the row where nothing expires.
        const QByteArray before = readBytes(box.libraryPath());
        box.writeConf(c.keep);
        auto vantlo = box.launchReady();
        ASSERT_TRUE(quitsOnSignal(*vantlo)) << c.keep.constData();
        const auto after = box.library();
        ASSERT_TRUE(after);
        QList<QUuid> kept;
        for (const DeletedEntry &e : after->trash)
            kept << e.id;
        // Built in the order the trash was written, recent then old. List equality minds the
        // order, so the purge must keep that of the entries it leaves.
        QList<QUuid> expected;
        if (c.keeps29)
            expected << recent.id;
        if (c.keeps31)
            expected << old.id;
        EXPECT_EQ(kept, expected) << c.keep.constData();
        if (c.keeps29 && c.keeps31) {
            EXPECT_EQ(readBytes(box.libraryPath()), before); // nothing expired: not rewritten
        }
    }
}

TEST(Process, AnUnreadableLibraryDoesNotStopStartUp)
{
    Sandbox box;
    // JSON cut off in the middle of an array, so it cannot be parsed.
    writeBytes(box.libraryPath(), "{\"projects\": [");
    auto vantlo = box.launchReady();
    // waitForFinished returns false when its time runs out, so false here means the process is
    // still alive after half a second.
    EXPECT_FALSE(vantlo->waitForFinished(500)); // runs on, the store holding its error
    EXPECT_TRUE(quitsOnSignal(*vantlo));
}

TEST(Process, ASecondLaunchLeavesAtOnceAndTouchesNoFile)
{
    Sandbox box;
    Store::Library library;
    library.projects = {project(QStringLiteral("Garden"))};
    box.writeLibrary(library);
    // With a backup there already, the first run schedules none.
    writeBytes(box.backupFolder() + QStringLiteral("/kelvor-backup-1.json"), readBytes(box.libraryPath()));
    auto first = box.launchReady();
    ASSERT_EQ(first->state(), QProcess::Running);
    // The store has loaded once its lock file is there.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(box.path("data") + QStringLiteral("/Kelvor/.kelvor.lock")); }));
    // The lock file shows that loading has begun its work; the pause lets the rest of the start-up
    // writes settle, or they would be blamed on the second launch.
    QThread::msleep(300);
    const auto before = box.files();

    auto second = box.launch();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // Times are part of the comparison, so even a rewrite with equal content by the second process
    // would fail here.
    EXPECT_EQ(box.files(), before);
    EXPECT_EQ(first->state(), QProcess::Running);

    // Foreign messages change nothing; the first still answers afterwards.
    for (const QByteArray &bytes : {QByteArray("quit\n"), QByteArray(100000, 'x'), QByteArray("reopen")}) {
        QLocalSocket socket;
        socket.connectToServer(box.socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        // The result is ignored on purpose: the server may hang up before it has read all of the
        // 100,000 bytes.
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
    // A further ordinary launch is the proof that the listener survived: it exits with 0, which it
    // does by finding the first instance.
    auto third = box.launch();
    ASSERT_TRUE(third->waitForFinished(10000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(quitsOnSignal(*first));
    // A clean quit takes its socket away, unlike the killed process of the stale socket test.
    EXPECT_FALSE(QFileInfo::exists(box.socketPath()));
}

TEST(Process, OfTwoLaunchesAtOnceOneStays)
{
    Sandbox box;
    auto a = box.launch();
    auto b = box.launch();
    // Either may lose the race, so the test waits for whichever goes first.
    ASSERT_TRUE(waitUntil([&] { return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning; }));
    // Time for the second one to leave as well, should each have given way to the other.
    QThread::msleep(500);
    // If both have ended, a counts as the one gone and b as the one staying, and the check that
    // the stayer still runs fails as it should.
    QProcess &gone = a->state() == QProcess::NotRunning ? *a : *b;
    QProcess &stays = a->state() == QProcess::NotRunning ? *b : *a;
    EXPECT_EQ(gone.exitCode(), 0);
    ASSERT_EQ(stays.state(), QProcess::Running);
    EXPECT_TRUE(quitsOnSignal(stays));
}

TEST(Process, AStaleSocketDoesNotStopTheLaunch)
{
    Sandbox box;
    {
        // A copy that died without removing its socket.
        auto crashed = box.launchReady();
        ::kill(pid_t(crashed->processId()), SIGKILL);
        // SIGKILL cannot be caught, so no cleanup runs and the socket file remains.
        crashed->waitForFinished(5000);
    }
    ASSERT_TRUE(QFileInfo::exists(box.socketPath()));
    // launch, not launchReady: the old socket is still there and would end that wait immediately.
    // Staying up for a second shows that the new process did not take the dead socket for a
    // running instance.
    auto vantlo = box.launch();
    EXPECT_FALSE(vantlo->waitForFinished(1000));
    EXPECT_TRUE(quitsOnSignal(*vantlo));
}

namespace {

bool onCI()
{
    // Nothing but the exact text "true" counts; CI=1 still skips.
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// Skips the test where a helper program could not start; on CI, where every helper is installed,
// fails it instead.
#define REQUIRE_STARTED(helper, program)                                                            \
    do {                                                                                            \
        if (!(helper).isReady()) {                                                                  \
            if (onCI())                                                                             \
                FAIL() << program " did not start";                                                 \
            GTEST_SKIP() << "no " program;                                                          \
        }                                                                                           \
    } while (false)

// A helper process that prints one line (a display number, a bus address) once it is ready.
class Helper {
public:
    Helper(const QString &program, const QStringList &arguments)
    {
        diesWithTheTest(m_process);
        m_process.start(program, arguments);
        // A program that is not installed fails here. The line stays empty, isReady() says no, and
        // the test is skipped or, on CI, failed.
        if (!m_process.waitForStarted(5000))
            return;
        // The output is gathered piece by piece, since the line may arrive in parts. The wait ends
        // at its newline, at the helper's death, or after waitUntil's 10 s.
        waitUntil([&] {
            m_process.waitForReadyRead(20);
            m_line += m_process.readAllStandardOutput();
            return m_line.contains('\n') || m_process.state() == QProcess::NotRunning;
        });
    }
    ~Helper()
    {
        // Asks first, then kills after 5 s. The last wait collects the exit, so the helper is gone
        // before its QProcess is destroyed.
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Judged by the output alone: a helper that printed its line and died later still counts as
    // ready.
    bool isReady() const { return m_line.contains('\n'); }
    QString line() const { return QString::fromUtf8(m_line.trimmed()); }

private:
    QProcess m_process;
    QByteArray m_line;
};

// Xvfb on a display it picks itself.
class XServer : public Helper {
public:
    // "-displayfd 1" has Xvfb pick a free display and print its number on standard output once it
    // accepts connections, which is the line Helper waits for. "-noreset" keeps the server from
    // resetting itself when its last client leaves.
    XServer()
        : Helper(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-noreset")})
    {
    }
    // Turns a printed "99" into the display name ":99".
    QString display() const { return QLatin1Char(':') + line(); }
};

// A session bus of our own, with no service folders: nothing is started on demand.
class PrivateBus : public Helper {
public:
    // "--nofork" keeps the daemon the direct child, so that terminating the QProcess ends the bus;
    // "--print-address=1" puts its address on standard output as the ready line. The configuration
    // file must exist by now.
    explicit PrivateBus(const QString &config)
        : Helper(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")})
    {
    }
    static void writeConfig(const QString &path)
    {
        // The policy lets any connection own any name and send to any other, which the fake
        // watcher needs to take the well-known name of the real one.
        writeBytes(path, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                         "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    }
    QString address() const { return line(); }
};

// A panel host: a private session bus with a status-notifier watcher on it.
struct TrayHost {
    // The comma expression writes the configuration before the bus is constructed from it; as a
    // statement in the constructor's body it would come too late.
    explicit TrayHost(const QString &config)
        : bus((PrivateBus::writeConfig(config), config))
    {
    }
    ::testing::AssertionResult serve(const QString &name)
    {
        // Qt keeps connections by name and returns an open one of the same name as it is, so each
        // test passes a name of its own.
        connection = QDBusConnection::connectToBus(bus.address(), name);
        if (!connection.isConnected())
            return ::testing::AssertionFailure() << "no connection to the bus";
        // The object goes on before the service name is claimed. An application that sees the name
        // appear may call at once and must find the watcher behind it.
        if (!connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
            || !connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
            return ::testing::AssertionFailure() << "the watcher is not on the bus";
        return ::testing::AssertionSuccess();
    }

    // First in, last out: members are destroyed in reverse order, so the connection object goes
    // before the daemon it talks to.
    PrivateBus bus;
    // QDBusConnection has no default constructor; this one is unconnected until serve() replaces
    // it.
    QDBusConnection connection{QString()};
    FakeWatcher watcher;
};

} // namespace

TEST(Process, RunsOnAnXDisplayWithoutATrayAndQuits)
{
    const XServer x;
    REQUIRE_STARTED(x, "Xvfb");
    Sandbox box;
    auto vantlo = box.launch(box.environment(QStringLiteral("xcb"), x.display()));
    // The same wait as in launchReady, which launches for the offscreen platform only.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(box.socketPath()) || vantlo->state() == QProcess::NotRunning; }));
    QThread::msleep(300); // into the event loop, with the services started
    EXPECT_TRUE(quitsOnSignal(*vantlo));
}

TEST(Process, TheMainWindowOpensAtLaunchAndRepairsAStaleSelection)
{
    const XServer x;
    REQUIRE_STARTED(x, "Xvfb");
    Sandbox box;
    Project garden = project(QStringLiteral("Garden"));
    TodoList tools;
    tools.id = QUuid::createUuid();
    tools.title = QStringLiteral("Tools");
    // The second list carries the work date, so choosing the list last worked on would give Tools,
    // while choosing by order gives the expected first list.
    tools.lastWorkedAt = 700000000;
    garden.lists.append(tools);
    Project home = project(QStringLiteral("Home"));
    home.isCompleted = true;
    Store::Library library;
    library.projects = {garden, home};
    box.writeLibrary(library);
    // Both stored values are stale in different ways: the project exists but is completed, and the
    // list is not an id at all.
    box.writeConf("lastProject=" + uuid::text(home.id).toLatin1() + "\nlastList=junk\n");
    const QByteArray before = readBytes(box.libraryPath());

    auto vantlo = box.launch(box.environment(QStringLiteral("xcb"), x.display()));
    // Shown, the window's selection repair stores Garden and its first list.
    auto stored = [&](const char *key) {
        // A new QSettings on each poll reads the file again, which the other process changes in
        // the meantime.
        return QSettings(box.confPath(), QSettings::IniFormat).value(QLatin1String(key)).toString();
    };
    EXPECT_TRUE(waitUntil([&] {
        return stored("lastProject") == uuid::text(garden.id) && stored("lastList") == uuid::text(garden.lists[0].id);
    }));
    // Repeats the condition so that a failed wait also prints the values found.
    EXPECT_EQ(stored("lastProject"), uuid::text(garden.id));
    EXPECT_EQ(stored("lastList"), uuid::text(garden.lists[0].id));
    // Repairing a selection is a matter of settings; the library must not be rewritten for it.
    EXPECT_EQ(readBytes(box.libraryPath()), before);
    EXPECT_TRUE(quitsOnSignal(*vantlo));
}

namespace {

// The client messages sent to the root window of a display, as a window manager gets them.
class RootMessages {
public:
    explicit RootMessages(const QString &display)
        : m_display(XOpenDisplay(display.toLatin1().constData()))
    {
        // Requests to a window manager are sent to the root window under the substructure masks,
        // so selecting this one delivers a copy without being the window manager. X does not
        // replay events: the connection has to exist before the application starts.
        if (m_display)
            XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    }
    ~RootMessages()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }
    // Whether a message of type about some window with these first two values came, reading what arrived.
    bool received(const char *type, long first, long second)
    {
        // Drains the queue into m_seen instead of testing events as they come, because a message
        // read while waiting for one request may be the answer to the next question.
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ClientMessage)
                m_seen.append({event.xclient.message_type, event.xclient.data.l[0], event.xclient.data.l[1]});
        }
        const Atom wanted = XInternAtom(m_display, type, 0);
        for (const Message &message : m_seen) {
            // Format-32 data travels as 32 bits.
            if (message.type == wanted && quint32(message.first) == quint32(first)
                && quint32(message.second) == quint32(second))
                return true;
        }
        return false;
    }
    long atom(const char *name) { return long(XInternAtom(m_display, name, 0)); }

private:
    struct Message {
        Atom type;
        long first;
        long second;
    };
    Display *m_display;
    // Grows for the object's lifetime, so requests can be asked about in any order, whichever came
    // first.
    QList<Message> m_seen;
};

} // namespace

// A pinned main window asks to be sticky and on every desktop once it is mapped.
TEST(Process, APinnedWindowAsksToBeOnEveryDesktop)
{
    const XServer x;
    REQUIRE_STARTED(x, "Xvfb");
    RootMessages messages(x.display());
    ASSERT_TRUE(messages.isOpen());
    Sandbox box;
    // The setting lives in the group "main", so the file is written whole instead of through
    // writeConf.
    writeBytes(box.confPath(), "[main]\nmainPinned=true\n");
    auto vantlo = box.launch(box.environment(QStringLiteral("xcb"), x.display()));
    const long sticky = messages.atom("_NET_WM_STATE_STICKY");
    // In this message the first value 1 means "add" and the second is the state to add. No window
    // manager is running, so what is tested is the request, not its effect.
    EXPECT_TRUE(waitUntil([&] { return messages.received("_NET_WM_STATE", 1, sticky); }));
    // 0xFFFFFFFF stands for all desktops, and the 1 marks an ordinary application as the sender.
    // Xlib may hand the value back as -1 in a 64-bit long; received() compares the low 32 bits,
    // where both are equal.
    EXPECT_TRUE(waitUntil([&] { return messages.received("_NET_WM_DESKTOP", long(0xFFFFFFFF), 1); }));
    EXPECT_TRUE(quitsOnSignal(*vantlo));
}

namespace {

// A property of the tray item, out of its variant; none when the item does not answer.
std::optional<QVariant> itemProperty(QDBusConnection &bus, const QString &service, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    // Blocks for up to 2 s. An error or a timeout arrives as a message of another type and ends as
    // nullopt, so callers can simply poll again.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Get returns its value inside a D-Bus variant, so there are two wrappings to take off: the
    // argument's QVariant and the QDBusVariant in it.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// The title of the item's tool tip, (s a(iiay) s s) on the wire.
std::optional<QString> toolTipOf(QDBusConnection &bus, const QString &service)
{
    const std::optional<QVariant> property = itemProperty(bus, service, QStringLiteral("ToolTip"));
    if (!property)
        return std::nullopt;
    // A structure arrives unparsed, and reading it only moves forward: the fields must be taken in
    // the order of the signature, each begin matched by its end.
    const QDBusArgument arg = property->value<QDBusArgument>();
    QString icon, title, subTitle;
    arg.beginStructure();
    arg >> icon;
    arg.beginArray();
    // The pictures are read and thrown away, since the title lies behind them.
    while (!arg.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        arg.beginStructure();
        arg >> width >> height >> bytes;
        arg.endStructure();
    }
    arg.endArray();
    arg >> title >> subTitle;
    arg.endStructure();
    // Joined to one text, as in "Vantlo, 1 of 2 done", so that one expression can check both
    // parts.
    return title + QStringLiteral(", ") + subTitle;
}

// Every pixel of every size of the item's icon, ARGB in network order.
QByteArray iconPixels(QDBusConnection &bus, const QString &service)
{
    const std::optional<QVariant> property = itemProperty(bus, service, QStringLiteral("IconPixmap"));
    if (!property)
        return {};
    const QDBusArgument arg = property->value<QDBusArgument>();
    QByteArray all;
    arg.beginArray();
    while (!arg.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        arg.beginStructure();
        arg >> width >> height >> bytes;
        arg.endStructure();
        // The sizes are run together without a separator, which is enough for asking whether a
        // colour occurs at all. An item that does not answer gives no bytes, and the search then
        // fails.
        all += bytes;
    }
    arg.endArray();
    return all;
}

} // namespace

TEST(Process, TrayItemWithAHostShowsTheGhostTicksItsToolTipAndQuitsFromItsMenu)
{
    const XServer x;
    REQUIRE_STARTED(x, "Xvfb");
    Sandbox box;
    TrayHost host(box.path("home") + QStringLiteral("/bus.conf"));
    REQUIRE_STARTED(host.bus, "dbus-daemon");
    ASSERT_TRUE(host.serve(QStringLiteral("tray-host")));
    const PrivateBus &bus = host.bus;
    QDBusConnection &connection = host.connection;
    const FakeWatcher &watcher = host.watcher;

    Store::Library library;
    Project garden = project(QStringLiteral("Garden"));
    // A copy of the open task with a new id, then marked done: one of two tasks, the "1 of 2 done"
    // the tool tip must show.
    TodoItem done = garden.lists[0].items[0];
    done.id = QUuid::createUuid();
    done.isDone = true;
    done.completedAt = wallClock() - day;
    garden.lists[0].items.append(done);
    library.projects = {garden};
    // 100 s is 0:01:40, and the expression below accepts minutes 01 and 02, so the reading may be
    // taken up to 79 s later, at 0:02:59, and still match.
    library.session = runningSession(garden.id, wallClock() - 100);
    box.writeLibrary(library);

    QProcessEnvironment env = box.environment(QStringLiteral("xcb"), x.display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    auto vantlo = box.launch(env);
    // Ends on the process's death as well, so a crash is told apart from a slow start by the
    // assertion that follows.
    ASSERT_TRUE(waitUntil([&] { return !watcher.items().isEmpty() || vantlo->state() == QProcess::NotRunning; }));
    ASSERT_FALSE(watcher.items().isEmpty()) << "Vantlo ended before it registered its tray item";
    const QString item = watcher.items().first();

    // The title follows the clock: two readings a tick apart differ, each in the title's form.
    const QRegularExpression form(QStringLiteral("^Vantlo, 1 of 2 done  \u00B7  0:0[12]:\\d\\d$"));
    std::optional<QString> first;
    ASSERT_TRUE(waitUntil([&] {
        first = toolTipOf(connection, item);
        return first && form.match(*first).hasMatch();
    })) << first.value_or(QStringLiteral("no tool tip")).toStdString();
    std::optional<QString> later;
    EXPECT_TRUE(waitUntil([&] {
        later = toolTipOf(connection, item);
        return later && *later != *first;
    })); // a tick, however loaded the machine
    EXPECT_TRUE(later && form.match(*later).hasMatch()) << later.value_or(QString()).toStdString();

    // Its icon is the ghost in the tray's blue.
    const QByteArray pixels = iconPixels(connection, item);
    // One opaque pixel with red 0x42, green 0x80 and blue 0xe8, in any of the sizes, satisfies
    // this.
    EXPECT_TRUE(pixels.contains(QByteArray("\xff\x42\x80\xe8", 4)));
    // "Quit Vantlo" from the item's menu (its second entry) quits, logging the session.
    QDBusMessage quit = QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"),
                                                       QStringLiteral("com.canonical.dbusmenu"),
                                                       QStringLiteral("Event"));
    // Event takes the item's id, the event's name, a variant and an unsigned time. The types form
    // the call's signature, hence the wrapped 0 and the 0u.
    quit << 2 << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    EXPECT_EQ(connection.call(quit, QDBus::Block, 2000).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(vantlo->waitForFinished(10000));
    EXPECT_EQ(vantlo->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vantlo->exitCode(), 0);
    const auto after = box.library();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->session);
    ASSERT_EQ(after->projects.size(), 1);
    EXPECT_EQ(after->projects[0].sessions.size(), 1);
}

namespace {

// A user at the X display: the shown top-level windows, keys and clicks through XTest.
class Desk {
public:
    // The error handler set here is one for the whole process, not for this display, and stays in
    // place after the Desk is gone.
    explicit Desk(const QString &display)
        : m_display(XOpenDisplay(display.toLatin1().constData()))
    {
        // A window may go between listing it and reading it; Xlib's default handler would exit.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    }
    ~Desk()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    // The display is closed by the destructor, so a copy would close it twice.
    Desk(const Desk &) = delete;
    Desk &operator=(const Desk &) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // The titles of the viewable top-level windows (without a window manager, the root's children).
    QStringList titles() const
    {
        QStringList result;
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return result;
        const Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // Skips a window that vanished since the listing, one that is not on screen, and one
            // narrower than 8 pixels, which no user would take for a window.
            if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable
                || attributes.width < 8)
                continue;
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *data = nullptr;
            // The length counts 32-bit units, so up to 4096 bytes of title are read; items is in
            // bytes for this text. A window without the property yields no data and is left out,
            // so an empty result means no titled window is shown.
            if (XGetWindowProperty(m_display, children[i], name, 0, 1024, False, utf8, &type, &format, &items, &after,
                                   &data) == Success && data) {
                result << QString::fromUtf8(reinterpret_cast<const char *>(data), int(items));
                XFree(data);
            }
        }
        if (children)
            XFree(children);
        return result;
    }
    // The window with the keyboard focus.
    Window focusedWindow() const
    {
        Window window = 0;
        int revert = 0;
        XGetInputFocus(m_display, &window, &revert);
        return window;
    }
    // The title of the window with the keyboard focus.
    QString focused() const
    {
        const Window window = focusedWindow();
        // The server may report "nothing" or "whatever is under the pointer" in place of a window,
        // and neither can be asked for a name.
        if (window == None || window == PointerRoot)
            return {};
        char *name = nullptr;
        XFetchName(m_display, window, &name);
        const QString title = name ? QString::fromLatin1(name) : QString();
        if (name)
            XFree(name);
        return title;
    }
    // Waits until the window titled title has the keyboard, then a moment for its focus widget.
    bool focusesOn(const QString &title) const
    {
        // The focus changes before the widgets inside have settled, so keys sent at once could
        // reach the wrong field.
        const bool done = waitUntil([&] { return focused() == title; }, 5000);
        QThread::msleep(150);
        return done;
    }
    // Waits until the windows titled title number at least count.
    bool shows(const QString &title, qsizetype count = 1) const
    {
        // A count, because several windows may bear one title: the main window, the tray panel and
        // the popover are all "Vantlo".
        return waitUntil([&] { return titles().count(title) >= count; }, 5000);
    }

    // A chord: the keys pressed in order and released in reverse.
    void keys(std::initializer_list<KeySym> chord)
    {
        // Modifiers come first in a chord, so they are down when the last key is struck and are
        // let go after it.
        for (const KeySym key : chord)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, CurrentTime);
        for (auto it = std::rbegin(chord); it != std::rend(chord); ++it)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, *it), False, CurrentTime);
        // Sends the queued events and waits until the server has handled them, so the next step
        // does not overtake the keys.
        XSync(m_display, False);
    }
    void type(const QString &text)
    {
        for (const QChar c : text) {
            const KeySym key = c.unicode(); // Latin-1 keysyms are their code points
            const KeyCode code = XKeysymToKeycode(m_display, key);
            // Compares the character with what its key gives unshifted. For "b" they are equal and
            // the key goes alone; for "B" the same key gives "b", so Shift is held. This covers
            // characters on the first two levels of the keyboard map.
            if (XkbKeycodeToKeysym(m_display, code, 0, 0) == key)
                keys({key});
            else
                keys({XK_Shift_L, key});
        }
    }
    void click(int x, int y, int times = 1)
    {
        // Positions are in pixels of the whole screen, not of a window.
        XTestFakeMotionEvent(m_display, 0, x, y, CurrentTime);
        for (int i = 0; i < times; ++i) {
            XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
            XTestFakeButtonEvent(m_display, 1, False, i + 1 < times ? 0 : CurrentTime);
            XSync(m_display, False);
            // Short enough for two clicks to count as a double click under Qt's default interval
            // of 400 ms.
            QThread::msleep(60);
        }
        XSync(m_display, False);
    }

private:
    Display *m_display;
};

// Calls the tray item's Activate(x, y), as a panel does on a click.
bool activateTray(QDBusConnection &bus, const QString &service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                       QStringLiteral("org.kde.StatusNotifierItem"),
                                                       QStringLiteral("Activate"));
    // The two numbers are the screen position of the click that a panel passes along.
    call << 600 << 20;
    return bus.call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

// The id of the menu item labelled label in a dbusmenu layout, (ia{sv}av) on the wire.
std::optional<int> menuItem(const QDBusArgument &layout, const QString &label)
{
    // Each node is its id, its properties and an array of children, and each child is the same
    // structure inside a variant, which the recursion follows. A node is tested before its
    // children, so the first match from the top wins.
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    std::optional<int> found;
    if (properties.value(QStringLiteral("label")).toString() == label)
        found = id;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        // Children are read even after a match: the array has to be consumed to its end before it
        // can be closed.
        const std::optional<int> inChild = menuItem(child.variant().value<QDBusArgument>(), label);
        if (!found)
            found = inChild;
    }
    layout.endArray();
    layout.endStructure();
    return found;
}

// Clicks the item of the tray item's menu labelled label, as a panel does.
::testing::AssertionResult clickTrayMenuItem(QDBusConnection &bus, const QString &service, const QString &label)
{
    const std::optional<QVariant> menu = itemProperty(bus, service, QStringLiteral("Menu"));
    if (!menu)
        return ::testing::AssertionFailure() << "no menu";
    // The item itself names the path of its menu, so this does not depend on where the tray code
    // puts it.
    const QString path = menu->value<QDBusObjectPath>().path();
    QDBusMessage layout = QDBusMessage::createMethodCall(service, path, QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("GetLayout"));
    // Asks from the root (0), to any depth (-1), for all properties (an empty list). The reply is
    // a revision number and then the layout, hence argument 1 below.
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = bus.call(layout, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return ::testing::AssertionFailure() << "no layout at " << path.toStdString();
    const std::optional<int> id = menuItem(reply.arguments().at(1).value<QDBusArgument>(), label);
    if (!id)
        return ::testing::AssertionFailure() << "no item " << label.toStdString();
    QDBusMessage event = QDBusMessage::createMethodCall(service, path, QStringLiteral("com.canonical.dbusmenu"),
                                                        QStringLiteral("Event"));
    event << *id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << uint(0);
    bus.call(event, QDBus::Block, 2000); // the process may end before it answers
    return ::testing::AssertionSuccess();
}

enum class Quit { bySignal, byKey, byTrayMenu };

// Where the main window, at the screen's corner without a window manager, shows the first list's
// row and the list's deadline button.
constexpr int firstListX = 336, firstListY = 198;
// Screen pixels for Desk::click. They hold for the window's opening size and for a library with
// Garden selected; a change to the layout above or beside these controls moves them.
constexpr int deadlineX = 479, deadlineY = 131;

} // namespace

// Whatever is open, SIGTERM (or Ctrl+Q) ends the process with 0 within 2 s, after logging the
// running session and writing the backup of the final file.
TEST(Process, QuitEndsTheProcessWhateverIsOpen)
{
    const XServer x;
    REQUIRE_STARTED(x, "Xvfb");
    Desk desk(x.display());
    ASSERT_TRUE(desk.isOpen());
    // Kept apart from the Sandbox, because one bus serves all the cases while each case has
    // folders of its own.
    QTemporaryDir busDir;
    TrayHost host(busDir.filePath(QStringLiteral("bus.conf")));
    REQUIRE_STARTED(host.bus, "dbus-daemon");
    ASSERT_TRUE(host.serve(QStringLiteral("quit-host")));
    const PrivateBus &bus = host.bus;
    QDBusConnection &connection = host.connection;
    const FakeWatcher &watcher = host.watcher;

    const QString settings = QStringLiteral("Vantlo Settings");
    const QString main = QStringLiteral("Vantlo"); // also the tray panel's and the popover's title
    // Captured by reference in the last case and filled in for each run before its open step.
    Window mainWindow = None;
    // open brings up the windows of a case and must leave the focus where the quit is meant to
    // arrive; quit then says how the run is ended, by SIGTERM unless stated.
    struct Case {
        const char *name;
        std::function<void(Desk &, const QString &home, const QString &tray)> open;
        Quit quit = Quit::bySignal;
    };
    auto form = [](Desk &d) {
        d.keys({XK_Control_L, XK_Shift_L, XK_N});
        EXPECT_TRUE(d.focusesOn(QStringLiteral("New Project")));
    };
    auto logoDialog = [form](Desk &d) {
        form(d);
        d.keys({XK_Tab}); // from the name field to "Choose Logo…"
        d.keys({XK_space});
        EXPECT_TRUE(d.focusesOn(QStringLiteral("Choose Project Logo")));
    };
    auto listWindow = [](Desk &d) {
        d.click(firstListX, firstListY, 2);
        EXPECT_TRUE(d.focusesOn(QStringLiteral("Garden")));
    };
    auto settingsWindow = [settings](Desk &d) {
        d.keys({XK_Control_L, XK_comma});
        EXPECT_TRUE(d.focusesOn(settings));
    };
    auto trayPanel = [&connection, main](Desk &d, const QString &tray) {
        // The panel shares the main window's title, so its appearance is seen as one more of that
        // title than before.
        const qsizetype before = d.titles().count(main);
        EXPECT_TRUE(activateTray(connection, tray));
        EXPECT_TRUE(d.shows(main, before + 1));
    };
    const Case cases[] = {
        {"main window only", [](Desk &, const QString &, const QString &) {}},
        {"settings", [&](Desk &d, const QString &, const QString &) { settingsWindow(d); }},
        {"list window", [&](Desk &d, const QString &, const QString &) { listWindow(d); }},
        {"project form", [&](Desk &d, const QString &, const QString &) { form(d); }},
        {"logo file dialog", [&](Desk &d, const QString &, const QString &) { logoDialog(d); }},
        {"alert over the logo dialog and the form",
         [&](Desk &d, const QString &home, const QString &) {
             logoDialog(d);
             d.type(home + QStringLiteral("/bad.png"));
             // A Return may first take the file name's completion.
             const QString alert = QStringLiteral("Could not open logo");
             // Stops as soon as the alert is up, since a further Return would close it again. Each
             // try gets 1.5 s and there are at most three.
             for (int i = 0; i < 3 && !d.titles().contains(alert); ++i) {
                 d.keys({XK_Return});
                 waitUntil([&] { return d.titles().contains(alert); }, 1500);
             }
             EXPECT_TRUE(d.shows(alert));
         }},
        {"deadline popover",
         [&](Desk &d, const QString &, const QString &) {
             d.click(deadlineX, deadlineY);
             // Two windows of that title: the main window and the popover.
             EXPECT_TRUE(d.shows(main, 2));
         }},
        {"tray panel", [&](Desk &d, const QString &, const QString &tray) { trayPanel(d, tray); }},
        {"list window, settings and tray panel at once",
         [&](Desk &d, const QString &, const QString &tray) {
             listWindow(d);
             settingsWindow(d); // from the list window
             trayPanel(d, tray);
         }},
        {"Ctrl+Q with Settings focused", [&](Desk &d, const QString &, const QString &) { settingsWindow(d); }, Quit::byKey},
        {"the tray menu's Quit Vantlo with Settings open",
         [&](Desk &d, const QString &, const QString &) { settingsWindow(d); }, Quit::byTrayMenu},
        {"the tray panel's Quit by its key",
         [&](Desk &d, const QString &, const QString &tray) {
             trayPanel(d, tray);
             // The title cannot tell the panel from the main window, but the window id can.
             // Without this check Ctrl+Q might go to the main window, and the panel's own key
             // would stay untested.
             EXPECT_TRUE(waitUntil([&] { return d.focused() == main && d.focusedWindow() != mainWindow; }));
         },
         Quit::byKey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const Project garden = project(QStringLiteral("Garden"));
        const Instant started = wallClock() - 100;
        Store::Library library;
        library.projects = {garden};
        library.session = runningSession(garden.id, started);
        box.writeLibrary(library);
        // Has the main window open on Garden, which the fixed click positions rely on.
        box.writeConf("lastProject=" + uuid::text(garden.id).toLatin1() + "\n");
        writeBytes(box.path("home") + QStringLiteral("/bad.png"), "not an image");

        // The watcher lives through all the cases, so the new run is recognised by the list
        // growing beyond this count, and its item is the last one.
        const qsizetype items = watcher.items().size();
        QProcessEnvironment env = box.environment(QStringLiteral("xcb"), x.display());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        auto vantlo = box.launch(env);
        ASSERT_TRUE(waitUntil([&] { return watcher.items().size() > items || vantlo->state() == QProcess::NotRunning; }));
        ASSERT_TRUE(desk.focusesOn(main));
        mainWindow = desk.focusedWindow();
        c.open(desk, box.path("home"), watcher.items().last());

        // Started once everything is open, so the limit measures the quit alone.
        QElapsedTimer clock;
        clock.start();
        switch (c.quit) {
        case Quit::bySignal:
            ::kill(pid_t(vantlo->processId()), SIGTERM);
            break;
        case Quit::byKey:
            desk.keys({XK_Control_L, XK_q});
            break;
        case Quit::byTrayMenu:
            EXPECT_TRUE(clickTrayMenuItem(connection, watcher.items().last(), QStringLiteral("Quit Vantlo")));
            break;
        }
        // Waits far longer than the 2 s allowed, which keeps a slow quit and a hang apart as two
        // different failures.
        const bool ended = vantlo->waitForFinished(10000);
        const qint64 took = clock.elapsed();
        if (!ended) {
            // A process that hangs is removed so that its windows and focus do not spoil the next
            // case. The files it left are not examined, and the loop goes on.
            vantlo->kill();
            vantlo->waitForFinished(5000);
            ADD_FAILURE() << "still running 10 s after the quit";
            continue;
        }
        EXPECT_LT(took, 2000);
        EXPECT_EQ(vantlo->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vantlo->exitCode(), 0);
        const auto after = box.library();
        ASSERT_TRUE(after);
        EXPECT_FALSE(after->session);
        ASSERT_EQ(after->projects.size(), 1);
        ASSERT_EQ(after->projects[0].sessions.size(), 1);
        // The session must carry its original start, whichever window or dialog was open when the
        // quit came.
        EXPECT_EQ(after->projects[0].sessions[0].start, started);
        ASSERT_FALSE(box.newestBackup().isEmpty());
        EXPECT_EQ(readBytes(box.newestBackup()), readBytes(box.libraryPath()));
        // No window of this run is left for the next.
        EXPECT_TRUE(waitUntil([&] { return desk.titles().isEmpty(); }, 5000)) << desk.titles().join(u',').toStdString();
    }
}
