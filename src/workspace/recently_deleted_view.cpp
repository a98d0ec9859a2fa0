/*
 * Shows the deleted entries as a list of cards and lets the user restore one, delete one for good
 * or empty the list. A refresh turns the store's trash into model rows, and the delegate paints,
 * hit-tests and explains each card from the data in its row. The delegate changes nothing itself:
 * its signals reach the page, which restores at once but puts an alert in front of a permanent
 * deletion. Store edits, a new day, a changed retention setting and showing the page each lead to
 * another refresh. Painting, clicks, tooltips and row heights share the same geometry functions,
 * so a change to one measure must go through those.
 */
#include "recently_deleted_view.h"

#include "alert.h"
#include "defaults.h"
#include "keyed_rows_model.h"
#include "elided_label.h"
#include "look.h"
#include "slim_scroller.h"
#include "store.h"
#include "symbols.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Whether an edit added or removed a project that an entry would go back into.
bool touchesOrigin(const QList<DeletedEntry> &trash, const Store::Edit &edit)
{
    if (edit.projects.isEmpty())
        return false;
    // Entries that hold a whole project are skipped, since they don't go back into another
    // project. For the others, the project's presence decides whether Restore is offered.
    return std::any_of(trash.cbegin(), trash.cend(), [&edit](const DeletedEntry &entry) {
        return !entry.project && edit.projects.contains(entry.projectID);
    });
}

// The gap belongs to the row, not the card: height() adds it and cardRect() takes it off the
// bottom again.
constexpr double rowGap = 8;
constexpr double padding = 12;
constexpr double symbolWidth = 22;
constexpr double buttonHeight = 24;
constexpr double titlePixels = 13;
constexpr double captionPixels = 11;
const QString restoreText = QStringLiteral("Restore");

QFont titleFont()
{
    return Look::font(titlePixels, QFont::Medium);
}

double restoreWidth()
{
    // Rounded up so that the label is not cut by a fraction of a pixel, plus 24 for the space
    // around it. The font size must match the one paint() gives the button.
    return std::ceil(QFontMetricsF(Look::font(13)).horizontalAdvance(restoreText)) + 24;
}

// The title's lines in width, at most two, the second elided.
QStringList titleLines(const QString &title, double width)
{
    return ElidedLabel::fit(title, titleFont(), width, 2);
}

double textWidth(const QRectF &card)
{
    // What is left of the card after both paddings, the symbol column and its gap of 12, the gap
    // of 8 before Restore, the Restore button, the gap of 12 and the trash button. A card 600 wide
    // with a Restore button of 70 leaves 600 - 24 - 22 - 12 - 8 - 70 - 12 - 24 = 428.
    return card.width() - 2 * padding - symbolWidth - 12 - 8 - restoreWidth() - 12 - buttonHeight;
}

QDateTime dateTime(Instant at, const QTimeZone &zone)
{
    // The offset moves the instant, in seconds, to the Unix epoch before it becomes milliseconds.
    // floor() rounds towards the earlier millisecond on both sides of the epoch: -0.5 becomes -1,
    // where a bare cast would give 0.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor((at + unixEpochOffset) * 1000.0)), zone);
}

} // namespace

// Delegate

DeletedRowDelegate::DeletedRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRectF DeletedRowDelegate::cardRect(const QRectF &rect)
{
    return rect.adjusted(0, 0, 0, -rowGap);
}

QRectF DeletedRowDelegate::trashRect(const QRectF &rect)
{
    const QRectF card = cardRect(rect);
    // Measured from the card, not the row, so the gap below doesn't pull the button off centre. A
    // row 600 by 64 at the origin has a card 56 high, which puts the button at x = 600 - 12 - 24 =
    // 564 and y = 28 - 12 = 16.
    return QRectF(card.right() - padding - buttonHeight, card.center().y() - buttonHeight / 2, buttonHeight,
                  buttonHeight);
}

QRectF DeletedRowDelegate::restoreRect(const QRectF &rect)
{
    const QRectF trash = trashRect(rect);
    const double width = restoreWidth();
    // Placed from the trash button leftwards, so the two can't overlap however wide the label is.
    return QRectF(trash.left() - 12 - width, trash.top(), width, buttonHeight);
}

int DeletedRowDelegate::height(const QString &title, int width)
{
    // Only the width matters to textWidth(); the card's height here is arbitrary.
    const QRectF card(0, 0, width, 100);
    const int lines = int(titleLines(title, textWidth(card)).size());
    // The same stack that paint() centres: title lines, a gap of 2, then the caption. With title
    // lines of 16 and a caption of 14, two lines give 32 + 2 + 14 = 48, and the row is 48 + 24 + 8
    // = 80.
    const double text = lines * QFontMetricsF(titleFont()).height() + 2
        + QFontMetricsF(Look::font(captionPixels)).height();
    // Text lower than the buttons still leaves room for them. Rounding up keeps the last pixel row
    // of the text.
    return int(std::ceil(std::max(text, buttonHeight) + 2 * padding + rowGap));
}

