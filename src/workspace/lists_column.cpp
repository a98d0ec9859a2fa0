/*
 * Builds and paints the column that shows one project's lists: a heading, a button for a new list,
 * the Ideas row and a summary row per list. ListsColumn::refresh reads the workspace, store and
 * settings, turns the lists into rows of role data through summary, gives them to the model and
 * then matches the view's current row to the route. The delegate paints from those roles. User
 * input goes the other way, to the workspace, its route or the store, and the rows follow at the
 * next refresh. changedBy compares an edit with what the last refresh recorded.
 */
#include "lists_column.h"

#include "date_text.h"
#include "defaults.h"
#include "highlight_tint.h"
#include "elided_label.h"
#include "look.h"
#include "route.h"
#include "selection_highlight.h"
#include "store.h"
#include "symbols.h"
#include "unchanged.h"
#include "workspace.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr double rowInset = 14; // the highlight reaches 4 px nearer the column's edges

// Plain shadow makes the frame draw its line in the foreground colour, which is why the separator
// colour is set as foreground.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    Look::setForeground(line, Color::system(SystemColor::separator));
    return line;
}

// The placeholder is made for display alone; the stored title stays empty. The row, its accessible
// text and the delete request all take their title from here, so they name the list alike.
QString listTitle(const TodoList &list)
{
    return list.title.isEmpty() ? QStringLiteral("Untitled List") : list.title;
}

// Repeats the geometry of the caption line in ListSummaryDelegate::paint: the symbol, a gap of 3
// and the date, in the lowest 14 px above the bottom margin of 7. In a row 71 high the band runs
// from 50 to 64, which is where paint arrives by adding from the top (7 + 17 + 5 + 16 + 5). Change
// the two together, or the tooltip leaves the date.
QRectF deadlineRect(const QRectF &row, const QString &date)
{
    const QRectF content = row.adjusted(rowInset, 7, -rowInset, -7);
    const QFontMetricsF metrics(Look::font(10));
    const double side = Symbols::side(10);
    return {content.left(), content.bottom() - 14, side + 3 + metrics.horizontalAdvance(date), 14};
}

} // namespace

// Summary rows

ListSummaryDelegate::ListSummaryDelegate(Workspace *workspace, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_workspace(workspace)
{
}

// The sum is 71 whatever the index holds. The column turns on uniform item sizes for the view, so
// a height that varied by row would break its layout.
QSize ListSummaryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Three lines 5 apart, 7 above and below.
    return {option.rect.width(), 7 + 17 + 5 + 16 + 5 + 14 + 7};
}

// Selection is taken from selectedRole, not from the view's own state in option, so the highlight
// follows the list the route shows. The view lends the same painter to row after row, hence the
// save here and the restore at the end.
void ListSummaryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(option.widget);
    const QRectF row = QRectF(option.rect).adjusted(rowInset, 0, -rowInset, 0);
    if (index.data(selectedRole).toBool()) {
        SelectionHighlight::paint(
            painter, SelectionHighlight::highlightRect(row).adjusted(2, 1, -2, -1),
            HighlightTint::color(m_workspace->defaults()->text(QStringLiteral("selectionColor"))), appearance);
    }
    const QRectF content = row.adjusted(0, 7, 0, -7);
    const QColor secondary = Color::system(SystemColor::secondaryLabel, appearance);

    QFont headline = Look::font(13, QFont::DemiBold);
    painter->setFont(headline);
    painter->setPen(Color::system(SystemColor::label, appearance));
    const QRectF titleRect(content.left(), content.top(), content.width(), 17);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(headline).elidedText(Look::shownPart(index.data(titleRole).toString()), Qt::ElideRight, content.width()));

    const QFont body = Look::font(13);
    painter->setFont(body);
    painter->setPen(secondary);
    const QRectF taskRect(content.left(), titleRect.bottom() + 5, content.width(), 16);
    painter->drawText(taskRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(body).elidedText(Look::shownPart(index.data(firstOpenRole).toString()), Qt::ElideRight, content.width()));

    const QFont caption = Look::font(10);
    painter->setFont(caption);
    const QRectF captionRect(content.left(), taskRect.bottom() + 5, content.width(), 14);
    const QString date = index.data(dateRole).toString();
    // The date starts at the left edge unless there is a deadline; then the calendar symbol comes
    // first and x moves past it by its side plus 3. Without a deadline the pen is still the
    // secondary colour set for the task line.
    double x = content.left();
    if (index.data(deadlineRole).toBool()) {
        const QColor color = index.data(overdueRole).toBool() ? Color::system(SystemColor::red, appearance) : secondary;
        const double side = Symbols::side(10);
        Symbols::paint(painter, QRectF(x, captionRect.center().y() - side / 2, side, side), QStringLiteral("calendar"), color);
        x += side + 3;
        painter->setPen(color);
    }
    painter->drawText(QRectF(x, captionRect.top(), captionRect.right() - x, captionRect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, date);
    // The date may have left the pen red, so it is set back before the progress text. Progress
    // uses the whole caption rectangle, aligned right, and so does not depend on x.
    painter->setPen(secondary);
    painter->drawText(captionRect, Qt::AlignRight | Qt::AlignVCenter, index.data(progressRole).toString());
    painter->restore();
}

