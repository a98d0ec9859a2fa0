/*
 * Shows a list with a deadline as a card: a header that opens the list and one row per task with a
 * check mark. setDue is the way in and can be called repeatedly; it keeps row widgets by task id
 * in m_rows, lets setItem change what differs, drops rows no longer wanted and has arrangeWidgets
 * put the rest in order. Clicks alter no task here: they leave as openRequested and rowClicked,
 * and a new state has to come in through setDue.
 */
#include "due_card.h"

#include "finished_last.h"
#include "elided_label.h"
#include "look.h"
#include "project_icon.h"
#include "project_palette.h"
#include "symbols.h"
#include "task_appearance.h"
#include "task_palette.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace {

// The tint reaches this far beyond the text on either side.
constexpr int rowReach = 5;
// Distance from the card's edge to its text. At the sides the card's layout takes 14 - 5 = 9, and
// each row adds the other 5 as its own margin.
constexpr int cardPadding = 14;

// Presents a row as a button whose value is the task's text, since its name tells only what a
// press does. The casts rely on taskRowFactory having checked the class.
class AccessibleTaskRow final : public QAccessibleWidget {
public:
    explicit AccessibleTaskRow(DueTaskRow *row)
        : QAccessibleWidget(row, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<DueTaskRow *>(widget())->item().text;
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<DueTaskRow *>(widget())->click();
    }
};

// Null leaves the object to other factories. The string has to match the class name exactly, or
// rows lose their text value and press action.
QAccessibleInterface *taskRowFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("DueTaskRow") && object && object->isWidgetType())
        return new AccessibleTaskRow(static_cast<DueTaskRow *>(object));
    return nullptr;
}

// Lets the mouse through to the button behind, so a click on an icon or label presses the whole
// row or header.
void passClicks(QWidget *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void paintFocus(QAbstractButton *button, QPainter &painter)
{
    if (!button->hasFocus())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(button);
    button->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, button);
}

} // namespace

// Puts the widgets at first, first + 1 and so on, moving only those out of place: from A, B, C to
// C, A, B only C moves. Places before the current one are already settled, so taking out a later
// widget does not shift them. Widgets not listed stay in the layout, so a caller removes unwanted
// ones beforehand.
void arrangeWidgets(QVBoxLayout *layout, const QList<QWidget *> &widgets, int first)
{
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        QWidget *widget = widgets[i];
        const int at = first + int(i);
        if (layout->indexOf(widget) == at)
            continue;
        if (layout->indexOf(widget) >= 0)
            layout->removeWidget(widget);
        layout->insertWidget(at, widget);
        if (widget->isHidden())
            widget->show();
    }
}

