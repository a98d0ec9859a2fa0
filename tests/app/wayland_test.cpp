// The built application natively on Wayland: each test starts a headless weston
// of its own (its own runtime folder and socket) and a private session bus, and
// runs vantlo there with no platform named, as a Wayland session would. The
// client's protocol log (WAYLAND_DEBUG) tells which windows it maps; commands on
// its standard input stand in for the input devices the compositor lacks. Without
// weston the tests skip, and fail when CI=true.
#include "fake_status_watcher.h"
#include "library_json.h"
#include "process_support.h"
#include "required.h"
#include "store.h"
#include "uuid.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

const QString waylandSocket = QStringLiteral("vantlo-test");

// A toplevel the client asked for, as its requests describe it.
struct Toplevel {
    QString title;
    QSize geometry; // the window geometry: the window itself, without shadows
    bool destroyed = false;
};

// The toplevels of a WAYLAND_DEBUG=client log, in the order they were made.
// Object ids are reused after a destroy, so they are followed line by line.
QList<Toplevel> toplevelsOf(const QByteArray &log)
{
    static const QRegularExpression made(QStringLiteral(R"re(-> xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\))re"));
    static const QRegularExpression titled(QStringLiteral(R"re(-> xdg_toplevel@(\d+)\.set_title\("(.*)"\)$)re"));
    static const QRegularExpression sized(
        QStringLiteral(R"re(-> xdg_surface@(\d+)\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\))re"));
    static const QRegularExpression gone(QStringLiteral(R"re(-> xdg_toplevel@(\d+)\.destroy\(\))re"));
    QList<Toplevel> toplevels;
    QHash<QString, qsizetype> byToplevel, bySurface;
    for (const QByteArray &raw : log.split('\n')) {
        if (!raw.contains("-> xdg_"))
            continue;
        const QString line = QString::fromUtf8(raw);
        if (const auto m = made.match(line); m.hasMatch()) {
            bySurface.insert(m.captured(1), toplevels.size());
            byToplevel.insert(m.captured(2), toplevels.size());
            toplevels.append(Toplevel());
        } else if (const auto m = titled.match(line); m.hasMatch() && byToplevel.contains(m.captured(1))) {
            toplevels[byToplevel.value(m.captured(1))].title = m.captured(2);
        } else if (const auto m = sized.match(line); m.hasMatch() && bySurface.contains(m.captured(1))) {
            toplevels[bySurface.value(m.captured(1))].geometry = {m.captured(2).toInt(), m.captured(3).toInt()};
        } else if (const auto m = gone.match(line); m.hasMatch() && byToplevel.contains(m.captured(1))) {
            const qsizetype index = byToplevel.take(m.captured(1));
            toplevels[index].destroyed = true;
            bySurface.remove(bySurface.key(index));
        }
    }
    return toplevels;
}

// The session idle time, as a desktop without Mutter offers it; counts the questions.
class FakeScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    int asked = 0;

public Q_SLOTS:
    uint GetSessionIdleTime()
    {
        ++asked;
        return 0;
    }
};

