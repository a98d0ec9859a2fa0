/*
 * Draws one line of text character by character, giving every digit the same cell so that a
 * running clock neither jitters nor changes size. setText and font changes store the result of
 * measure in m_size, which the size hints return and paintEvent uses to align the line. The cell
 * width is worked out the same way in measure and paintEvent, and the two must agree or the text
 * will not fit its widget.
 */
#include "tick_text.h"

#include "look.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

TickText::TickText(double pixels, QFont::Weight weight, const DynamicColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFont(Look::font(pixels, weight));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_size = measure();
}

void TickText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    const QSize size = measure();
    // Going from 09 to 10 keeps the size and only repaints; a further digit changes it and
    // involves the layout.
    if (size != m_size) {
        m_size = size;
        updateGeometry();
    }
    update();
}

void TickText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize TickText::measure() const
{
    const QFontMetrics metrics(font());
    // Digits take the width of the widest one, so a ticking clock keeps its size.
    int digit = 0;
    for (QChar c = u'0'; c <= u'9'; c = QChar(c.unicode() + 1))
        digit = std::max(digit, metrics.horizontalAdvance(c));
    int width = 0;
    // With digits at most 8 wide and a colon of 4, any text like 00:10 measures 4 * 8 + 4, plus 1
    // spare pixel, 37 in all.
    for (const QChar c : m_text)
        width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
    return QSize(width + 1, metrics.height());
}

void TickText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Look::resolve(m_color, this));
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // Turns leading and trailing into left or right for the layout direction, so the tests below
    // see the real side.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), m_alignment) & Qt::AlignHorizontal_Mask;
    double x = 0;
    if (horizontal & Qt::AlignRight)
        x = width() - m_size.width();
    else if (horizontal & Qt::AlignHCenter)
        x = (width() - m_size.width()) / 2.0;
    // drawText takes the baseline: in a height of 30, with a font 20 high and an ascent of 16, y
    // is 5 + 16 = 21.
    const double y = (height() - metrics.height()) / 2.0 + metrics.ascent();
    // Each digit centred in the widest digit's advance, as monospaced digits would be.
    int digit = 0;
    for (QChar c = u'0'; c <= u'9'; c = QChar(c.unicode() + 1))
        digit = std::max(digit, metrics.horizontalAdvance(c));
    for (const QChar c : m_text) {
        const int advance = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            // In a cell of 8, a digit 4 wide starts 2 pixels in, yet x still advances by 8.
            painter.drawText(QPointF(x + (digit - advance) / 2.0, y), QString(c));
            x += digit;
        } else {
            painter.drawText(QPointF(x, y), QString(c));
            x += advance;
        }
    }
}

void TickText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The stored size belongs to the old font; a palette change affects only colours, so it
        // needs just a repaint.
        m_size = measure();
        updateGeometry();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
}
