/*
 * Runs the X11 idle source and the window helpers against a private Xvfb server. The suite starts
 * one XServer and shares it, while each test opens its own display connection to it. If the server
 * cannot start, its name stays empty and its problem text says why, and SetUp looks at both before
 * it connects. The tests then act as the other side, by faking input, reading back a window
 * property or owning a selection, and check what the code under test reports.
 */
#include "required.h"
#include "x11_idle_source.h"
#include "x11_window.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A private X server for the tests of this file. -noreset: otherwise the server resets,
// and its idle counter with it, whenever its last client leaves.
class XServer {
public:
    XServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            m_problem = "Xvfb is not installed";
            return;
        }
        // -displayfd 1: the server picks a free display and writes its number to standard output.
        m_process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-s"),
                               QStringLiteral("0")});
        if (!m_process.waitForStarted(10000)) {
            m_problem = "Xvfb did not start";
            return;
        }
        QByteArray out;
        // The number may arrive in pieces, so output is gathered up to the line end. The loop also
        // ends when nothing comes for ten seconds or the process exits, and the conversion below
        // then fails on incomplete text.
        while (!out.contains('\n') && m_process.waitForReadyRead(10000))
            out += m_process.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok) {
            m_problem = "Xvfb named no display: " + m_process.readAllStandardError().toStdString();
            return;
        }
        // Output of 99 and a line end becomes the display name :99.
        m_name = ":" + QByteArray::number(number);
    }

    ~XServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            // The server gets five seconds to end by itself before it is killed. The wait after
            // that collects a killed process, so that none is still running when the QProcess is
            // destroyed.
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    const QByteArray &name() const { return m_name; }
    const std::string &problem() const { return m_problem; }

private:
    QProcess m_process;
    QByteArray m_name;
    std::string m_problem;
};

class X11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new XServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        VANTLO_REQUIRE(!server->name().isEmpty(), server->problem());
        display = XOpenDisplay(server->name().constData());
        ASSERT_NE(display, nullptr);
    }

    void TearDown() override
    {
        // The pointer is still null when SetUp ended before it opened the display.
        if (display)
            XCloseDisplay(display);
    }

    static XServer *server;
    Display *display = nullptr;
};

XServer *X11Test::server = nullptr;

TEST_F(X11Test, IdleTimeGrowsAndInputResetsIt)
{
    auto source = X11IdleSource::open(server->name());
    ASSERT_NE(source, nullptr);
    const Seconds start = source->idleSeconds();
    EXPECT_GE(start, 0);
    // The server's own clock: wait until it has counted a little.
    Seconds grown = start;
    // The lambda stores each reading in grown, so the last one serves as the mark for the
    // comparison after the input.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (grown = source->idleSeconds()) >= start + 0.3; }, 5000)) << grown;

    int eventBase, errorBase, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor));
    XTestFakeMotionEvent(display, 0, 100, 100, CurrentTime);
    // The source need not share this connection, so the faked motion must have reached the server
    // before the idle time is read again.
    XSync(display, False);
    // With a start of 0.05 s, grown is at least 0.35 s, and the new reading must be below 0.15 s.
    // The margin leaves room for the time that passes after the reset.
    EXPECT_LT(source->idleSeconds(), grown - 0.2);
}

TEST_F(X11Test, MissingDisplayGivesNoSource)
{
    EXPECT_EQ(X11IdleSource::open(":65000"), nullptr);
}

TEST_F(X11Test, WindowOnEveryDesktop)
{
    // The window is never mapped; the property can be set and read without that.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    X11Window::showOnAllDesktops(display, window);
    const Atom desktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, window, desktop, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                                 &data),
              Success);
    // One item must be there before data is read as a long.
    ASSERT_EQ(count, 1u);
    // Xlib hands 32-bit items over as longs, sign-extended.
    EXPECT_EQ(quint32(*reinterpret_cast<long *>(data)), 0xFFFFFFFFu);
    XFree(data);
    XDestroyWindow(display, window);
}

TEST_F(X11Test, CompositingFollowsTheManagerSelection)
{
    EXPECT_FALSE(X11Window::compositing(display));
    const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // A compositing manager announces itself by owning the selection named after its screen,
    // _NET_WM_CM_S0 for screen 0. Any window can own it, so a bare one is enough here.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    XSetSelectionOwner(display, XInternAtom(display, name.constData(), False), owner, CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(X11Window::compositing(display));
    // The X server clears a selection when its owner window is destroyed, which looks the same as
    // a compositing manager that has quit.
    XDestroyWindow(display, owner);
    XSync(display, False);
    EXPECT_FALSE(X11Window::compositing(display));
}

} // namespace