// A program of the test's, ended with it.
class Child {
public:
    ~Child()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

// One run: its folders, a headless weston on a socket in its runtime folder, a
// private session bus, and vantlo in a Wayland session on both.
class WaylandRun {
public:
    WaylandRun()
    {
        for (const char *name : {"home", "data", "config", "cache", "run", "shots"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(name));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~WaylandRun() { QDBusConnection::disconnectFromBus(m_dir.path()); }

    QString path(const char *name) const { return m_dir.path() + QLatin1Char('/') + QString::fromLatin1(name); }
    QString libraryPath() const { return path("data") + QStringLiteral("/Kelvor/projects.json"); }
    void writeLibrary(const Store::Library &library) const { writeBytes(libraryPath(), *libraryjson::write(library)); }
    std::optional<Store::Library> library() const { return libraryjson::read(readBytes(libraryPath())); }
    void writeConf(const QByteArray &lines) const
    {
        writeBytes(path("config") + QStringLiteral("/Kelvor/Vantlo.conf"), "[General]\n" + lines);
    }

    // Weston and the bus; false when either could not start.
    bool startDesktop()
    {
        QProcess &weston = m_weston.process();
        weston.setProcessEnvironment(childEnvironment());
        weston.setStandardOutputFile(path("home") + QStringLiteral("/weston.out"));
        weston.setStandardErrorFile(path("home") + QStringLiteral("/weston.out"));
        weston.start(QStringLiteral("weston"),
                     {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                      QStringLiteral("--no-config"), QStringLiteral("--debug"), QStringLiteral("--idle-time=0"),
                      QStringLiteral("--width=1280"), QStringLiteral("--height=800"),
                      QStringLiteral("--socket=") + waylandSocket});
        if (!weston.waitForStarted(5000))
            return false;
        // Listening once a connection is accepted; a client that connects then is served.
        const QString socket = path("run") + QLatin1Char('/') + waylandSocket;
        const bool listening = waitUntil([&] {
            if (weston.state() == QProcess::NotRunning)
                return true;
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(100);
        });
        if (!listening || weston.state() != QProcess::Running)
            return false;

        QProcess &bus = m_bus.process();
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=" VANTLO_SESSION_BUS_CONF),
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!bus.waitForStarted(5000))
            return false;
        QByteArray address;
        waitUntil([&] {
            bus.waitForReadyRead(20);
            address += bus.readAllStandardOutput();
            return address.contains('\n') || bus.state() == QProcess::NotRunning;
        });
        m_busAddress = QString::fromUtf8(address.trimmed());
        if (m_busAddress.isEmpty())
            return false;
        m_connection = QDBusConnection::connectToBus(m_busAddress, m_dir.path());
        return m_connection.isConnected()
            && m_connection.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                           QDBusConnection::ExportAllSlots)
            && m_connection.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

    QDBusConnection &bus() { return m_connection; }

    // Vantlo with the session's variables only: no platform named, no X display.
    bool launch()
    {
        QProcessEnvironment env = childEnvironment();
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        env.insert(QStringLiteral("VANTLO_TEST_COMMANDS"), QStringLiteral("1"));
        QProcess &app = m_app.process();
        app.setProcessEnvironment(env);
        app.setStandardOutputFile(QProcess::nullDevice());
        app.setStandardErrorFile(logPath());
        app.start(QStringLiteral(VANTLO_BINARY), QStringList());
        return app.waitForStarted(5000);
    }
    QProcess &app() { return m_app.process(); }
    bool running() { return app().state() == QProcess::Running; }
    void command(const QByteArray &line) { app().write(line + '\n'); }

    QByteArray log() const { return readBytes(logPath()); }
    QList<Toplevel> toplevels() const { return toplevelsOf(log()); }
    // What the client said besides its protocol log.
    QByteArray messages() const
    {
        QByteArray kept;
        for (const QByteArray &line : log().split('\n'))
            if (!line.startsWith('[') && !line.trimmed().isEmpty())
                kept += line + '\n';
        return kept.right(4000);
    }
    // The open toplevels of that title.
    QList<Toplevel> open(const QString &title) const
    {
        QList<Toplevel> found;
        for (const Toplevel &t : toplevels())
            if (!t.destroyed && t.title == title && t.geometry.isValid())
                found << t;
        return found;
    }

    // SIGTERM, then a normal exit with status 0.
    ::testing::AssertionResult quits()
    {
        if (!running())
            return ::testing::AssertionFailure() << "not running";
        ::kill(pid_t(app().processId()), SIGTERM);
        // The fakes on this side of the bus keep answering while it quits.
        if (!waitUntil([&] { return !running(); }, 10000))
            return ::testing::AssertionFailure() << "still running 10 s after SIGTERM\n" << messages().toStdString();
        if (app().exitStatus() != QProcess::NormalExit || app().exitCode() != 0)
            return ::testing::AssertionFailure() << "exit status " << app().exitStatus() << " code " << app().exitCode()
                                                 << "\n" << messages().toStdString();
        return ::testing::AssertionSuccess();
    }

    // The compositor's output as a picture; null when the screenshooter fails.
    QImage screenshot()
    {
        const QString folder = path("shots");
        for (const QString &old : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + QLatin1Char('/') + old);
        QProcess shooter;
        shooter.setProcessEnvironment(childEnvironment());
        shooter.setWorkingDirectory(folder);
        shooter.start(QStringLiteral("weston-screenshooter"), QStringList());
        if (!shooter.waitForFinished(10000) || shooter.exitCode() != 0)
            return {};
        const QStringList shots = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
        return shots.isEmpty() ? QImage() : QImage(folder + QLatin1Char('/') + shots.first());
    }

    FakeScreenSaver screenSaver;

private:
    QString logPath() const { return path("home") + QStringLiteral("/wayland.log"); }

    QProcessEnvironment childEnvironment() const
    {
        QProcessEnvironment env = runEnvironment(m_dir.path(), {"DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                                                                "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                                                                "XDG_CURRENT_DESKTOP", "WAYLAND_DEBUG"});
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandSocket);
        return env;
    }

