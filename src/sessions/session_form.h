#pragma once

#include "records.h"

#include <QFrame>
#include <QPointer>
#include <QUuid>

#include <optional>

class DurationFields;
class QDateTimeEdit;
class QLocale;
class QLabel;
class QPushButton;
class Store;

// Hours and minutes of a duration, from its whole minutes; a huge or invalid
// duration saturates instead of overflowing.
struct HoursMinutes {
    qint64 hours = 0;
    qint64 minutes = 0;

    static HoursMinutes of(Seconds seconds);
    // Whole minutes of a duration, truncated and saturating.
    static qint64 wholeMinutes(Seconds seconds);
    // hours × 60 + minutes, saturating.
    qint64 totalMinutes() const;
    // (hours × 60 + minutes) × 60 seconds, saturating.
    Seconds entered() const;
};

// A small editing form in a popover: a frameless popup window next to its
// anchor that closes on a click elsewhere and on Escape.
class Popover : public QFrame {
    Q_OBJECT

public:
    explicit Popover(QWidget *anchor);
    // Shows the popover below its anchor, kept on the anchor's screen.
    void present();

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Return: the default action, when enabled.
    virtual void accept() {}

    QPointer<QWidget> m_anchor;
};

// Adds a session to a project, or edits or deletes one.
class SessionForm final : public Popover {
    Q_OBJECT

public:
    // What the form holds until Save, as a value.
    struct Draft {
        std::optional<WorkSession> session; // the edited one; none when adding
        Instant start = 0;
        qint64 hours = 0;
        qint64 minutes = 0;
        QUuid newID; // the id of an added session

        // A draft of the session, or of a new one of 30 minutes that started 30 minutes before now.
        static Draft make(const std::optional<WorkSession> &session, Instant now);
        Seconds entered() const;
        WorkSession result() const;
        bool valid(Instant now) const;
    };

    SessionForm(Store *store, QUuid projectID, const std::optional<WorkSession> &session, QWidget *anchor);

    const Draft &draft() const { return m_draft; }
    QUuid projectID() const { return m_projectID; }
    std::optional<QUuid> sessionID() const;
    DurationFields *fields() const { return m_fields; }
    QDateTimeEdit *startEdit() const { return m_startEdit; }
    // The start picker's format: the locale's short date, hour and minute.
    static QString startFormat(const QLocale &locale);
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }

    void save();
    void remove();

protected:
    void accept() override;

private:
    void refreshValid();

    Store *m_store;
    QUuid m_projectID;
    Draft m_draft;
    Instant m_openedAt;
    DurationFields *m_fields = nullptr;
    QDateTimeEdit *m_startEdit = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
};

// Edits a project's earlier time: the time recorded before sessions were kept.
class EarlierForm final : public Popover {
    Q_OBJECT

public:
    EarlierForm(Store *store, const Project &project, QWidget *anchor);

    DurationFields *fields() const { return m_fields; }
    QPushButton *saveButton() const { return m_save; }
    void save();

protected:
    void accept() override { save(); }

private:
    Store *m_store;
    QUuid m_projectID;
    Seconds m_earlier;
    DurationFields *m_fields = nullptr;
    QPushButton *m_save = nullptr;
};
