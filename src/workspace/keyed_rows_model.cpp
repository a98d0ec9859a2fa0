/*
 * Keeps a list view in step with rows keyed by id, and passes drops and row picks out to
 * callbacks. The owner gives sync() the wanted rows and the view hears only of the differences. In
 * a drag, mimeData() packs ids, a filter on the viewport asks canDropMimeData() whether to show
 * the marker, and dropMimeData() unpacks the ids for the drop handler. The drop leaves the model's
 * order alone, so the rows move only at a later sync(). The marker and the key filter are children
 * of the widgets they watch and are destroyed with them.
 */
#include "keyed_rows_model.h"

#include "colors.h"
#include "look.h"

#include <QDataStream>
#include <QDragMoveEvent>
#include <QPainter>
#include <QKeyEvent>
#include <QIODevice>
#include <QListView>
#include <QMimeData>
#include <QSet>

KeyedRowsModel::KeyedRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int KeyedRowsModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent counts none; a flat list needs this.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    // The id comes from its own field, so an entry stored in the row's data under idRole is never
    // read.
    if (role == idRole)
        return row.id;
    return row.data.value(role);
}

Qt::ItemFlags KeyedRowsModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the empty space around the rows; drops must be enabled there to
    // land at the end.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return m_rows.at(index.row()).flags;
}

int KeyedRowsModel::rowOf(const QUuid &id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return i;
    }
    return -1;
}

QUuid KeyedRowsModel::idAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : QUuid();
}

// Ids must be distinct within rows, since removal and search both go by id. For example, A B C
// synced to C A D first drops B, then moves C before A, keeps A and inserts D.
void KeyedRowsModel::sync(const QList<Row> &rows)
{
    // With the same ids in the same places, nothing is removed or moved: only the rows that
    // changed are told, with no set of ids built.
    bool placed = rows.size() == m_rows.size();
    for (qsizetype i = 0; placed && i < rows.size(); ++i)
        placed = rows[i].id == m_rows.at(i).id;
    if (!placed) {
        QSet<QUuid> wanted;
        for (const Row &row : rows)
            wanted.insert(row.id);
        // Backwards, so a removal doesn't shift the rows still to be checked.
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (!wanted.contains(m_rows[i].id)) {
                beginRemoveRows({}, i, i);
                m_rows.removeAt(i);
                endRemoveRows();
            }
        }
    }
    // After each step, rows 0 to i equal the target, so a row still out of place can only be
    // further down.
    for (int i = 0; i < rows.size(); ++i) {
        const Row &target = rows[i];
        if (i < m_rows.size() && m_rows[i].id == target.id) {
            if (!(m_rows[i] == target)) {
                m_rows[i] = target;
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        int from = -1;
        for (int j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows[j].id == target.id) {
                from = j;
                break;
            }
        }
        if (from >= 0) {
            // The source is always below the destination here, so the row number means the same to
            // beginMoveRows and to QList::move.
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            // A move tells the view nothing about content, so a row that also changed needs its
            // own signal.
            if (!(m_rows[i] == target)) {
                m_rows[i] = target;
                Q_EMIT dataChanged(index(i), index(i));
            }
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(i, target);
            endInsertRows();
        }
    }
}

void KeyedRowsModel::setDropHandler(const QString &mimeType, DropHandler handler)
{
    m_mimeType = mimeType;
    m_drop = std::move(handler);
}

QStringList KeyedRowsModel::mimeTypes() const
{
    return m_mimeType.isEmpty() ? QStringList() : QStringList{m_mimeType};
}

QMimeData *KeyedRowsModel::mimeData(const QModelIndexList &indexes) const
{
    if (m_mimeType.isEmpty())
        return nullptr;
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && (m_rows[index.row()].flags & Qt::ItemIsDragEnabled))
            rows.append(index.row());
    }
    // Selection order can be arbitrary; sorting makes the ids travel in the order shown.
    std::sort(rows.begin(), rows.end());
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (int row : rows)
        stream << m_rows[row].id;
    auto *data = new QMimeData;
    data->setData(m_mimeType, bytes);
    return data;
}

bool KeyedRowsModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                     const QModelIndex &) const
{
    // Position is ignored, so the marker can ask with placeholder coordinates and get the same
    // answer as a real drop. Without a handler, every drop is refused.
    return m_drop && action == Qt::MoveAction && data && data->hasFormat(m_mimeType);
}

