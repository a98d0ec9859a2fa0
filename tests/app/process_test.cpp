// The built application as a process: start-up, quitting on signals, the
// single instance and what it leaves in its files. Each test runs it with
// temporary XDG folders; the X11 case needs Xvfb and fails without it when
// CI=true.
#include "fake_status_watcher.h"
#include "library_json.h"
#include "uuid.h"
#include "store.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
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

#include <csignal>
#include <memory>

namespace {

constexpr double day = 86400;
const QString socketName = QStringLiteral("example.pelmar.Vantlo");

Instant wallClock()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000 - unixEpochOffset;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(); // QProcess learns of an exit here
        QThread::msleep(10);
    }
    return true;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Home, data, config and runtime folders of one run.
class Sandbox {
public:
    Sandbox()
    {
        for (const char *name : {"home", "data", "config", "cache", "run"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(name));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const char *name) const { return m_dir.path() + QLatin1Char('/') + QString::fromLatin1(name); }
    QString libraryPath() const { return path("data") + QStringLiteral("/Kelvor/projects.json"); }
    QString backupFolder() const { return path("data") + QStringLiteral("/Kelvor/Backups"); }
    QString confPath() const { return path("config") + QStringLiteral("/Kelvor/Vantlo.conf"); }
    QString socketPath() const { return path("run") + QLatin1Char('/') + socketName; }

    void writeLibrary(const Store::Library &library) const { writeBytes(libraryPath(), *libraryjson::write(library)); }
    std::optional<Store::Library> library() const { return libraryjson::read(readBytes(libraryPath())); }
    void writeConf(const QByteArray &lines) const { writeBytes(confPath(), "[General]\n" + lines); }

    QProcessEnvironment environment(const QString &platform = QStringLiteral("offscreen"),
                                    const QString &display = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), path("home"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        return env;
    }

    std::unique_ptr<QProcess> launch(const QProcessEnvironment &env) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(VANTLO_BINARY), QStringList());
        process->waitForStarted(5000);
        return process;
    }
    std::unique_ptr<QProcess> launch() const { return launch(environment()); }

    // Launched and listening: its signal handlers are in place from then on.
    std::unique_ptr<QProcess> launchReady() const
    {
        auto process = launch();
        EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(socketPath()) || process->state() == QProcess::NotRunning; }));
        return process;
    }

    // Every file under data, config and run, with its bytes and modification time.
    QMap<QString, QPair<QByteArray, qint64>> files() const
    {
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
        const QFileInfoList backups = QDir(backupFolder()).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time);
        return backups.isEmpty() ? QString() : backups.first().filePath();
    }

private:
    QTemporaryDir m_dir;
};

// SIGTERM, then the exit: normal and 0.
::testing::AssertionResult quitsOnSignal(QProcess &process, int signal = SIGTERM)
{
    if (process.state() != QProcess::Running)
        return ::testing::AssertionFailure() << "not running";
    ::kill(pid_t(process.processId()), signal);
    if (!process.waitForFinished(10000))
        return ::testing::AssertionFailure() << "still running 10 s after the signal";
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure() << "exit status " << process.exitStatus() << " code " << process.exitCode();
    return ::testing::AssertionSuccess();
}

Project project(const QString &name)
{
    TodoItem item;
    item.id = QUuid::createUuid();
    item.text = QStringLiteral("Water the beans");
    TodoList list;
    list.id = QUuid::createUuid();
    list.title = QStringLiteral("Beds");
    list.items = {item};
    Project p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.lists = {list};
    return p;
}

DeletedEntry trashedTask(const Project &from, Instant deletedAt)
{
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
    EXPECT_EQ(sessions[0].start, started);
    EXPECT_GE(sessions[0].seconds, 100);
    EXPECT_LT(sessions[0].seconds, 160);
    // The timer's save came before the backup was written.
    ASSERT_FALSE(box.newestBackup().isEmpty());
    EXPECT_EQ(readBytes(box.newestBackup()), readBytes(box.libraryPath()));
}

