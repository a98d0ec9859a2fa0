/*
 * Builds one row of the list, as a task or as a link to where the task moved, and estimates row
 * heights without widgets. build creates the children once for the row's kind; applyItem then
 * pushes the item's text, symbols and colours into them, whether the call came from update, bind
 * or restyle. In the other direction, clicks and edits go to the editor and its store, and the
 * row's own copy of the item changes only through update and bind. The row itself paints just the
 * tint and the divider behind its children.
 */
#include "task_row.h"

#include "editor.h"
#include "look.h"
#include "store.h"
#include "symbols.h"
#include "task_appearance.h"
#include "task_field.h"
#include "unchanged.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double checkboxFont = 19;
// Both the widgets in build and the arithmetic in measure use this side, so the estimate follows a
// change here.
constexpr int control = 24;

} // namespace

SymbolButton::SymbolButton(const QString &symbol, double fontPixels, int side, QWidget *parent)
    : QAbstractButton(parent)
    , m_fontPixels(fontPixels)
    , m_side(side)
{
    setSymbol(symbol);
    setFixedSize(side, side);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

void SymbolButton::setSymbol(const QString &symbol)
{
    // The checkbox is created with an empty symbol, which equals the initial m_symbol. The
    // property test still lets such a first call through to Symbols::mark.
    if (m_symbol == symbol && property("symbol").isValid())
        return;
    m_symbol = symbol;
    Symbols::mark(this, symbol);
    update();
}

void SymbolButton::setColor(const DynamicColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

QSize SymbolButton::sizeHint() const
{
    return {m_side, m_side};
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = Symbols::side(m_fontPixels);
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    QColor color = Look::resolve(m_color, this);
    if (isDown())
        color.setAlphaF(color.alphaF() * 0.6f);
    Symbols::paint(&p, square, m_symbol, color);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

PlaceholderLink::PlaceholderLink(QWidget *parent)
    : QAbstractButton(parent)
    , m_arrow(new SymbolButton(QStringLiteral("arrow.right.circle.fill"), checkboxFont, control, this))
    , m_label(new QLabel(this))
{
    m_arrow->setColor(Color::system(SystemColor::blue));
    // The arrow and the label pass mouse events on and the arrow takes no focus, so the link acts
    // as a single button with one tab stop.
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_arrow->setFocusPolicy(Qt::NoFocus);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_label->setContentsMargins(0, 3, 0, 3);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(m_arrow, 0, Qt::AlignTop);
    line->addWidget(m_label, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setToolTip(QStringLiteral("Open destination list"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void PlaceholderLink::setText(const QString &text)
{
    if (m_label->text() != text) {
        m_label->setText(text);
        setAccessibleName(text);
    }
}

QString PlaceholderLink::text() const
{
    return m_label->text();
}

void PlaceholderLink::setTextStyle(double size, const DynamicColor &color)
{
    m_label->setFont(Look::font(size));
    Look::setForeground(m_label, color);
}

int PlaceholderLink::heightForWidth(int width) const
{
    // The label wraps in what the arrow and the spacing leave: at a width of 200 it gets 200 - 24
    // - 8 = 168.
    return layout()->heightForWidth(width);
}

QSize PlaceholderLink::sizeHint() const
{
    return layout()->sizeHint();
}

QSize PlaceholderLink::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void PlaceholderLink::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter p(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
}

TaskRow::TaskRow(Editor &editor, const TodoItem &item, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_item(item)
    , m_placeholder(item.movedTo.has_value())
{
    setObjectName(QStringLiteral("taskRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    build();
    restyle();
}

void TaskRow::build()
{
    auto *line = new QHBoxLayout(this);
    line->setSpacing(8);
    if (m_placeholder) {
        m_link = new PlaceholderLink(this);
        m_link->setObjectName(QStringLiteral("placeholderLink"));
        connect(m_link, &QAbstractButton::clicked, this, [this] {
            // The handlers read m_item when they run instead of capturing the item, so a row
            // reused through bind acts on the item it shows now.
            if (m_item.movedTo)
                m_editor.follow(*m_item.movedTo);
        });
        line->addWidget(m_link, 1, Qt::AlignTop);
    } else {
        m_checkbox = new SymbolButton(QString(), checkboxFont, control, this);
        m_checkbox->setObjectName(QStringLiteral("checkbox"));
        connect(m_checkbox, &QAbstractButton::clicked, this, [this] { m_editor.checkboxClicked(m_item); });
        m_field = new TaskField(this);
        m_field->setObjectName(QStringLiteral("taskField"));
        m_field->setPrompt(QStringLiteral("Task"));
        // A right click anywhere in the row, its text included, opens the task menu.
        m_field->setContextMenuPolicy(Qt::NoContextMenu);
        connect(m_field, &TaskField::textEdited, this, [this](const QString &text) {
            Store &store = m_editor.store();
            store.updateItem(m_item.id, text);
            // A refused save leaves the stored text: show it again.
            if (const TodoList *list = m_editor.list()) {
                if (const TodoItem *stored = findByID(list->items, m_item.id); stored && stored->text != text)
                    m_field->setText(stored->text);
            }
        });
        connect(m_field, &TaskField::submitted, this, [this] { m_editor.setFocus(Editor::Field::newItem()); });
        connect(m_field, &TaskField::focusChanged, this, [this](bool focused) {
            if (m_item.text.size() > Look::shownCharacters)
                m_field->setText(focused ? m_item.text : Look::shownPart(m_item.text));
        });
        line->addWidget(m_checkbox, 0, Qt::AlignTop);
        auto *padded = new QVBoxLayout;
        padded->setContentsMargins(0, 3, 0, 3);
        padded->addWidget(m_field);
        line->addLayout(padded, 1);
    }
    m_menuButton = new SymbolButton(QStringLiteral("ellipsis"), 13, control, this);
    m_menuButton->setObjectName(QStringLiteral("taskMenuButton"));
    m_menuButton->setColor(Color::system(SystemColor::secondaryLabel));
    m_menuButton->setToolTip(QStringLiteral("Task actions"));
    m_menuButton->setAccessibleName(QStringLiteral("Task actions"));
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] {
        popupMenu(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())), QStringLiteral("taskMenu"));
    });
    line->addWidget(m_menuButton, 0, Qt::AlignTop);
}

int TaskRow::outerPadding() const
{
    return m_editor.appearance().compact() ? 1 : 3;
}

void TaskRow::restyle()
{
    const TaskAppearance &look = m_editor.appearance();
    const int outer = outerPadding();
    const int inner = look.compact() ? 2 : 7;
    m_divider = look.dividers();
    // outer is the gap around the tinted box and inner the space within it. A row that is not
    // compact gets 3 + 7 = 10 above and, with a divider, 11 below; measure repeats these numbers
    // and must change with them.
    layout()->setContentsMargins(6, outer + inner, 6, outer + inner + (m_divider ? 1 : 0));
    applyItem();
    QWidget::update();
}

void TaskRow::bind(const TodoItem &item)
{
    // Applies the item without the comparison that update makes, as a reused row takes on a
    // different item.
    m_item = item;
    applyItem();
}

int TaskRow::heightAt(int width) const
{
    return hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
}

namespace {

// The font of a size, its metrics and the height of one line in a task field.
struct Metrics {
    QFont font;
    QFontMetricsF metrics;
    // Taken from a laid-out QTextDocument, as its line height can differ from
    // QFontMetricsF::height, which textHeight uses for labels.
    int line;
};

const Metrics &metricsOf(double size)
{
    // One entry for each size asked for, kept until the program ends. Inserting another size may
    // move the entries, so a returned reference should not be held across a later call.
    static QHash<double, Metrics> cache;
    auto it = cache.find(size);
    if (it == cache.end()) {
        const QFont font = Look::font(size);
        QTextDocument one;
        one.setDocumentMargin(0);
        one.setDefaultFont(font);
        one.setPlainText(QStringLiteral("Xg"));
        it = cache.insert(size, Metrics{font, QFontMetricsF(font), int(std::ceil(one.size().height()))});
    }
    return *it;
}

// About the height of text over width, without laying it out: its lines at the font's
// average character width. Rows in view are measured by their own widgets.
int textHeight(const QString &text, int width, double size, bool label)
{
    const Metrics &m = metricsOf(size);
    const QStringView shown = QStringView(text).left(Look::shownCharacters);
    // At least one character per line, so a width of zero or less causes no division by zero or
    // negative count. With 140 px and an average of 7 px, 20 characters fit, and a paragraph of 45
    // counts as ceil(2.25) = 3 lines.
    const double perLine = std::max(1.0, width / m.metrics.averageCharWidth());
    qsizetype lines = 0;
    // The <= counts the empty line after a final newline: "ab\n" gives a first line ending at 2,
    // then start = 3 equals the size and adds a second. An empty text still counts as one line.
    for (qsizetype start = 0; start <= shown.size();) {
        qsizetype end = shown.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = shown.size();
        lines += std::max<qsizetype>(1, qsizetype(std::ceil((end - start) / perLine)));
        start = end + 1;
    }
    const int line = label ? int(std::ceil(m.metrics.height())) : m.line;
    // The line count is capped at 65536 before it is narrowed to int and multiplied, to keep the
    // product within range.
    return int(std::min<qsizetype>(lines, 1 << 16)) * line;
}

} // namespace

int TaskRow::measure(const TodoItem &item, int width, const TaskAppearance &look)
{
    // Mirrors the margins of restyle and the layout of build. At a width of 300 the text gets 300
    // - 12 - 24 - 8 - 8 - 24 = 224. One line of 16 px makes 16 + 6 = 22, less than the 24 of the
    // buttons, so a row that is not compact and has a divider measures 2 * 10 + 1 + 24 = 45.
    const int outer = look.compact() ? 1 : 3;
    const int inner = look.compact() ? 2 : 7;
    // Checkbox or arrow, two spacings and the menu button, inside the row's side margins.
    const int textWidth = width - 12 - control - 8 - 8 - control;
    const int text = textHeight(item.text, textWidth, look.size(), item.movedTo.has_value()) + 6;
    return 2 * (outer + inner) + (look.dividers() ? 1 : 0) + std::max(control, text);
}

void TaskRow::update(const TodoItem &item)
{
    // An unchanged item returns early even if the appearance settings have changed; restyle is the
    // call that picks those up.
    if (Unchanged::item(item, m_item))
        return;
    m_item = item;
    applyItem();
}

QString TaskRow::checkboxSymbol(const TodoItem &item)
{
    // Rejected is tested before done, here, in checkboxName and in the colour choice of applyItem,
    // so an item with both flags looks rejected throughout.
    if (item.isRejected)
        return QStringLiteral("xmark.circle.fill");
    if (item.isDone)
        return QStringLiteral("checkmark.circle.fill");
    return QStringLiteral("circle");
}

QString TaskRow::checkboxName(const TodoItem &item)
{
    if (item.isRejected)
        return QStringLiteral("Restore task");
    if (item.isDone)
        return QStringLiteral("Mark incomplete");
    return QStringLiteral("Mark complete");
}

void TaskRow::applyItem()
{
    const TaskAppearance &look = m_editor.appearance();
    const DynamicColor tint = look.highlight(m_item);
    // The tint is painted by the row itself, so a change needs a repaint of the row and not just
    // of its children.
    if (!(tint == m_tint)) {
        m_tint = tint;
        QWidget::update();
    }
    const DynamicColor text = look.text(m_item);
    if (m_placeholder) {
        m_link->setText(m_item.text);
        m_link->setTextStyle(look.size(), text);
        return;
    }
    m_checkbox->setSymbol(checkboxSymbol(m_item));
    DynamicColor mark = Color::system(SystemColor::secondaryLabel).opacity(0.65);
    if (m_item.isRejected || m_item.isDone) {
        // Above 0.6 the mark takes the text colour; at exactly 0.6 it is still red or blue.
        if (look.intensity() > 0.6)
            mark = text;
        else
            mark = m_item.isRejected ? Color::system(SystemColor::red) : Color::kelvorBlue();
    }
    m_checkbox->setColor(mark);
    if (m_checkbox->accessibleName() != checkboxName(m_item))
        m_checkbox->setAccessibleName(checkboxName(m_item));
    if (m_checkbox->accessibleDescription() != m_item.text)
        m_checkbox->setAccessibleDescription(m_item.text);

    // Out of editing, the row lays out the shown part of a huge text; the field being
    // edited holds it whole.
    m_field->setSaved(Look::shownPart(m_item.text));
    m_field->setText(m_field->hasFocus() ? m_item.text : Look::shownPart(m_item.text));
    m_field->setSize(look.size());
    m_field->setColor(text);
    refreshStrike();
}

void TaskRow::refreshStrike()
{
    // A placeholder has no field. For a task, the editor's record of the focus decides, not the
    // widget's, and the focusChanged handler in build does not call this, so whoever moves the
    // editor's focus must.
    if (!m_field)
        return;
    const bool finished = m_item.isDone || m_item.isRejected;
    const bool editing = m_editor.focus() == Editor::Field::item(m_item.id);
    m_field->setStruck(finished && m_editor.appearance().strike() && !editing);
}

void TaskRow::paintEvent(QPaintEvent *)
{
    const int outer = outerPadding();
    const int bottom = m_divider ? 1 : 0;
    if (m_tint.isClear() && !m_divider)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_tint.isClear()) {
        // In a row 45 high with outer 3 and a divider, the box starts at 3 and is 45 - 6 - 1 = 38
        // high, clear of the divider line.
        const QRectF box(0, outer, width(), height() - 2 * outer - bottom);
        p.fillPath(Look::continuousRoundedRect(box, 7), Look::resolve(m_tint, this));
    }
    if (m_divider) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // The indent of 32 is the checkbox plus the spacing, 24 + 8, so the line starts level with
        // the text. At a width of 300 it runs from 38 for 256 px and ends 6 px before the edge.
        p.fillRect(QRect(6 + dividerIndent, height() - 1, std::max(0, width() - 12 - dividerIndent), 1),
                   Look::resolve(Color::system(SystemColor::separator), this));
    }
}

void TaskRow::contextMenuEvent(QContextMenuEvent *event)
{
    popupMenu(event->globalPos(), QStringLiteral("taskContextMenu"));
    event->accept();
}

QMenu *TaskRow::popupMenu(const QPoint &at, const QString &name)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(name);
    // The menu deletes itself when closed, so the returned pointer is good only while it is open.
    // popup returns at once, with the actions already filled in for the item shown at that moment.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_editor.actions(menu, m_item);
    menu->popup(at);
    return menu;
}