bool KeyedRowsModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                  const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    QDataStream stream(data->data(m_mimeType));
    QList<QUuid> ids;
    while (!stream.atEnd()) {
        QUuid id;
        stream >> id;
        // A cut-off id refuses the whole drop before the handler has seen any of it.
        if (stream.status() != QDataStream::Ok)
            return false;
        ids.append(id);
    }
    // Dropped onto a row: before it; onto empty space: at the end.
    const int before = row >= 0 ? row : parent.isValid() ? parent.row() : int(m_rows.size());
    // With five rows, a row of 2 gives 2, a drop onto row 1 gives 1, and empty space gives 5.
    m_drop(ids, before);
    // False even though the handler ran: on true the view would see a completed move and ask the
    // model to remove the dragged rows.
    return false;
}

DropMarker::DropMarker(QListView *list, KeyedRowsModel *model)
    : QWidget(list->viewport())
    , m_list(list)
    , m_model(model)
{
    setObjectName(QStringLiteral("dropMarker"));
    // Keeps the marker from becoming the widget under the pointer, so input still reaches the
    // viewport.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    list->viewport()->installEventFilter(this);
}

int DropMarker::rowAt(const QPoint &position) const
{
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid())
        return m_model->rowCount();
    // The upper half of a row means before it, the lower half after it: in row 2 spanning 80 to
    // 119, y 90 gives 2 and y 105 gives 3.
    return position.y() < m_list->visualRect(index).center().y() ? index.row() : index.row() + 1;
}

void DropMarker::track(const QMimeData *data, const QPoint &position)
{
    if (!m_model->canDropMimeData(data, Qt::MoveAction, -1, 0, {})) {
        end();
        return;
    }
    m_row = rowAt(position);
    // On the boundary before the row, or after the last one.
    int y = 0;
    if (m_row < m_model->rowCount())
        y = m_list->visualRect(m_model->index(m_row)).top();
    else if (m_model->rowCount() > 0)
        y = m_list->visualRect(m_model->index(m_model->rowCount() - 1)).bottom() + 1;
    // Centred on the boundary: for y 80 the marker starts at 76, and its line, drawn at half
    // height, falls on 80.
    setGeometry(8, y - height / 2, m_list->viewport()->width() - 16, height);
    show();
    raise();
}

void DropMarker::end()
{
    hide();
    m_row = -1;
}

bool DropMarker::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag-enter event derives from the move event, so one cast serves both.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        track(drag->mimeData(), drag->position().toPoint());
        break;
    }
    case QEvent::DragLeave:
    case QEvent::Drop:
        end();
        break;
    default:
        break;
    }
    // Never consumed, so the view still handles the drag itself.
    return false;
}

void DropMarker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Color::kelvorBlue().resolved(Look::appearance(this));
    // The constant 8 hides QWidget::height() here, while width() is the widget's real width. The
    // ring takes the first 8 pixels and the line starts where it ends.
    const double middle = height / 2.0;
    painter.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(height, middle), QPointF(width() - 1, middle));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(1, 1, height - 2, height - 2));
}

void setUpRowList(QListView *list, KeyedRowsModel *model)
{
    list->setModel(model);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDropIndicatorShown(false); // our own marker, below
    new DropMarker(list, model);
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
}

namespace {

class RowPicks final : public QObject {
public:
    RowPicks(QListView *list, std::function<void(const QModelIndex &)> pick)
        : QObject(list)
        , m_list(list)
        , m_pick(std::move(pick))
    {
        list->installEventFilter(this);
        connect(list, &QListView::clicked, this, [this](const QModelIndex &index) {
            if (index.isValid())
                m_pick(index);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_list || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries the keypad modifier and still counts; with Shift, Ctrl or the like,
        // the key goes to the view.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (m_list->currentIndex().isValid())
                m_pick(m_list->currentIndex());
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The view moves the current row first; a move to another row picks it.
            const QPersistentModelIndex before = m_list->currentIndex();
            // Called through QObject, where event() is public. A direct call also skips event
            // filters, so this one isn't entered again.
            static_cast<QObject *>(m_list)->event(event);
            const QModelIndex after = m_list->currentIndex();
            if (after.isValid() && after != before)
                m_pick(after);
            // The view has already handled the key; passing it on would move the current row
            // twice.
            return true;
        }
        default:
            return false;
        }
    }

private:
    QListView *m_list;
    std::function<void(const QModelIndex &)> m_pick;
};

} // namespace

void onRowPicked(QListView *list, std::function<void(const QModelIndex &)> pick)
{
    // Owned by the list, its QObject parent, so nothing has to be kept or deleted here.
    new RowPicks(list, std::move(pick));
}
