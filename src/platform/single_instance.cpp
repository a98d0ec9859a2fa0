/*
 * Lets one process listen on a local socket while later launches only send it a message. claim()
 * takes a file lock, tries to connect, and either sends message() or replaces the socket file and
 * listens. On the listening side, accept() filters each connection by user and passes it to
 * readFrom(), which gathers bytes until they match the message or differ from it. The bytes so far
 * are kept on the socket itself as a property, so each peer has its own state.
 */
#include "single_instance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int connectTimeoutMs = 1000;
constexpr int lockTimeoutMs = 5000;
// A peer that sends nothing in this time is dropped.
constexpr int peerTimeoutMs = 2000;

// An exclusive flock on path, released when the object goes.
class FileLock {
public:
    explicit FileLock(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        const QDeadlineTimer deadline(lockTimeoutMs);
        // A blocking flock() has no timeout, so the lock is polled every 10 ms. After 5 seconds,
        // or on another error, m_fd goes back to -1 and the caller carries on without the lock.
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || deadline.hasExpired()) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            QThread::msleep(10);
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd = -1;
};

bool sameUser(const QLocalSocket *socket)
{
    // The kernel supplies these credentials for the connected peer; they are not part of what the
    // peer sends.
    struct ucred peer {};
    socklen_t length = sizeof peer;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return false;
    return peer.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_path(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close(); // removes the socket file
}

QString SingleInstance::socketPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') + name;
}

QByteArray SingleInstance::message()
{
    return QByteArrayLiteral("reopen\n");
}

SingleInstance::Role SingleInstance::claim()
{
    // Held until claim() returns, so a launch waiting on it connects only after this one has
    // finished listen().
    const FileLock lock(m_path + QStringLiteral(".lock"));

    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (socket.waitForConnected(connectTimeoutMs)) {
        socket.write(message());
        socket.waitForBytesWritten(connectTimeoutMs);
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(connectTimeoutMs);
        return Role::secondary;
    }

    // Nobody answers: whatever socket file is there is stale.
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        qWarning("Vantlo: cannot listen on %s: %s", qPrintable(m_path), qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return Role::alone;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return Role::primary;
}

void SingleInstance::accept()
{
    // One newConnection signal can stand for several waiting peers, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket)) {
            socket->abort();
            continue;
        }
        // The socket is the timer's context object, so the timer does nothing once the socket is
        // deleted.
        QTimer::singleShot(peerTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Bytes may have arrived before readyRead was connected, and no further signal would
        // announce them.
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    const QByteArray expected = message();
    QByteArray received = socket->property("received").toByteArray();
    // Reads at most one byte more than the message: "reopen\n" has 7 bytes, so the limit is 8 and
    // an eighth byte fails the prefix test below. A part such as "reo" passes it and waits for
    // more.
    received += socket->read(expected.size() + 1 - received.size());
    socket->setProperty("received", received);
    if (!expected.startsWith(received)) {
        socket->abort();
        return;
    }
    if (received == expected) {
        socket->disconnectFromServer();
        Q_EMIT reopenRequested();
    }
}
