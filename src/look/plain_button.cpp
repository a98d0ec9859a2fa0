/*
 * Draws a button from a symbol, a label and an optional fill, without the platform style.
 * contentSize() is the shared measure: size hints report it to layouts, and paintEvent() uses it
 * to place the content, so both must change together. Setters that affect the size call
 * updateGeometry() as well as update(), while those for colour and alignment just repaint. Colours
 * stay dynamic until painting, so a palette change needs no stored state to be renewed.
 */
#include "plain_button.h"

#include "look.h"
#include "symbols.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

PlainButton::PlainButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

PlainButton::PlainButton(const QString &symbol, const QString &label, QWidget *parent)
    : PlainButton(parent)
{
    setSymbol(symbol);
    setLabel(label);
}

void PlainButton::setSymbol(const QString &name)
{
    if (m_symbol == name)
        return;
    m_symbol = name;
    Symbols::mark(this, name);
    updateGeometry();
    update();
}

void PlainButton::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    // The label names the button unless it was given a name of its own.
    if (accessibleName().isEmpty() || accessibleName() == m_label)
        setAccessibleName(label);
    // Stored after the test above, which needs the old label: with the label "Add", a name of
    // "Add" follows the change, while "Add project" stays.
    m_label = label;
    updateGeometry();
    update();
}

void PlainButton::setForeground(const DynamicColor &color)
{
    if (m_foreground == color)
        return;
    m_foreground = color;
    update();
}

void PlainButton::setFill(const DynamicColor &color)
{
    if (m_fill == color)
        return;
    m_fill = color;
    update();
}

void PlainButton::setSymbolSide(double side)
{
    m_symbolSide = side;
    updateGeometry();
    update();
}

void PlainButton::setSpacing(int spacing)
{
    m_spacing = spacing;
    updateGeometry();
    update();
}

void PlainButton::setPadding(const QMargins &padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

void PlainButton::setContentAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    // Alignment moves the content within the button but does not change its size, so layouts need
    // not be told.
    update();
}

void PlainButton::setFrame(const QSize &frame)
{
    m_frame = frame;
    if (frame.isValid())
        setFixedSize(frame);
    updateGeometry();
}

double PlainButton::symbolSide() const
{
    // Zero or less means the font's height, rounded up: 16.4 gives 17.
    return m_symbolSide > 0 ? m_symbolSide : std::ceil(QFontMetricsF(font()).height());
}

// Symbol, gap and label side by side, plus padding. A symbol of 16, a spacing of 5 and a label
// 40.2 wide give 16 + 5 + 42 = 63. The gap counts when both parts are present.
QSize PlainButton::contentSize() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    int height = 0;
    if (!m_symbol.isEmpty()) {
        const int side = int(std::ceil(symbolSide()));
        width += side;
        height = side;
    }
    if (!m_label.isEmpty()) {
        if (width > 0)
            width += m_spacing;
        // Rounded up, with a pixel to spare, so that the label is never elided at its own size.
        width += int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_label))) + 1;
        height = std::max(height, metrics.height());
    }
    return QSize(width, height).grownBy(m_padding);
}

QSize PlainButton::sizeHint() const
{
    return m_frame.isValid() ? m_frame : contentSize();
}

QSize PlainButton::minimumSizeHint() const
{
    if (m_frame.isValid())
        return m_frame;
    // A label may shrink to an elided form.
    const QSize content = contentSize();
    // For content of 63 × 17 the minimum is 34 × 17, twice the height; narrower content keeps its
    // own width.
    return QSize(std::min(content.width(), content.height() * 2), content.height());
}

void PlainButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // Text and the default symbol side are measured in the font, so a new one changes the size
    // hint.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        update();
}

void PlainButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    // Disabled wins over pressed. The opacity applies to fill, symbol and label alike.
    if (!isEnabled())
        p.setOpacity(0.4);
    else if (isDown())
        p.setOpacity(0.7);

    if (!m_fill.isClear()) {
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill.resolved(appearance));
        p.drawRoundedRect(r, 6, 6);
    }

    const QColor color = m_foreground.resolved(appearance);
    const QRect area = rect().marginsRemoved(m_padding);
    // contentSize() includes the padding, which area has already lost, so it is taken off here
    // too.
    const QSize content = contentSize().shrunkBy(m_padding);
    // In a button narrower than its content the box is cut to the space left, and the label is
    // elided to fit.
    const int width = std::min(content.width(), area.width());
    const QRect box = QStyle::alignedRect(layoutDirection(), m_alignment, QSize(width, content.height()), area);

    int x = box.left();
    if (!m_symbol.isEmpty()) {
        const double side = symbolSide();
        const QRectF symbolRect(x, box.top() + (box.height() - side) / 2.0, side, side);
        Symbols::paint(&p, symbolRect, m_symbol, color);
        x += int(std::ceil(side)) + m_spacing;
    }
    if (!m_label.isEmpty()) {
        // Up to the edge of the content area: integer advances can fall short of the drawn text.
        const QRect textRect(x, box.top(), area.right() + 1 - x, box.height());
        // QRect::right() is one less than the true edge, hence the + 1 above: an area 60 wide
        // starting at 0 with x = 21 leaves 39 for the text.
        const QString shown = fontMetrics().elidedText(m_label, Qt::ElideRight, textRect.width());
        p.setPen(color);
        p.setFont(font());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        QColor ring = Color::kelvorBlue(appearance);
        ring.setAlphaF(0.6f);
        // The ring is drawn at full opacity even while the button is pressed, and inset by 1 so
        // that its 2-pixel stroke stays inside the widget.
        p.setOpacity(1);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}
