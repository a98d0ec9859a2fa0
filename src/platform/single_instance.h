#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running copy per user: the first listens on a socket in the runtime
// folder (user-only); a later launch connects, sends the one reopen message
// and exits. Only a peer of the same user with exactly that message counts.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Role {
        primary,   // this process listens
        secondary, // another copy runs and was asked to reopen
        alone,     // no socket could be made: runs without the check
    };

    // socketPath: the socket's full path, normally socketPath(name).
    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The runtime folder's entry of that name.
    static QString socketPath(const QString &name);
    // The one message a relaunch sends.
    static QByteArray message();

    // Asks a running copy to reopen, or becomes the one that listens. A socket
    // that refuses the connection is stale and replaced; a lock file beside it
    // makes two launches at once take turns, so exactly one listens.
    Role claim();

Q_SIGNALS:
    void reopenRequested();

private:
    void accept();
    void readFrom(QLocalSocket *socket);

    QString m_path;
    QLocalServer *m_server = nullptr;
};
