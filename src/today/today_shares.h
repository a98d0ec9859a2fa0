#pragma once

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

class ProjectIcon;
class ElidedLabel;
class QLabel;
class QTimer;
class TickText;
class QVBoxLayout;
class Store;

// How the running Today session's time splits between projects: a hint until a
// task is completed, then a row per project with time (icon, name, duration),
// kept by project id. Empty without a Today session. Ticks once a second while
// Today has the session and it is visible.
class TodayShares final : public QWidget {
    Q_OBJECT

public:
    explicit TodayShares(Store &store, QWidget *parent = nullptr);

    struct Row {
        QWidget *widget = nullptr;
        ProjectIcon *icon = nullptr;
        ElidedLabel *name = nullptr;
        TickText *time = nullptr;
    };

    QLabel *hint() const { return m_hint; }
    // The rows shown, in order.
    QList<QUuid> order() const { return m_order; }
    const Row *row(const QUuid &projectID) const;
    QTimer *ticker() const { return m_ticker; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void tick();
    void updateTicker();
    bool active() const;

    Store &m_store;
    QLabel *m_hint;
    QWidget *m_rows;
    QVBoxLayout *m_rowLayout;
    QHash<QUuid, Row> m_byID;
    QList<QUuid> m_order;
    QTimer *m_ticker;
};