// Answers only for the symbol and date of a row that has a deadline, since a creation date in the
// same place looks alike but is no deadline. Other positions and other events go to the base
// class.
bool ListSummaryDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.data(deadlineRole).toBool()
        && deadlineRect(option.rect, index.data(dateRole).toString()).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("List deadline"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Ideas row

IdeasRow::IdeasRow(Workspace *workspace, QWidget *parent)
    : RowButton(parent)
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("ideasRow"));
    setToolTip(QStringLiteral("Open Ideas"));
    setAccessibleName(QStringLiteral("Ideas"));
    setAccessibleDescription(QStringLiteral("Open Ideas"));
}

// 36 high: the 9 above and below are the insets paintEvent takes off, which leaves 18 for the
// symbol and label.
QSize IdeasRow::sizeHint() const
{
    return {120, 9 + 18 + 9};
}

// Besides the appearance, the painting depends on showingIdeas and the selectionColor setting.
// ListsColumn::refresh keeps those two in m_ideasPainted to decide whether to repaint, so a
// further input read here must be added there too.
void IdeasRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    const QRectF row = QRectF(rect()).adjusted(6, 0, -6, 0);
    if (m_workspace->showingIdeas()) {
        SelectionHighlight::paint(&painter, row,
                                  HighlightTint::color(m_workspace->defaults()->text(QStringLiteral("selectionColor"))),
                                  appearance);
    }
    const QRectF content = row.adjusted(9, 9, -9, -9);
    const QFont font = Look::font(13, QFont::Medium);
    const double side = Symbols::side(13);
    const QColor label = Color::system(SystemColor::label, appearance);
    Symbols::paint(&painter, QRectF(content.left(), content.center().y() - side / 2, side, side),
                   QStringLiteral("lightbulb.fill"), label);
    painter.setFont(font);
    painter.setPen(label);
    painter.drawText(content.adjusted(side + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ideas"));
    const double chevron = Symbols::side(10);
    Symbols::paint(&painter, QRectF(content.right() - chevron, content.center().y() - chevron / 2, chevron, chevron),
                   QStringLiteral("chevron.right"), Color::system(SystemColor::secondaryLabel, appearance));
}

// The column

ListsColumn::ListsColumn(Workspace *workspace, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_heading(new ElidedLabel(this))
    , m_newList(new QToolButton(this))
    , m_ideasBox(new QWidget(this))
    , m_ideas(new IdeasRow(workspace, m_ideasBox))
    , m_ideasDivider(divider(this))
    , m_list(new QListView(this))
    , m_filler(new QWidget(this))
    , m_model(new KeyedRowsModel(this))
{
    // The Ideas row is a child of m_ideasBox, so refresh hides the row together with its margins
    // by hiding the box.
    setObjectName(QStringLiteral("listsColumn"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(0);
    m_heading->setObjectName(QStringLiteral("listsHeading"));
    m_heading->setFont(Look::font(13, QFont::DemiBold));
    // The ignored width keeps a long project name from widening the column: the label takes what
    // the button leaves, whatever its text would like.
    m_heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_newList->setObjectName(QStringLiteral("newListButton"));
    m_newList->setAutoRaise(true);
    m_newList->setIcon(Symbols::icon(QStringLiteral("square.and.pencil")));
    Symbols::mark(m_newList, QStringLiteral("square.and.pencil"));
    m_newList->setToolTip(QStringLiteral("New list"));
    m_newList->setAccessibleName(QStringLiteral("New list"));
    // The shortcut belongs to the button, so it stops working when refresh disables the button for
    // want of a project.
    m_newList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newList, &QToolButton::clicked, workspace, &Workspace::createList);
    header->addWidget(m_heading, 1);
    header->addWidget(m_newList);
    column->addLayout(header);
    column->addWidget(divider(this));

    auto *ideasLayout = new QVBoxLayout(m_ideasBox);
    ideasLayout->setContentsMargins(6, 6, 6, 6);
    ideasLayout->addWidget(m_ideas);
    column->addWidget(m_ideasBox);
    column->addWidget(m_ideasDivider);
    // Ideas has no id of its own: the project's id is given to setList where a row would give its
    // list's id. Without a project the click does nothing.
    connect(m_ideas, &IdeasRow::clicked, this, [this] {
        if (const std::optional<Project> shown = m_workspace->project())
            m_workspace->route()->setList(shown->id);
    });

    m_list->setObjectName(QStringLiteral("listList"));
    setUpRowList(m_list, m_model);
    m_list->setItemDelegate(new ListSummaryDelegate(workspace, m_list));
    // Holds because the delegate's sizeHint gives the same height for any row; the view can then
    // measure one row for all.
    m_list->setUniformItemSizes(true);
    column->addWidget(m_list, 1);
    // The filler and the list have the same stretch, and refresh shows one or the other. With the
    // list hidden, the filler takes the free height and keeps the header at the top.
    m_filler->setObjectName(QStringLiteral("listsFiller"));
    m_filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column->addWidget(m_filler, 1);
    // The ids travel under a type of their own, different from the one the project rail registers,
    // so the two kinds of drag can be told apart.
    m_model->setDropHandler(QStringLiteral("application/x-vantlo-list-ids"),
                            [this](const QList<QUuid> &ids, int row) { dropped(ids, row); });
    // refresh moves the current row itself while m_syncing is set. Without this check, that move
    // could be taken for a user's pick and sent back to the route.
    auto pick = [this](const QModelIndex &index) {
        if (!m_syncing && index.isValid())
            m_workspace->route()->setList(index.data(KeyedRowsModel::idRole).toUuid());
    };
    onRowPicked(m_list, pick);
    // Overdue deadlines follow the day.
    connect(workspace->store(), &Store::dayChanged, this, &ListsColumn::refresh);
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT m_workspace->openListWindow(index.data(KeyedRowsModel::idRole).toUuid());
    });
    // The position arrives in viewport coordinates, which indexAt expects too, so the viewport and
    // not the view maps it to the screen. popup returns at once, and the menu deletes itself when
    // closed.
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint &position) {
        if (QMenu *menu = menuFor(m_list->indexAt(position)))
            menu->popup(m_list->viewport()->mapToGlobal(position));
    });
    refresh();
}

