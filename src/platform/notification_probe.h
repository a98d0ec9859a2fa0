#pragma once

#include <QObject>

// Whether notifications can be shown.
class NotificationProbe : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Notifications can be asked for at all; when false, nothing ever asks.
    virtual bool gate() const = 0;
    // Asks whether notifications are blocked; checked() answers the newest check only.
    // Does nothing without the gate.
    virtual void check() = 0;

Q_SIGNALS:
    void checked(bool blocked);
};