DueTaskRow::DueTaskRow(QWidget *parent)
    : QAbstractButton(parent)
    , m_check(new SymbolView(QStringLiteral("circle"), 18, this))
    , m_text(new QLabel(this))
{
    // A static initialiser runs once, so the factory is installed with the first row and not again
    // for each one.
    static const bool installed = [] {
        QAccessible::installFactory(taskRowFactory);
        return true;
    }();
    Q_UNUSED(installed);

    setObjectName(QStringLiteral("dueTaskRow"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_check->setObjectName(QStringLiteral("dueTaskCheckbox"));
    m_check->setFixedSize(24, 22);
    m_text->setObjectName(QStringLiteral("dueTaskText"));
    // Task text that contains markup is shown as typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_text->setContentsMargins(0, 2, 0, 2);
    passClicks(m_check);
    passClicks(m_text);

    auto *line = new QHBoxLayout(this);
    line->setSpacing(8);
    line->addWidget(m_check, 0, Qt::AlignTop);
    line->addWidget(m_text, 1, Qt::AlignTop);
}

QString DueTaskRow::shownText() const
{
    return m_text->text();
}

// Worked out ahead so that rows can share it. Fields initialise in the order the class declares
// them, so font has to stay ahead of struck, which copies it.
DueTaskRow::Style::Style(const TaskAppearance &appearance)
    : appearance(appearance)
    , font(Look::font(appearance.size()))
    , struck(font)
    , margins(rowReach, appearance.compact() ? 1 : 4, rowReach, appearance.compact() ? 1 : 4)
    , doneTint(appearance.tint(TaskPalette::completed(), appearance.completed()))
{
    struck.setStrikeOut(appearance.strike());
}

void DueTaskRow::setItem(const TodoItem &item, const Style &style)
{
    const bool first = !m_set;
    m_set = true;
    // Compared before m_item is overwritten; the first call counts as a change whatever the item
    // holds.
    const bool accessibleChange = first || item.isDone != m_item.isDone || item.text != m_item.text;
    m_item = item;

    const QString symbol = item.isDone ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
    if (m_check->name() != symbol)
        m_check->setName(symbol);
    const DynamicColor checkColor = item.isDone ? Color::kelvorBlue() : Color::system(SystemColor::secondaryLabel);
    if (m_check->color() != checkColor)
        m_check->setColor(checkColor);

    // "Untitled" is for the screen only; m_item and the accessible value keep the empty text.
    setTextIfChanged(m_text, item.text.isEmpty() ? QStringLiteral("Untitled") : item.text);
    const QFont &font = item.isDone ? style.struck : style.font;
    if (m_text->font() != font)
        m_text->setFont(font);
    const DynamicColor textColor = style.appearance.text(item);
    // On the first call m_textColor may already equal the colour although the label has not been
    // given it, hence the extra test.
    if (first || textColor != m_textColor) {
        m_textColor = textColor;
        Look::setForeground(m_text, textColor);
    }
    if (layout()->contentsMargins() != style.margins)
        layout()->setContentsMargins(style.margins);

    const DynamicColor tint = item.isDone ? style.doneTint : DynamicColor();
    if (tint != m_tint) {
        // The tint is drawn by paintEvent and not by a child widget, so the row has to ask for its
        // own repaint.
        m_tint = tint;
        update();
    }

    const QString name = item.isDone ? QStringLiteral("Mark incomplete") : QStringLiteral("Mark complete");
    if (accessibleName() != name)
        setAccessibleName(name);
    // Sent after m_item is set, so a screen reader that asks back gets the new text. A change of
    // isDone alone is reported too.
    if (accessibleChange && QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, item.text);
        QAccessible::updateAccessibility(&change);
    }
}

QSize DueTaskRow::sizeHint() const
{
    return layout()->sizeHint();
}

QSize DueTaskRow::minimumSizeHint() const
{
    // The width is fixed instead of following the text, so one long word cannot widen the row's
    // minimum.
    return QSize(80, layout()->minimumSize().height());
}

int DueTaskRow::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void DueTaskRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is resolved at each paint, for the appearance the row has then. The focus frame
    // is drawn last and lies on top.
    if (!m_tint.isClear()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tint.resolved(Look::appearance(this)));
        painter.drawPath(Look::continuousRoundedRect(QRectF(rect()), 7));
    }
    paintFocus(this, painter);
}