// Works from its arguments and the helpers it calls, without touching the column, so it can be
// called without one. The total in the progress text is done plus open, not the number of items: 2
// done, 2 open and 1 that is neither give "2 of 4 done".
KeyedRowsModel::Row ListsColumn::summary(const TodoList &list, bool selected, double now, const QTimeZone &zone)
{
    int done = 0;
    int open = 0;
    const TodoItem *first = nullptr;
    for (const TodoItem &item : list.items) {
        if (item.isDone)
            ++done;
        if (isOpen(item)) {
            ++open;
            if (!first)
                first = &item;
        }
    }
    KeyedRowsModel::Row row;
    row.id = list.id;
    row.data.insert(ListSummaryDelegate::titleRole, listTitle(list));
    // Three cases: the first open task in list order, a list with no items, and a list whose items
    // leave none open.
    row.data.insert(ListSummaryDelegate::firstOpenRole,
                    first ? first->text : list.items.isEmpty() ? QStringLiteral("No tasks") : QStringLiteral("No open tasks"));
    // One role carries either date: the deadline if set, otherwise the day of creation.
    // deadlineRole tells paint and helpEvent which of the two it is.
    row.data.insert(ListSummaryDelegate::dateRole,
                    DateText::format(list.deadline.value_or(list.createdAt), QStringLiteral("MMMd"), zone));
    row.data.insert(ListSummaryDelegate::deadlineRole, list.deadline.has_value());
    bool overdue = false;
    // A list is overdue once its deadline lies before the start of today in the given zone, and
    // only while a task is open. At 15:00 on the 10th, a deadline at 09:00 that day is not
    // overdue, but one at 23:59 on the 9th is. Store times become Unix seconds by adding
    // unixEpochOffset, and the start of the day is taken back the same way before the comparison.
    // startOfDay also copes with days on which the clock skips midnight.
    if (list.deadline && open >= 1) {
        const QDate today = QDateTime::fromSecsSinceEpoch(qint64(std::floor(now + unixEpochOffset)), zone).date();
        const double startOfToday = double(today.startOfDay(zone).toSecsSinceEpoch()) - unixEpochOffset;
        overdue = *list.deadline < startOfToday;
    }
    row.data.insert(ListSummaryDelegate::overdueRole, overdue);
    row.data.insert(ListSummaryDelegate::progressRole, QStringLiteral("%1 of %2 done").arg(done).arg(done + open));
    row.data.insert(ListSummaryDelegate::selectedRole, selected);
    // The visible texts sit in the delegate's own roles, which assistive tools do not know, so the
    // title is repeated under the standard role.
    row.data.insert(Qt::AccessibleTextRole, listTitle(list));
    return row;
}

