#pragma once

#include "keyed_rows_model.h"
#include "unchanged.h"
#include "row_button.h"
#include "records.h"
#include "store.h"

#include <QDate>
#include <QTimeZone>

#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

class ElidedLabel;
class QLabel;
class QMenu;
class QToolButton;
class Workspace;

// Paints one list's summary: title, first open task, date and progress.
class ListSummaryDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role {
        titleRole = Qt::UserRole + 1,
        firstOpenRole,
        dateRole,
        deadlineRole,
        overdueRole,
        progressRole,
        selectedRole,
    };

    explicit ListSummaryDelegate(Workspace *workspace, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    Workspace *m_workspace;
};

// The Ideas row above the lists.
class IdeasRow final : public RowButton {
    Q_OBJECT

public:
    explicit IdeasRow(Workspace *workspace, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Workspace *m_workspace;
};

// The middle column: the project's name, "New list", Ideas and its lists.
class ListsColumn final : public QWidget {
    Q_OBJECT

public:
    explicit ListsColumn(Workspace *workspace, QWidget *parent = nullptr);

    void refresh();
    // Whether an edit changed what the column shows: the project it shows, or that
    // another project is shown now.
    bool changedBy(const Store::Edit &edit) const;

    ElidedLabel *heading() const { return m_heading; }
    QToolButton *newListButton() const { return m_newList; }
    IdeasRow *ideasRow() const { return m_ideas; }
    QListView *list() const { return m_list; }
    KeyedRowsModel *model() const { return m_model; }
    // The context menu of a row, or null for empty space.
    QMenu *menuFor(const QModelIndex &index);

    // One list's row data as the column shows it at now.
    static KeyedRowsModel::Row summary(const TodoList &list, bool selected, double now, const QTimeZone &zone);

Q_SIGNALS:
    // The column read the library and its settings again.
    void refreshed();

private:
    void dropped(const QList<QUuid> &ids, int row);

    Workspace *m_workspace;
    ElidedLabel *m_heading;
    QToolButton *m_newList;
    QWidget *m_ideasBox;
    IdeasRow *m_ideas;
    QWidget *m_ideasDivider;
    QListView *m_list;
    // Fills the column below the header when there is no project.
    QWidget *m_filler;
    KeyedRowsModel *m_model;
    bool m_syncing = false;
    QString m_ideasPainted;

    // The row last built for each list, with the list and the column's state
    // it was built from: kept while neither changed.
    struct SummaryDay {
        QDate date;
        QByteArray zone;
        QString locale;
        bool operator==(const SummaryDay &other) const = default;
    };
    // What a row is built from besides its list.
    struct RowContext {
        bool selected = false;
        bool recent = false;
        SummaryDay day;
        bool operator==(const RowContext &other) const = default;
    };
    KeptRows<TodoList, RowContext> m_built{Unchanged::list};
    // The project and the day the column showed last.
    std::optional<QUuid> m_shownProject;
    SummaryDay m_shownDay;
    // The day, zone and locale the summaries read now.
    SummaryDay summaryDay() const;
};
