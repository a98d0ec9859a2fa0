#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QUuid>
#include <QVariant>

#include <functional>

class QListView;

// A flat list model whose rows are kept by id. sync() takes the rows as they
// should be and reaches them by removes, moves, inserts and narrow dataChanged,
// never a reset, so selection, current row, scroll and drags survive.
class KeyedRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int idRole = Qt::UserRole;

    struct Row {
        QUuid id;
        QMap<int, QVariant> data;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;

        bool operator==(const Row &other) const = default;
    };

    explicit KeyedRowsModel(QObject *parent = nullptr);

    void sync(const QList<Row> &rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The row of an id, or -1.
    int rowOf(const QUuid &id) const;
    QUuid idAt(int row) const;
    const QList<Row> &rows() const { return m_rows; }

    // Drags carry the ids in a private type; a drop hands them and the row
    // they go before to the handler, which asks the store to move. The rows
    // then follow from the store's change, so the drop itself moves nothing.
    using DropHandler = std::function<void(const QList<QUuid> &ids, int row)>;
    void setDropHandler(const QString &mimeType, DropHandler handler);

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    QList<Row> m_rows;
    QString m_mimeType;
    DropHandler m_drop;
};

// Sets up a list of these rows as the main window's columns show them: no
// frame, no scroll bars, one selection, rows dragged to reorder, the parent's
// background showing through, and a context menu asked of the owner.
void setUpRowList(QListView *list, KeyedRowsModel *model);