TEST(Process, QuittingATodaySessionLeavesItsTimeUnassigned)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        Sandbox box;
        Store::Library library;
        library.projects = {project(QStringLiteral("Garden"))};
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
            EXPECT_EQ(readBytes(box.confPath()), before) << c.conf.constData();
            continue;
        }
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
        const QByteArray before = readBytes(box.libraryPath());
        box.writeConf(c.keep);
        auto vantlo = box.launchReady();
        ASSERT_TRUE(quitsOnSignal(*vantlo)) << c.keep.constData();
        const auto after = box.library();
        ASSERT_TRUE(after);
        QList<QUuid> kept;
        for (const DeletedEntry &e : after->trash)
            kept << e.id;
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
    writeBytes(box.libraryPath(), "{\"projects\": [");
    auto vantlo = box.launchReady();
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
    QThread::msleep(300);
    const auto before = box.files();

    auto second = box.launch();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(box.files(), before);
    EXPECT_EQ(first->state(), QProcess::Running);

    // Foreign messages change nothing; the first still answers afterwards.
    for (const QByteArray &bytes : {QByteArray("quit\n"), QByteArray(100000, 'x'), QByteArray("reopen")}) {
        QLocalSocket socket;
        socket.connectToServer(box.socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
    auto third = box.launch();
    ASSERT_TRUE(third->waitForFinished(10000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(quitsOnSignal(*first));
    EXPECT_FALSE(QFileInfo::exists(box.socketPath()));
}

TEST(Process, OfTwoLaunchesAtOnceOneStays)
{
    Sandbox box;
    auto a = box.launch();
    auto b = box.launch();
    ASSERT_TRUE(waitUntil([&] { return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning; }));
    QThread::msleep(500);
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
        crashed->waitForFinished(5000);
    }
    ASSERT_TRUE(QFileInfo::exists(box.socketPath()));
    auto vantlo = box.launch();
    EXPECT_FALSE(vantlo->waitForFinished(1000));
    EXPECT_TRUE(quitsOnSignal(*vantlo));
}

namespace {

bool onCI()
{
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
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(5000))
            return;
        waitUntil([&] {
            m_process.waitForReadyRead(20);
            m_line += m_process.readAllStandardOutput();
            return m_line.contains('\n') || m_process.state() == QProcess::NotRunning;
        });
    }
    ~Helper()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool isReady() const { return m_line.contains('\n'); }
    QString line() const { return QString::fromUtf8(m_line.trimmed()); }

private:
    QProcess m_process;
    QByteArray m_line;
};

// Xvfb on a display it picks itself.
class XServer : public Helper {
public:
    XServer()
        : Helper(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-noreset")})
    {
    }
    QString display() const { return QLatin1Char(':') + line(); }
};

// A session bus of our own, with no service folders: nothing is started on demand.
class PrivateBus : public Helper {
public:
    explicit PrivateBus(const QString &config)
        : Helper(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")})
    {
    }
    static void writeConfig(const QString &path)
    {
        writeBytes(path, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                         "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    }
    QString address() const { return line(); }
};

} // namespace

TEST(Process, RunsOnAnXDisplayWithoutATrayAndQuits)
{
    const XServer x;
    REQUIRE_STARTED(x, "Xvfb");
    Sandbox box;
    auto vantlo = box.launch(box.environment(QStringLiteral("xcb"), x.display()));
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
    tools.lastWorkedAt = 700000000;
    garden.lists.append(tools);
    Project home = project(QStringLiteral("Home"));
    home.isCompleted = true;
    Store::Library library;
    library.projects = {garden, home};
    box.writeLibrary(library);
    box.writeConf("lastProject=" + uuid::text(home.id).toLatin1() + "\nlastList=junk\n");
    const QByteArray before = readBytes(box.libraryPath());

    auto vantlo = box.launch(box.environment(QStringLiteral("xcb"), x.display()));
    // Shown, the window's selection repair stores Garden and its first list.
    auto stored = [&](const char *key) {
        return QSettings(box.confPath(), QSettings::IniFormat).value(QLatin1String(key)).toString();
    };
    EXPECT_TRUE(waitUntil([&] {
        return stored("lastProject") == uuid::text(garden.id) && stored("lastList") == uuid::text(garden.lists[0].id);
    }));
    EXPECT_EQ(stored("lastProject"), uuid::text(garden.id));
    EXPECT_EQ(stored("lastList"), uuid::text(garden.lists[0].id));
    EXPECT_EQ(readBytes(box.libraryPath()), before);
    EXPECT_TRUE(quitsOnSignal(*vantlo));
}

namespace {

// The title of the item's tool tip, (s a(iiay) s s) on the wire.
std::optional<QString> toolTipOf(QDBusConnection &bus, const QString &service)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QDBusArgument arg = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString icon, title, subTitle;
    arg.beginStructure();
    arg >> icon;
    arg.beginArray();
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
    return title;
}

// Every pixel of every size of the item's icon, ARGB in network order.
QByteArray iconPixels(QDBusConnection &bus, const QString &service)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QDBusArgument arg = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    QByteArray all;
    arg.beginArray();
    while (!arg.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        arg.beginStructure();
        arg >> width >> height >> bytes;
        arg.endStructure();
        all += bytes;
    }
    arg.endArray();
    return all;
}

} // namespace

TEST(Process, TrayItemWithAHostShowsTheGhostAndTicksItsToolTip)
{
    const XServer x;
    REQUIRE_STARTED(x, "Xvfb");
    Sandbox box;
    PrivateBus::writeConfig(box.path("home") + QStringLiteral("/bus.conf"));
    const PrivateBus bus(box.path("home") + QStringLiteral("/bus.conf"));
    REQUIRE_STARTED(bus, "dbus-daemon");
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("tray-host"));
    ASSERT_TRUE(connection.isConnected());
    FakeWatcher watcher;
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    Store::Library library;
    Project garden = project(QStringLiteral("Garden"));
    TodoItem done = garden.lists[0].items[0];
    done.id = QUuid::createUuid();
    done.isDone = true;
    done.completedAt = wallClock() - day;
    garden.lists[0].items.append(done);
    library.projects = {garden};
    library.session = runningSession(garden.id, wallClock() - 100);
    box.writeLibrary(library);

    QProcessEnvironment env = box.environment(QStringLiteral("xcb"), x.display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    auto vantlo = box.launch(env);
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
    EXPECT_TRUE(pixels.contains(QByteArray("\xff\x42\x80\xe8", 4)));
    EXPECT_TRUE(quitsOnSignal(*vantlo));
}