CardHeader::CardHeader(QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(new ProjectIcon(this))
    , m_title(TodayStyle::fitted(13, QFont::DemiBold, Color::system(SystemColor::label), this))
    , m_project(TodayStyle::fitted(11, QFont::Normal, Color::system(SystemColor::secondaryLabel), this))
    , m_due(TodayStyle::label(QString(), 12, QFont::Normal, Color::system(SystemColor::label), this))
    , m_chevron(new SymbolView(QStringLiteral("chevron.right"), 11, this))
{
    setObjectName(QStringLiteral("cardHeader"));
    setToolTip(QStringLiteral("Open list"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_icon->setSize(28);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_project->setObjectName(QStringLiteral("cardProject"));
    m_due->setObjectName(QStringLiteral("cardDue"));
    m_chevron->setColor(Color::system(SystemColor::secondaryLabel));
    for (QWidget *child : std::initializer_list<QWidget *>{m_icon, m_title, m_project, m_due, m_chevron})
        passClicks(child);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(m_title);
    titles->addWidget(m_project);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 4);
    line->setSpacing(10);
    line->addWidget(m_icon, 0, Qt::AlignVCenter);
    // Only the titles stretch, which keeps the due text and the chevron at the far edge.
    line->addLayout(titles, 1);
    line->addWidget(m_due, 0, Qt::AlignVCenter);
    line->addWidget(m_chevron, 0, Qt::AlignVCenter);
}

QSize CardHeader::sizeHint() const
{
    return layout()->sizeHint();
}

QSize CardHeader::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void CardHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFocus(this, painter);
}

DueCard::DueCard(QWidget *parent)
    : RoundedPanel(12, parent)
    , m_header(new CardHeader(this))
    , m_rowLayout(new QVBoxLayout)
{
    setObjectName(QStringLiteral("dueCard"));
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);

    auto *stack = new QVBoxLayout(this);
    // The rows' tints reach beyond the text, which lines up with the header.
    stack->setContentsMargins(cardPadding - rowReach, cardPadding, cardPadding - rowReach, cardPadding);
    stack->setSpacing(4);
    auto *headerLine = new QHBoxLayout;
    headerLine->setContentsMargins(rowReach, 0, rowReach, 0);
    headerLine->addWidget(m_header);
    stack->addLayout(headerLine);
    stack->addLayout(m_rowLayout);

    // m_due is read at the click, so the signal carries the list last given to setDue.
    connect(m_header, &CardHeader::clicked, this, [this] { emit openRequested(m_due.project.id, m_due.list.id); });
}

// Keeps open tasks and those done on the given day. The order is settled before the filter, either
// by finishedLast or as stored.
QList<TodoItem> DueCard::shownItems(const TodoList &list, const std::optional<Agenda::Day> &today, bool sinkFinished)
{
    const QList<TodoItem> items = sinkFinished ? finishedLast(list.items) : list.items;
    QList<TodoItem> shown;
    for (const TodoItem &item : items) {
        if (Agenda::isToday(item, today) || isOpen(item))
            shown.append(item);
    }
    return shown;
}

void DueCard::setDue(const DueList &due, const Context &context, const DueTaskRow::Style &style)
{
    m_due = due;
    setFills({TodayStyle::quaternaryFill().opacity(0.5), ProjectPalette::color(due.project.background).opacity(0.1)});

    if (m_header->icon()->content() != ProjectIcon::content(due.project))
        m_header->icon()->setProject(due.project);
    const QString title = due.list.title.isEmpty() ? QStringLiteral("Untitled List") : due.list.title;
    m_header->title()->setText(title);
    m_header->project()->setText(due.project.name);
    setTextIfChanged(m_header->due(), context.dueText);
    Look::setForeground(m_header->due(), context.color);
    if (m_header->accessibleName() != title)
        m_header->setAccessibleName(title);

    const QList<TodoItem> items = shownItems(due.list, context.today, style.appearance.sinkFinished());
    QList<QUuid> order;
    QSet<QUuid> shown;
    QList<QWidget *> widgets;
    order.reserve(items.size());
    for (const TodoItem &item : items) {
        if (shown.contains(item.id))
            continue; // a repeated id keeps its first row
        // A new id starts out as a null pointer. The lambda copies the pointer itself, so it does
        // not depend on this reference into m_rows, which later insertions may invalidate.
        DueTaskRow *&row = m_rows[item.id];
        if (!row) {
            row = new DueTaskRow(this);
            connect(row, &DueTaskRow::clicked, this, [this, row] { emit rowClicked(row); });
        }
        row->setItem(item, style);
        order.append(item.id);
        shown.insert(item.id);
        widgets.append(row);
    }
    // Rows of tasks no longer shown leave the layout before arrangeWidgets counts positions.
    // deleteLater waits for the event loop, as a direct delete would break if this ran inside that
    // row's own click.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!shown.contains(it.key())) {
            m_rowLayout->removeWidget(*it);
            (*it)->hide();
            (*it)->deleteLater();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    // A new or dropped row changes the order as well, so this test catches it and the layout is
    // touched only when needed.
    if (order != m_order) {
        arrangeWidgets(m_rowLayout, widgets);
        m_order = order;
    }
}
