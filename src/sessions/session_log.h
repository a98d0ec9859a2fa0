#pragma once

#include "records.h"
#include "row_button.h"
#include "session_form.h"

#include <QHash>
#include <QPointer>
#include <QTimeZone>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Store;

// One clickable row of the log: a title over a detail line, the duration and a pencil.
class LogRow final : public RowButton {
    Q_OBJECT

public:
    explicit LogRow(QWidget *parent = nullptr);

    void setContent(const QString &title, const QString &detail, Seconds seconds);
    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    QString durationText() const { return m_duration; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void menuRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString m_title;
    QString m_detail;
    QString m_duration;
};

// The logged work sessions of one project, newest first, with its earlier
// time; rows are kept by session id, so an open form survives store changes.
class SessionLog final : public QWidget {
    Q_OBJECT

public:
    static constexpr int shortCount = 5;

    SessionLog(Store *store, QUuid projectID, QWidget *parent = nullptr);

    QUuid projectID() const { return m_projectID; }
    // Follows the committed library.
    void refresh();

    // The project's sessions, latest start first; equal starts keep their stored order.
    static QList<WorkSession> sorted(QList<WorkSession> sessions);
    // "Today", "Yesterday", else the abbreviated weekday, month and day.
    static QString day(Instant start, Instant now, const QTimeZone &zone);

    bool showAll() const { return m_showAll; }
    // The shown session rows, in order.
    QList<LogRow *> rows() const;
    LogRow *row(QUuid sessionID) const { return m_rows.value(sessionID); }
    LogRow *earlierRow() const { return m_earlierRow; }
    QLabel *emptyText() const { return m_empty; }
    QPushButton *showAllButton() const { return m_showAllButton; }
    QToolButton *addButton() const { return m_add; }
    SessionForm *form() const { return m_form; }
    EarlierForm *earlierForm() const { return m_earlierForm; }

    void add();
    void edit(QUuid sessionID);
    void editEarlier();

private:
    void openMenu(QUuid sessionID, const QPoint &globalPos);
    void closeForm();

    Store *m_store;
    QUuid m_projectID;
    bool m_showAll = false;
    bool m_adding = false;
    std::optional<QUuid> m_editing;
    bool m_editingEarlier = false;

    QToolButton *m_add = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QHash<QUuid, LogRow *> m_rows;
    QList<QUuid> m_order;
    QPushButton *m_showAllButton = nullptr;
    LogRow *m_earlierRow = nullptr;
    QPointer<SessionForm> m_form;
    QPointer<EarlierForm> m_earlierForm;
};
