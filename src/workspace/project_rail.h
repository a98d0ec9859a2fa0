#pragma once

#include "keyed_rows_model.h"
#include "unchanged.h"
#include "records.h"
#include "row_button.h"

#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

class QTimer;
class QToolButton;
class QLabel;
class QMenu;
class Workspace;

// The rail's Today row: the sun icon, "Today", Today's timer mark and the count
// of open tasks due, refreshed at each minute boundary and on store changes.
class TodayRow final : public RowButton {
    Q_OBJECT

public:
    explicit TodayRow(Workspace *workspace, QWidget *parent = nullptr);

    int count() const { return m_count; }
    void refresh();
    // Fires at each boundary of the wall-clock minute (by the store's clock).
    QTimer *minuteTimer() const { return m_minute; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void armMinute();

    Workspace *m_workspace;
    QTimer *m_minute;
    int m_count = 0;
    // What the last repaint showed.
    struct Painted {
        int count = -1;
        bool page = false;
        bool compact = false;
        bool timer = false;
        QString tint;
        bool operator==(const Painted &other) const = default;
    };
    Painted m_painted;
};

// Paints one project row of the rail, or the completed section's header.
class ProjectRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role {
        nameRole = Qt::UserRole + 1,
        contentRole,
        completedRole,
        remainingRole,
        doneRole,
        timerRole,
        selectedRole,
        headerRole,
        compactRole,
        badgeRole,
    };

    explicit ProjectRowDelegate(Workspace *workspace, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the full row's settings button sits.
    static QRectF settingsRect(const QRectF &row);

private:
    Workspace *m_workspace;
};

// The project rail: Today row, "Projects" header, the projects, and the footer.
class ProjectRail final : public QWidget {
    Q_OBJECT

public:
    explicit ProjectRail(Workspace *workspace, QWidget *parent = nullptr);

    void refresh();

    QListView *list() const { return m_list; }
    KeyedRowsModel *model() const { return m_model; }
    TodayRow *todayRow() const { return m_today; }
    QToolButton *completedButton() const { return m_completed; }
    QToolButton *newProjectButton() const { return m_newProject; }
    QToolButton *deletedButton() const { return m_deleted; }
    QToolButton *settingsButton() const { return m_settings; }

    // The id of the completed section's header row.
    static QUuid headerID();

Q_SIGNALS:
    void settingsRequested();

private:
    void rowClicked(const QModelIndex &index);
    void showMenu(const QPoint &position);
public:
    // The context menu of a row, or null for empty space and the header.
    QMenu *menuFor(const QModelIndex &index);
private:
    void dropped(const QList<QUuid> &ids, int row);
    void syncSelection();

    Workspace *m_workspace;
    TodayRow *m_today;
    QWidget *m_header;
    QToolButton *m_completed;
    QListView *m_list;
    KeyedRowsModel *m_model;
    QWidget *m_footer;
    QToolButton *m_newProject;
    QToolButton *m_deleted;
    QToolButton *m_settings;
    bool m_compactLayout = false;
    bool m_syncing = false;

    // The row last built for each project, with the project and the rail's
    // state it was built from: kept while neither changed.
    struct RowContext {
        bool timer = false;
        bool selected = false;
        bool compact = false;
        bool draggable = false;
        QString badge;
        bool operator==(const RowContext &other) const = default;
    };
    KeptRows<Project, RowContext> m_built{Unchanged::project};
};
