#pragma once

#include "records.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A notification to show at its date.
struct NotificationRequest {
    QString id;
    QString title;
    QString body;
    Instant date = 0;
    QVariantMap userInfo;

    bool operator==(const NotificationRequest &other) const = default;
};

// Keeps pending notification requests and reports the user's response to a shown one.
class NotificationCentre : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The ids of the requests not yet shown.
    virtual QStringList pendingIdentifiers() = 0;
    // Drops the pending requests with these ids.
    virtual void remove(const QStringList &ids) = 0;
    // Adds a request, replacing a pending one with the same id; false when it cannot be kept.
    virtual bool add(const NotificationRequest &request) = 0;

Q_SIGNALS:
    // The user acted on a notification this centre showed.
    void responded(const QString &id, const QVariantMap &userInfo);
};
