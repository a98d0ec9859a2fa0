#pragma once

// A panel host on its own connection to the session bus: reads an item's
// properties through org.freedesktop.DBus.Properties, records its signals and
// calls its methods, never blocking on this very process.
#include "fake_status_watcher.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

class StatusHost final : public QObject {
    Q_OBJECT

public:
    explicit StatusHost(const QString &name)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    ~StatusHost() override { QDBusConnection::disconnectFromBus(bus.name()); }

    // Takes the watcher's name with watcher as its object.
    bool serveWatcher(FakeWatcher &watcher)
    {
        return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
               && bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

    // Records every signal of the item's interface that service sends.
    bool listen(const QString &service)
    {
        bool all = true;
        for (const char *name : {"NewTitle", "NewIcon", "NewAttentionIcon", "NewOverlayIcon", "NewToolTip", "NewStatus",
                                 "XAyatanaNewLabel"}) {
            all = bus.connect(service, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                              QLatin1String(name), this, SLOT(record(QDBusMessage)))
                  && all;
        }
        return all;
    }

    // A call answered (or failed) while the loop runs.
    QDBusMessage call(const QString &service, const QString &path, const QString &interface, const QString &method,
                      const QVariantList &args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        QDBusPendingCall pending = bus.asyncCall(message, 5000);
        // An unfinished call comes back as an error reply.
        (void)QTest::qWaitFor([&] { return pending.isFinished(); }, 6000);
        return pending.reply();
    }
    QVariantMap properties(const QString &service)
    {
        const QDBusMessage reply = call(service, QStringLiteral("/StatusNotifierItem"),
                                        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"),
                                        {QStringLiteral("org.kde.StatusNotifierItem")});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QVariantMap>(reply.arguments().first());
    }
    QVariant property(const QString &service, const QString &name)
    {
        const QDBusMessage reply = call(service, QStringLiteral("/StatusNotifierItem"),
                                        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {QStringLiteral("org.kde.StatusNotifierItem"), name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    QDBusMessage itemCall(const QString &service, const QString &method, const QVariantList &args)
    {
        return call(service, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"), method,
                    args);
    }
    QDBusMessage menuCall(const QString &service, const QString &method, const QVariantList &args)
    {
        return call(service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), method, args);
    }

    // The signals that arrived, by name; a round trip first, so every signal
    // the item sent before it has come.
    QStringList signalsSoFar(const QString &service)
    {
        property(service, QStringLiteral("Id"));
        return names;
    }

    QDBusConnection bus;
    QStringList names;
    QList<QDBusMessage> messages;

public Q_SLOTS:
    void record(const QDBusMessage &message)
    {
        names << message.member();
        messages << message;
    }
};