    QTemporaryDir m_dir;
    // Destroyed in reverse: the application first, then the bus, then the compositor.
    Child m_weston;
    Child m_bus;
    QString m_busAddress;
    QDBusConnection m_connection{QString()};
    Child m_app;
};

#define START_DESKTOP(run) VANTLO_REQUIRE((run).startDesktop(), "weston or dbus-daemon did not start")

// A library of the one project Garden, written for the run; sinceSeconds: its timer
// runs since that many seconds.
Project withGarden(WaylandRun &run, std::optional<double> sinceSeconds = std::nullopt)
{
    const Project project = ::project(QStringLiteral("Garden"));
    Store::Library library;
    library.projects = {project};
    if (sinceSeconds) {
        Store::Session session;
        session.projectID = project.id;
        session.startedAt = session.beganAt = wallClock() - *sinceSeconds;
        library.session = session;
    }
    run.writeLibrary(library);
    return project;
}

// The main window, mapped with the client's own decorations around its 1080 by 680.
::testing::AssertionResult mainWindowOpens(WaylandRun &run)
{
    if (!waitUntil([&] { return !run.open(QStringLiteral("Vantlo")).isEmpty() || !run.running(); }))
        return ::testing::AssertionFailure() << "no window titled Vantlo";
    if (!run.running())
        return ::testing::AssertionFailure() << "ended: " << run.log().right(2000).toStdString();
    const QSize size = run.open(QStringLiteral("Vantlo")).constFirst().geometry;
    if (size.width() <= 1080 || size.height() <= 680)
        return ::testing::AssertionFailure() << "undecorated " << size.width() << "x" << size.height();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(Wayland, RunsNativelyAsksTheSessionForIdleTimeIgnoresPinningAndQuitsOnSigterm)
{
    WaylandRun run;
    START_DESKTOP(run);
    withGarden(run, 100);
    run.writeConf("[main]\nmainPinned=true\n"); // the main window comes up pinned
    ASSERT_TRUE(run.launch());

    ASSERT_TRUE(mainWindowOpens(run));
    EXPECT_FALSE(run.log().contains("Could not load the Qt platform plugin"));
    // The idle time comes from the session's service, never from an X server.
    EXPECT_TRUE(waitUntil([&] { return run.screenSaver.asked > 0; }));

    // Unpinning and pinning again keep the same window and change nothing.
    const qsizetype toplevels = run.toplevels().size();
    run.command("pin-main");
    run.command("pin-main");
    QThread::msleep(300);
    EXPECT_TRUE(run.running());
    EXPECT_EQ(run.toplevels().size(), toplevels);
    EXPECT_EQ(run.open(QStringLiteral("Vantlo")).size(), 1);

    ASSERT_TRUE(run.quits());
    EXPECT_FALSE(QFileInfo::exists(run.path("run") + QStringLiteral("/example.pelmar.Vantlo"))); // its socket is gone
    const auto after = run.library();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->session);
    ASSERT_EQ(after->projects[0].sessions.size(), 1);
    EXPECT_GE(after->projects[0].sessions[0].seconds, 100);
    // The backup written on the way out holds the saved session.
    const QFileInfoList backups = QDir(run.path("data") + QStringLiteral("/Kelvor/Backups"))
                                      .entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(backups.isEmpty());
    EXPECT_EQ(readBytes(backups.first().filePath()), readBytes(run.libraryPath()));
}

TEST(Wayland, AListWindowOpensAndCloses)
{
    WaylandRun run;
    START_DESKTOP(run);
    const Project project = withGarden(run);
    ASSERT_TRUE(run.launch());
    ASSERT_TRUE(mainWindowOpens(run));

    const QByteArray list = uuid::text(project.lists[0].id).toLatin1();
    run.command("open-list " + list);
    ASSERT_TRUE(waitUntil([&] { return !run.open(QStringLiteral("Garden")).isEmpty(); }));
    const QSize size = run.open(QStringLiteral("Garden")).constFirst().geometry;
    EXPECT_GE(size.width(), 310);
    EXPECT_GE(size.height(), 240);

    run.command("close-list " + list);
    EXPECT_TRUE(waitUntil([&] { return run.open(QStringLiteral("Garden")).isEmpty(); }));
    EXPECT_EQ(run.open(QStringLiteral("Vantlo")).size(), 1);
    EXPECT_TRUE(run.quits());
}

TEST(Wayland, TheTrayPanelOpensAsAFramelessToolWindow)
{
    WaylandRun run;
    START_DESKTOP(run);
    FakeWatcher watcher;
    ASSERT_TRUE(run.bus().registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(run.bus().registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    ASSERT_TRUE(run.launch());
    ASSERT_TRUE(mainWindowOpens(run));
    ASSERT_TRUE(waitUntil([&] { return !watcher.items().isEmpty(); }));

    auto activate = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(watcher.items().first(), QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QStringLiteral("Activate"));
        call << 0 << 0;
        run.bus().call(call, QDBus::Block, 2000);
    };
    activate();
    // A second toplevel titled "Vantlo" (no popup, which Wayland would tie to a parent),
    // exactly the panel's 355 points wide: no frame around it.
    ASSERT_TRUE(waitUntil([&] { return run.open(QStringLiteral("Vantlo")).size() == 2; }));
    EXPECT_EQ(run.open(QStringLiteral("Vantlo")).last().geometry.width(), 355);
    EXPECT_FALSE(run.log().contains("xdg_popup"));

    activate(); // closes it again
    EXPECT_TRUE(waitUntil([&] { return run.open(QStringLiteral("Vantlo")).size() == 1; }));
    EXPECT_TRUE(run.quits());
}

TEST(Wayland, ScreenshotsOfTheMainAndAListWindow)
{
    for (const char *appearance : {"Light", "Dark"}) {
        WaylandRun run;
        START_DESKTOP(run);
        const Project project = withGarden(run);
        run.writeConf(QByteArray("appearance=") + appearance + "\n");
        ASSERT_TRUE(run.launch());
        ASSERT_TRUE(mainWindowOpens(run));
        const QString suffix = QString::fromLatin1(appearance).toLower() + QStringLiteral(".png");
        QDir().mkpath(QStringLiteral(VANTLO_SCREENSHOTS));
        auto shoot = [&](const char *state) {
            QThread::msleep(500); // drawn, and the shell's background behind it
            const QImage shot = run.screenshot();
            ASSERT_FALSE(shot.isNull()) << state;
            EXPECT_EQ(shot.size(), QSize(1280, 800));
            EXPECT_TRUE(shot.save(QStringLiteral(VANTLO_SCREENSHOTS "/wayland-") + QLatin1String(state)
                                  + QLatin1Char('-') + suffix));
        };
        shoot("main");
        run.command("open-list " + uuid::text(project.lists[0].id).toLatin1());
        ASSERT_TRUE(waitUntil([&] { return !run.open(QStringLiteral("Garden")).isEmpty(); }));
        shoot("list");
        EXPECT_TRUE(run.quits());
    }
}

#include "wayland_test.moc"