QSize DeletedRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The width comes from the list widget when there is one. The list has no frame and no scroll
    // bars, so this equals the viewport width that fitList() measures with, and both get the same
    // heights.
    const int width = option.widget ? option.widget->width() : option.rect.width();
    return {width, height(index.data(Qt::DisplayRole).toString(), width)};
}

void DeletedRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(option.widget);
    const QRectF rect = QRectF(option.rect);
    const QRectF card = cardRect(rect);
    QColor fill = Color::system(SystemColor::quaternaryLabel, appearance);
    // Halves the colour's own alpha instead of replacing it, so the fill still follows the
    // appearance.
    fill.setAlphaF(fill.alphaF() * 0.5f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawPath(Look::continuousRoundedRect(card, 10));
    const QColor secondary = Color::system(SystemColor::secondaryLabel, appearance);

    const QRectF inner = card.adjusted(padding, padding, -padding, -padding);
    const double side = Symbols::side(13);
    // The symbol is centred in a column of fixed width, so the titles of all cards start at the
    // same x.
    Symbols::paint(painter, QRectF(inner.left() + (symbolWidth - side) / 2, inner.center().y() - side / 2, side, side),
                   index.data(symbolRole).toString(), secondary);

    const double left = inner.left() + symbolWidth + 12;
    // A very narrow card would make the width negative.
    const double width = std::max(0.0, textWidth(card));
    const QStringList lines = titleLines(index.data(Qt::DisplayRole).toString(), width);
    const double lineHeight = QFontMetricsF(titleFont()).height();
    const QFont caption = Look::font(captionPixels);
    const double captionHeight = QFontMetricsF(caption).height();
    // The top of the text block, so that title and caption together are centred on the card. The
    // sum must stay in step with height().
    double y = inner.center().y() - (lines.size() * lineHeight + 2 + captionHeight) / 2;
    painter->setFont(titleFont());
    painter->setPen(Color::system(SystemColor::label, appearance));
    for (const QString &line : lines) {
        painter->drawText(QRectF(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    painter->setFont(caption);
    painter->setPen(secondary);
    // The loop has left y just below the last title line, so the caption follows one line or two
    // alike.
    painter->drawText(QRectF(left, y + 2, width, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(caption).elidedText(index.data(detailRole).toString(), Qt::ElideRight, width));

    // The Restore button, drawn by the style, and the trash button.
    QStyleOptionButton button;
    // No real button exists: the style only draws one in this rectangle, and editorEvent() tests
    // clicks against the same geometry.
    button.rect = restoreRect(rect).toRect();
    button.text = restoreText;
    button.state = QStyle::State_Raised;
    const bool restorable = index.data(restorableRole).toBool();
    if (restorable)
        button.state |= QStyle::State_Enabled;
    button.palette = option.palette;
    // The style reads the current group: a disabled button draws from the Disabled one.
    button.palette.setCurrentColorGroup(restorable ? QPalette::Active : QPalette::Disabled);
    button.fontMetrics = QFontMetrics(Look::font(13));
    QWidget *widget = const_cast<QWidget *>(option.widget);
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The style draws the label with the painter's font, which is still the caption's here. The
    // option's font metrics only serve for measuring.
    painter->setFont(Look::font(13));
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    const QRectF trash = trashRect(rect);
    const double trashSide = Symbols::side(13);
    // Drawn the same for each entry, since deleting for good doesn't depend on whether the entry
    // can be restored.
    Symbols::paint(painter, QRectF(trash.center().x() - trashSide / 2, trash.center().y() - trashSide / 2, trashSide,
                                   trashSide),
                   QStringLiteral("trash"), secondary);
    painter->restore();
}

bool DeletedRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPointF at = mouse->position();
    const QUuid id = index.data(KeyedRowsModel::idRole).toUuid();
    if (restoreRect(QRectF(option.rect)).contains(at)) {
        // A click on a disabled Restore button is still consumed, but sends no signal.
        if (index.data(restorableRole).toBool())
            Q_EMIT restoreClicked(id);
        return true;
    }
    if (trashRect(QRectF(option.rect)).contains(at)) {
        // The signal carries the entry's id, not the index, because rows can be rebuilt before the
        // user has answered the alert.
        Q_EMIT deleteClicked(id);
        return true;
    }
    return false;
}

bool DeletedRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QString text;
    QRectF area;
    if (restoreRect(QRectF(option.rect)).contains(event->pos())) {
        // The text is set for both states, so a disabled Restore button can say which project has
        // to come back first.
        text = index.data(restoreHelpRole).toString();
        area = restoreRect(QRectF(option.rect));
    } else if (trashRect(QRectF(option.rect)).contains(event->pos())) {
        text = QStringLiteral("Delete permanently");
        area = trashRect(QRectF(option.rect));
    }
    // Between the buttons, a tooltip left from one of them is taken down.
    if (text.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    // The qt tag makes the text rich, which lets long tips wrap. The text can contain a project
    // name, so it is escaped: a project called "<b>" must show as typed. The area makes the tip
    // vanish once the pointer leaves the button.
    QToolTip::showText(event->globalPos(), QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"), view->viewport(), area.toRect());
    return true;
}

// Page

RecentlyDeletedView::RecentlyDeletedView(Store *store, Defaults *defaults, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_model(new KeyedRowsModel(this))
    , m_delegate(new DeletedRowDelegate(this))
{
    setObjectName(QStringLiteral("recentlyDeletedView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("recentlyDeletedScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(content);
    // The column stops growing at 720, and the stretches on either side take the rest of a wider
    // window.
    page->setMaximumWidth(720);
    centre->addStretch(0);
    centre->addWidget(page, 1);
    centre->addStretch(0);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(26, 20, 26, 20);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Recently Deleted"), page);
    title->setFont(Look::font(25, QFont::Bold));
    m_deleteAll = new QPushButton(QStringLiteral("Delete All\u2026"), page);
    m_deleteAll->setObjectName(QStringLiteral("deleteAllButton"));
    m_deleteAll->setAutoDefault(false);
    connect(m_deleteAll, &QPushButton::clicked, this, &RecentlyDeletedView::askEmptying);
    header->addWidget(title, 0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(m_deleteAll, 0, Qt::AlignBaseline);
    column->addLayout(header);

    m_explanation = new QLabel(page);
    m_explanation->setObjectName(QStringLiteral("trashExplanation"));
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    Look::setForeground(m_explanation, Color::system(SystemColor::secondaryLabel));
    column->addWidget(m_explanation);

    m_list = new QListView(page);
    m_list->setObjectName(QStringLiteral("trashList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The list never scrolls by itself: fitList() makes it as tall as its rows, and the outer
    // scroll area moves the whole page. Without that fixed height, rows would be cut off with no
    // way to reach them.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the width changes, as titles may then take one line or two.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    column->addWidget(m_list);
    column->addStretch(1);

    scroll->setWidget(content);
    // setWidget() fills the content's background: the host's paper shows through instead.
    content->setAutoFillBackground(false);
    slimScroller(content);

    // Restoring can be done without asking, while deletion goes through askRemoving().
    connect(m_delegate, &DeletedRowDelegate::restoreClicked, this,
            [this](QUuid id) { m_store->restoreDeleted(id); });
    connect(m_delegate, &DeletedRowDelegate::deleteClicked, this, &RecentlyDeletedView::askRemoving);
    // The entries, and whether the project each would go back into is there.
    connect(store, &Store::edited, this, [this](const Store::Edit &edit) {
        // The second test matters when the trash itself is unchanged: a project coming or going
        // switches Restore on or off for its entries and changes their tooltip.
        if (edit.touchesTrash() || touchesOrigin(m_store->committed().trash, edit))
            refresh();
    });
    // Ages in days follow the day.
    connect(store, &Store::dayChanged, this, &RecentlyDeletedView::refresh);
    // The page also works without defaults; refresh() then uses 30 days.
    if (defaults) {
        connect(defaults, &Defaults::changed, this, [this](const QString &key) {
            if (key == QLatin1String("keepDeletedDays"))
                refresh();
        });
    }
    refresh();
}

RecentlyDeletedView::~RecentlyDeletedView()
{
    // An alert of a page that has gone asks nothing more.
    if (m_alert) {
        // The alert is a child of the window, not of this page, so it would outlive it.
        // Disconnecting before close() keeps the finished handler from running on a page that is
        // being destroyed.
        m_alert->disconnect(this);
        m_alert->close();
    }
}

QString RecentlyDeletedView::origin(const DeletedEntry &entry)
{
    switch (entry.kind()) {
    case DeletedEntry::Kind::project: {
        // A project entry without its project counts as 0 lists, which takes the plural: "Project
        // with 0 lists".
        const qsizetype lists = entry.project ? entry.project->lists.size() : 0;
        if (lists == 1)
            return QStringLiteral("Project with 1 list");
        return QStringLiteral("Project with %1 lists").arg(lists);
    }
    case DeletedEntry::Kind::idea:
        return QStringLiteral("Idea from ") + entry.projectName;
    case DeletedEntry::Kind::list:
        return QStringLiteral("List from ") + entry.projectName;
    case DeletedEntry::Kind::task: {
        // A missing list name and an empty one read the same, as in "Task from Home, Untitled
        // List".
        const QString list = entry.listName.value_or(QString());
        return QStringLiteral("Task from ") + entry.projectName + QStringLiteral(", ")
            + (list.isEmpty() ? QStringLiteral("Untitled List") : list);
    }
    }
    return QString();
}

QString RecentlyDeletedView::symbol(const DeletedEntry &entry)
{
    if (entry.project)
        return QStringLiteral("folder");
    if (entry.list)
        return QStringLiteral("checklist");
    // With neither a project nor a list inside, the list id decides: a task came from a list, an
    // idea did not.
    return entry.listID ? QStringLiteral("circle") : QStringLiteral("lightbulb");
}

QString RecentlyDeletedView::age(Instant deletedAt, Instant now, const QTimeZone &zone)
{
    QDateTime from = dateTime(deletedAt, zone);
    QDateTime to = dateTime(now, zone);
    // An instant later than now, as after the clock was set back, is counted by the same steps
    // with the ends swapped, and the sign set further down keeps the direction. Equal instants
    // count as past.
    const bool past = from <= to;
    if (!past)
        std::swap(from, to);
    // The calendar difference, unit by unit from the largest.
    int years = to.date().year() - from.date().year();
    while (years > 0 && from.addYears(years) > to)
        --years;
    QDateTime at = from.addYears(years);
    int months = (to.date().year() - at.date().year()) * 12 + to.date().month() - at.date().month();
    while (months > 0 && at.addMonths(months) > to)
        --months;
    at = at.addMonths(months);
    // Counts calendar dates, so a last day that isn't full yet is taken off: from Monday 18:00 to
    // Wednesday 09:00 is 2 dates but 1 day, with 15 hours left.
    qint64 days = at.date().daysTo(to.date());
    while (days > 0 && at.addDays(days) > to)
        --days;
    at = at.addDays(days);
    const qint64 rest = std::max<qint64>(0, at.secsTo(to));
    const double sign = past ? -1 : 1;
    if (years > 0)
        return DateText::relative(sign * years, DateText::Unit::year);
    if (months > 0)
        return DateText::relative(sign * months, DateText::Unit::month);
    // Only the largest unit is shown and the remainder is dropped: 13 days are 1 week.
    if (days >= 7)
        return DateText::relative(sign * double(days / 7), DateText::Unit::week);
    if (days > 0)
        return DateText::relative(sign * double(days), DateText::Unit::day);
    if (rest >= 3600)
        return DateText::relative(sign * double(rest / 3600), DateText::Unit::hour);
    if (rest >= 60)
        return DateText::relative(sign * double(rest / 60), DateText::Unit::minute);
    return DateText::relative(sign * double(rest), DateText::Unit::second);
}

QString RecentlyDeletedView::leading(const QString &text, int count)
{
    // Counts what a reader sees as characters, so the cut can't split an emoji or part a letter
    // from its combining accent.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusters = 0;
    while (clusters < count && finder.toNextBoundary() != -1)
        ++clusters;
    // The text ended before the count was reached, so it is returned whole. An empty text ends
    // here too. No ellipsis is added to a text that is cut.
    if (clusters < count)
        return text;
    return text.left(finder.position());
}

void RecentlyDeletedView::refresh()
{
    const QList<DeletedEntry> &trash = m_store->committed().trash;
    // Time and zone are read once, so that all ages in the list refer to the same moment.
    const Instant now = m_store->now();
    const QTimeZone zone = m_store->timeZone();
    QList<KeyedRowsModel::Row> rows;
    rows.reserve(trash.size());
    for (const DeletedEntry &entry : trash) {
        KeyedRowsModel::Row row;
        row.id = entry.id;
        row.flags = Qt::ItemIsEnabled;
        const bool restorable = m_store->canRestore(entry);
        row.data.insert(Qt::DisplayRole, entry.title());
        row.data.insert(Qt::AccessibleTextRole, entry.title());
        row.data.insert(DeletedRowDelegate::detailRole,
                        origin(entry) + QStringLiteral(" \u00B7 ") + age(entry.deletedAt, now, zone));
        row.data.insert(DeletedRowDelegate::symbolRole, symbol(entry));
        row.data.insert(DeletedRowDelegate::restorableRole, restorable);
        // The project name goes in raw; helpEvent() escapes it when the tip is shown.
        row.data.insert(DeletedRowDelegate::restoreHelpRole,
                        restorable ? QStringLiteral("Put it back where it was")
                                   : QStringLiteral("Restore the project ") + entry.projectName + QStringLiteral(" first"));
        rows.append(row);
    }
    m_model->sync(rows);

    const qint64 days = m_defaults ? m_defaults->integer(QStringLiteral("keepDeletedDays")) : 30;
    const QString text = trash.isEmpty()
        ? QStringLiteral("Nothing here. Deleted projects, lists, tasks and ideas are kept for %1 days.").arg(days)
        : QStringLiteral("Items are removed for good after %1 days.").arg(days);
    if (m_explanation->text() != text)
        m_explanation->setText(text);
    m_deleteAll->setEnabled(!trash.isEmpty());
    m_list->setVisible(!trash.isEmpty());
    // An alert for an entry that has gone asks about nothing.
    if (m_alert && m_removing && !findByID(trash, *m_removing))
        m_alert->close();
    // Has to follow sync(), because the heights are added up from the model's rows.
    fitList();
}

void RecentlyDeletedView::fitList()
{
    const int width = m_list->viewport()->width();
    int height = 0;
    // Uses the same function as the delegate's size hint: rows of 64, 64 and 80 make the list 208
    // high, with no scrolling of its own. An empty model gives 0.
    for (const KeyedRowsModel::Row &row : m_model->rows())
        height += DeletedRowDelegate::height(row.data.value(Qt::DisplayRole).toString(), width);
    if (m_list->height() != height)
        m_list->setFixedHeight(height);
}

void RecentlyDeletedView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh(); // the ages move on while the page is away
}

void RecentlyDeletedView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The nested layouts may not have given the list its new width yet, so measuring waits for the
    // event loop. Qt drops the queued call if the page is destroyed first.
    QMetaObject::invokeMethod(this, &RecentlyDeletedView::fitList, Qt::QueuedConnection);
}

void RecentlyDeletedView::askRemoving(QUuid entryID)
{
    // The entry may have left the trash since its row was drawn; then there is nothing to ask.
    const DeletedEntry *entry = findByID(m_store->committed().trash, entryID);
    if (!entry)
        return;
    // At most 80 characters of the title go into the question, so a very long one can't swell the
    // alert.
    ask(QStringLiteral("Delete \u201C") + leading(entry->title(), 80) + QStringLiteral("\u201D permanently?"),
        QStringLiteral("Delete"), entryID);
}

void RecentlyDeletedView::askEmptying()
{
    if (m_store->committed().trash.isEmpty())
        return;
    // No id stands for the whole trash, both in ask() and in the call to the store.
    ask(QStringLiteral("Delete everything in Recently Deleted?"), QStringLiteral("Delete All"), std::nullopt);
}

void RecentlyDeletedView::ask(const QString &title, const QString &action, std::optional<QUuid> entryID)
{
    // One alert at a time: a new question replaces the old one. The old alert is disconnected
    // before it closes, so its finished handler can neither delete anything nor reset the state
    // set just below.
    if (m_alert) {
        m_alert->disconnect(this);
        m_alert->close();
        m_alert->deleteLater();
    }
    m_removing = entryID;
    m_emptying = !entryID;
    auto *alert = new Alert(title, QStringLiteral("You can\u2019t undo this. It also clears your undo history."), window());
    alert->setObjectName(QStringLiteral("trashAlert"));
    QPushButton *remove = alert->addButton(action, Alert::Role::destructive);
    remove->setObjectName(QStringLiteral("deleteButton"));
    QPushButton *cancel = alert->addButton(QStringLiteral("Cancel"), Alert::Role::cancel);
    // Return picks Cancel, so a stray key press deletes nothing.
    alert->setDefaultButton(cancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = alert;
    // The id is captured by value, so the deletion doesn't depend on m_removing, which is reset
    // before it.
    connect(alert, &Alert::finished, this, [this, alert, remove, entryID] {
        const bool deleting = alert->clickedButton() == remove;
        // The state is cleared before the store is called. Deleting changes the trash and so leads
        // to refresh(), which would otherwise find the entry gone and close an alert that has
        // already been answered. The comparison leaves the state alone if a newer alert has taken
        // over.
        if (m_alert == alert) {
            m_removing.reset();
            m_emptying = false;
        }
        // Any other way of ending the alert leaves the store as it is.
        if (deleting)
            m_store->deletePermanently(entryID);
    });
    alert->open();
}
