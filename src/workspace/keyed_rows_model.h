#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QUuid>
#include <QVariant>
#include <QWidget>

#include <functional>

class QListView;
class QMimeData;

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

// The line drawn where dragged rows will land, on the boundary between two rows
// (or after the last), while a drag the model takes moves over the list.
class DropMarker final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 8;

    DropMarker(QListView *list, KeyedRowsModel *model);

    // The row the drop goes before (the row count for the end), or -1 while hidden.
    int row() const { return isVisible() ? m_row : -1; }
    // The row a drop at a point of the viewport goes before.
    int rowAt(const QPoint &position) const;
    // A drag of data is over a point of the viewport: shown there when the model takes the data.
    void track(const QMimeData *data, const QPoint &position);
    // The drag left or dropped.
    void end();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QListView *m_list;
    KeyedRowsModel *m_model;
    int m_row = -1;
};

// Sets up a list of these rows as the main window's columns show them: no
// frame, no scroll bars, one selection, rows dragged to reorder, the parent's
// background showing through, and a context menu asked of the owner.
void setUpRowList(QListView *list, KeyedRowsModel *model);

// Calls pick with the row the user chose: a click, Return or Space on the current
// row, or the Up or Down arrow moving to a row. The keyboard focus arriving, a press
// that starts a drag and a right-click move the current row but pick nothing.
void onRowPicked(QListView *list, std::function<void(const QModelIndex &)> pick);

// The rows a column built, each kept while its record (by same) and the context it was built
// in stay unchanged. A pass asks for the rows of one refresh; a row it did not ask for is
// forgotten when it ends.
template<typename Record, typename Context>
class KeptRows {
public:
    using Same = bool (*)(const Record &, const Record &);
    explicit KeptRows(Same same)
        : m_same(same)
    {
    }

    void beginPass() { ++m_pass; }

    // The kept row of the record, or the one build() makes, kept from now on.
    template<typename Build>
    KeyedRowsModel::Row row(const QUuid &id, const Record &record, const Context &context, Build build)
    {
        if (const auto found = m_kept.find(id);
            found != m_kept.end() && found->context == context && m_same(found->record, record)) {
            found->pass = m_pass;
            return found->row;
        }
        KeyedRowsModel::Row row = build();
        m_kept.insert(id, Kept{record, context, row, m_pass});
        return row;
    }

    void endPass()
    {
        const quint64 pass = m_pass;
        m_kept.removeIf([pass](const auto &entry) { return entry.value().pass != pass; });
    }

private:
    struct Kept {
        Record record; // shares its lists with the record the row was built from
        Context context;
        KeyedRowsModel::Row row;
        quint64 pass = 0; // the pass that last asked for it
    };
    QHash<QUuid, Kept> m_kept;
    quint64 m_pass = 0;
    Same m_same;
};