// True for a wide edit, when another project is shown than at the last refresh, when the edit
// names the shown project, or when the day, zone or locale has moved on. With no project before or
// now, an edit that isn't wide matters only through the day. The answer rests on values that
// refresh records, so it stays true for a changed project or day until refresh runs. Settings are
// not looked at here.
bool ListsColumn::changedBy(const Store::Edit &edit) const
{
    if (edit.wide)
        return true;
    const std::optional<Project> shown = m_workspace->project();
    const std::optional<QUuid> id = shown ? std::optional<QUuid>(shown->id) : std::nullopt;
    return id != m_shownProject || (id && edit.projects.contains(*id)) || summaryDay() != m_shownDay;
}

// The date alone would not do: a new zone or locale can change the text of a row while today stays
// the same date.
ListsColumn::SummaryDay ListsColumn::summaryDay() const
{
    const Store *store = m_workspace->store();
    const QTimeZone zone = store->timeZone();
    return {QDateTime::fromSecsSinceEpoch(qint64(std::floor(store->now() + unixEpochOffset)), zone).date(), zone.id(),
            QLocale().name()};
}

// Can be called at any time to bring the column up to date; it keeps what hasn't changed. The
// order matters at the end: the model must hold the new rows before the current list's row is
// looked up, and m_syncing must cover both steps.
void ListsColumn::refresh()
{
    const std::optional<Project> shown = m_workspace->project();
    m_shownProject = shown ? std::optional<QUuid>(shown->id) : std::nullopt;
    const QString heading = shown ? Look::shownPart(shown->name) : QStringLiteral("Vantlo");
    if (m_heading->text() != heading)
        m_heading->setText(heading);
    m_newList->setEnabled(shown.has_value());
    m_ideasBox->setVisible(shown.has_value());
    m_ideasDivider->setVisible(shown.has_value());
    m_list->setVisible(shown.has_value());
    m_filler->setVisible(!shown.has_value());
    // The key is 0 or 1, a space and the setting's text. The row is repainted when it differs from
    // the key of the last refresh, so a refresh for some other reason leaves Ideas alone.
    const QString ideasPainted = QString::number(int(m_workspace->showingIdeas())) + QLatin1Char(' ')
        + m_workspace->defaults()->text(QStringLiteral("selectionColor"));
    if (m_ideasPainted != ideasPainted) {
        m_ideasPainted = ideasPainted;
        m_ideas->update();
    }

    Store *store = m_workspace->store();
    const std::optional<TodoList> current = m_workspace->list();
    const bool recent = m_workspace->defaults()->boolean(QStringLiteral("recentLists"));
    const double now = store->now();
    const QTimeZone zone = store->timeZone();
    // What a summary reads besides its list: the day (for overdue), the zone and the locale (for the date).
    const SummaryDay day = summaryDay();
    m_shownDay = day;
    m_built.beginPass();
    QList<KeyedRowsModel::Row> rows;
    const QList<TodoList> lists = m_workspace->orderedLists();
    for (const TodoList &list : lists) {
        const bool selected = current && current->id == list.id;
        // A list unchanged since its row was built keeps that row.
        rows.append(m_built.row(list.id, list, RowContext{selected, recent, day}, [&] {
            // Runs when no kept row fits, so whatever it reads has to be part of the list or of
            // RowContext; otherwise a stale row would stay. now is not in the context because
            // summary uses it just to find today's date, which day carries: a passing minute
            // rebuilds nothing, a new day rebuilds the rows.
            KeyedRowsModel::Row row = summary(list, selected, now, zone);
            row.flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // With recentLists on, the order isn't the user's to set, so rows can't be dragged.
            // dropped checks the setting again, as it may change during a drag.
            if (!recent)
                row.flags |= Qt::ItemIsDragEnabled;
            return row;
        }));
    }
    m_built.endPass();
    // Both the model's sync and the selection change below can move the current row, and pick must
    // ignore either.
    m_syncing = true;
    m_model->sync(rows);
    // A current list without a row, or no current list, gives -1, and clear then drops the current
    // index as well as the selection. If the right row is already current it is left alone.
    const int selected = current ? m_model->rowOf(current->id) : -1;
    if (selected < 0)
        m_list->selectionModel()->clear();
    else if (m_list->currentIndex().row() != selected)
        m_list->selectionModel()->setCurrentIndex(m_model->index(selected), QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
    // Sent after m_syncing is cleared, so a pick made by a receiver counts again.
    Q_EMIT refreshed();
}

// Returns null for empty space, without a project, or if the list has gone since the row was
// built. Otherwise the caller has to show the menu: it deletes itself on closing, and one that is
// never shown lives as long as the column.
QMenu *ListsColumn::menuFor(const QModelIndex &index)
{
    const std::optional<Project> shown = m_workspace->project();
    if (!index.isValid() || !shown)
        return nullptr;
    const TodoList *list = findByID(shown->lists, index.data(KeyedRowsModel::idRole).toUuid());
    if (!list)
        return nullptr;
    // list points into the local copy of the project, which is gone by the time an action is
    // triggered, so the id and title are copied for the lambda. The false marks a list; the
    // project rail passes true for a project.
    const Workspace::Removal removal{list->id, listTitle(*list), false};
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("listMenu"));
    QAction *remove = menu->addAction(QStringLiteral("Delete List\u2026"));
    remove->setObjectName(QStringLiteral("deleteList"));
    connect(remove, &QAction::triggered, this, [this, removal] { m_workspace->setRemoval(removal); });
    return menu;
}

// Turns the dragged ids into offsets in orderedLists, the order refresh shows. Ids not found there
// are skipped, and the set takes a repeated id once.
void ListsColumn::dropped(const QList<QUuid> &ids, int row)
{
    const std::optional<Project> shown = m_workspace->project();
    if (!shown)
        return;
    const QList<TodoList> lists = m_workspace->orderedLists();
    QSet<qsizetype> offsets;
    for (const QUuid &id : ids) {
        const qsizetype offset = indexOfID(lists, id);
        if (offset >= 0)
            offsets.insert(offset);
    }
    // Comes before the early return, so it also happens for a drop that moves nothing.
    m_workspace->stabilizeSelection();
    if (offsets.isEmpty() || m_workspace->defaults()->boolean(QStringLiteral("recentLists")))
        return;
    // The row is held between 0 and the number of lists, where the latter means after the last:
    // with 4 lists, row 9 becomes 4 and row -1 becomes 0.
    m_workspace->store()->moveLists(shown->id, offsets, std::clamp<qsizetype>(row, 0, lists.size()));
}
