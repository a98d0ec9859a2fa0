#pragma once

#include "date_text.h"
#include "records.h"

#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimeZone>
#include <QWidget>

#include <optional>

class Defaults;
class KeyedRowsModel;
class QLabel;
class Alert;
class QPushButton;
class Store;

// Paints a trash row: the kind's symbol, the title over the origin and age,
// the Restore button and the trash button; clicks on the buttons become signals.
class DeletedRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role { detailRole = Qt::UserRole + 1, symbolRole, restorableRole, restoreHelpRole };

    explicit DeletedRowDelegate(QObject *parent = nullptr);

    // The parts of a row drawn in rect (the row's area, its gap below included).
    static QRectF cardRect(const QRectF &rect);
    static QRectF restoreRect(const QRectF &rect);
    static QRectF trashRect(const QRectF &rect);
    static int height(const QString &title, int width);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void restoreClicked(QUuid entryID);
    void deleteClicked(QUuid entryID);
};

// The Recently Deleted page: the store's trash, newest first, kept by entry id.
class RecentlyDeletedView final : public QWidget {
    Q_OBJECT

public:
    RecentlyDeletedView(Store *store, Defaults *defaults, QWidget *parent = nullptr);
    ~RecentlyDeletedView() override;

    // "Project with 3 lists", "Task from Home, Untitled List".
    static QString origin(const DeletedEntry &entry);
    // "folder", "checklist", "lightbulb" or "circle".
    static QString symbol(const DeletedEntry &entry);
    // The age in the long relative style, by the largest calendar unit of the difference.
    static QString age(Instant deletedAt, Instant now, const QTimeZone &zone);
    // The first count grapheme clusters of text.
    static QString leading(const QString &text, int count);

    QListView *listView() const { return m_list; }
    KeyedRowsModel *model() const { return m_model; }
    QLabel *explanation() const { return m_explanation; }
    QPushButton *deleteAllButton() const { return m_deleteAll; }
    Alert *alert() const { return m_alert; }
    std::optional<QUuid> removing() const { return m_removing; }

    void refresh();
    // Asks before deleting one entry for good.
    void askRemoving(QUuid entryID);
    // Asks before emptying the trash.
    void askEmptying();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ask(const QString &title, const QString &action, std::optional<QUuid> entryID);
    void fitList();

    Store *m_store;
    Defaults *m_defaults;
    KeyedRowsModel *m_model;
    DeletedRowDelegate *m_delegate;
    QListView *m_list = nullptr;
    QLabel *m_explanation = nullptr;
    QPushButton *m_deleteAll = nullptr;
    QPointer<Alert> m_alert;
    std::optional<QUuid> m_removing;
    bool m_emptying = false;
};
