#pragma once

#include "notification_centre.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QTimer>

#include <functional>
#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

// The in-process notification centre: keeps the pending requests and shows each
// through org.freedesktop.Notifications when its date comes. Dates are checked
// against the wall clock at least once a minute, so a request due while the
// machine slept fires once at the next check, and before any remove() of it.
// Responses count only from the current owner of the service and for
// notifications this centre showed and that are still open.
class DesktopNotificationCentre final : public NotificationCentre {
    Q_OBJECT

public:
    using Clock = std::function<Instant()>;
    static constexpr int maxWait = 60000; // ms between wall-clock checks

    // desktopEntry: the desktop file name (without ".desktop"), also the icon's name.
    explicit DesktopNotificationCentre(QDBusConnection bus = QDBusConnection::sessionBus(), Clock now = nullptr,
                                       QString desktopEntry = QStringLiteral("example.pelmar.Vantlo"),
                                       QObject *parent = nullptr);
    ~DesktopNotificationCentre() override;

    QStringList pendingIdentifiers() override;
    void remove(const QStringList &ids) override;
    bool add(const NotificationRequest &request) override;

    // Shows every request whose date has come, then waits for the next.
    void checkDue();
    // Milliseconds until the next check, -1 when nothing is pending.
    int nextCheck() const;
    // The body as sent: with &, < and > escaped for a server that reads markup in it.
    static QString bodyText(const QString &body, bool markup);

private Q_SLOTS:
    void actionInvoked(uint id, const QString &key, const QDBusMessage &message);
    void notificationClosed(uint id, uint reason, const QDBusMessage &message);

private:
    struct Shown {
        QString owner; // unique bus name of the server that showed it
        QString id;
        QVariantMap userInfo;
    };

    void show(const NotificationRequest &request);
    void sendUnsent(bool markup);
    void notify(const NotificationRequest &request, bool markup);
    void arm();

    QDBusConnection m_bus;
    Clock m_now;
    QString m_desktopEntry;
    QList<NotificationRequest> m_pending; // in the order added
    QHash<uint, Shown> m_shown;
    QList<NotificationRequest> m_unsent; // due, waiting for the server's capabilities
    std::optional<bool> m_bodyMarkup;    // the current server's body-markup, once known
    bool m_askingCapabilities = false;
    quint64 m_ownerGeneration = 0;
    QTimer m_timer;
    QDBusServiceWatcher *m_watcher = nullptr;
};
