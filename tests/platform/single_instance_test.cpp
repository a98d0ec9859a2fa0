/*
 * Checks that the first claim on a path becomes the primary, which listens on a local socket, and
 * that a later claim becomes secondary and asks the primary to reopen. Other clients are played by
 * a plain QLocalSocket, a bare socket file and a forked child under another user id. The primary
 * reports requests through a signal while the event loop runs, hence the waits. Each test has its
 * own temporary folder, so no socket is shared between them.
 */
#include "single_instance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString path() const { return dir.path() + QStringLiteral("/app"); }

    // Sends bytes as a foreign client would, then hangs up.
    void send(const QByteArray &bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(path());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SingleInstanceTest, SecondLaunchAsksTheFirstToReopen)
{
    SingleInstance first(path());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    // No read or write bit for group or others may be set on the socket file, so the masked
    // permissions must be empty.
    EXPECT_EQ(QFileInfo(path()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup
                                                 | QFile::WriteGroup),
              QFileDevice::Permissions());
    QSignalSpy reopens(&first, &SingleInstance::reopenRequested);
    SingleInstance second(path());
    EXPECT_EQ(second.claim(), SingleInstance::Role::secondary);
    ASSERT_TRUE(reopens.wait(2000));
    EXPECT_EQ(reopens.size(), 1);
}

TEST_F(SingleInstanceTest, ForeignMessagesAreIgnored)
{
    SingleInstance first(path());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy reopens(&first, &SingleInstance::reopenRequested);
    // In order: unknown text, no line end, extra bytes after the line, wrong case, 1048576 bytes
    // without a line end, and a client that sends nothing.
    for (const QByteArray &bytes : {QByteArray("junk\n"), QByteArray("reopen"), QByteArray("reopen\nand more"),
                                    QByteArray("REOPEN\n"), QByteArray(1 << 20, 'x'), QByteArray()})
        send(bytes);
    QTest::qWait(200);
    EXPECT_EQ(reopens.size(), 0);
    send(SingleInstance::message()); // still listening
    ASSERT_TRUE(reopens.wait(2000));
}

TEST_F(SingleInstanceTest, AStaleSocketIsReplaced)
{
    // A socket file nobody listens on, as a crashed copy leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array; qstrncpy cuts a longer path to fit and always ends it with a zero
    // byte.
    qstrncpy(address.sun_path, QFile::encodeName(path()).constData(), sizeof address.sun_path);
    // bind creates the file, and closing the descriptor does not remove it. As listen was never
    // called, the path exists but a connection to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path()));

    SingleInstance first(path());
    EXPECT_EQ(first.claim(), SingleInstance::Role::primary);
    QSignalSpy reopens(&first, &SingleInstance::reopenRequested);
    send(SingleInstance::message());
    EXPECT_TRUE(reopens.wait(2000));
}

TEST_F(SingleInstanceTest, APeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to speak as another user";
    SingleInstance first(path());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    // Open the folder and socket so another user can reach it at all.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(path()).constData(), 0777);
    QSignalSpy reopens(&first, &SingleInstance::reopenRequested);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first: once the user id is given up, the process no longer has
        // the right to change its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path()).constData(), sizeof address.sun_path);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(3);
        // The child leaves through _exit, so it runs no destructors and does not delete the
        // temporary folder it shares with the parent. The codes 2, 3 and 4 tell which step failed.
        const QByteArray message = SingleInstance::message();
        ::_exit(::write(fd, message.constData(), size_t(message.size())) == message.size() ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Zero means the child connected and wrote the whole message. The silence checked below is
    // then a refusal and not a failed delivery.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    QTest::qWait(300);
    EXPECT_EQ(reopens.size(), 0);
}
