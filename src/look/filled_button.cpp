/*
 * Draws a push button by hand, as a rounded accent fill with an optional symbol and a label
 * centred together. Colours are worked out at each paint from the enabled and pressed state and
 * the current appearance. The size hint and the painting share the same padding, gap and symbol
 * size, so these have to change together.
 */
#include "filled_button.h"

#include "look.h"
#include "symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double radius = 6;
constexpr int horizontalPadding = 14;
constexpr double symbolGap = 6;

} // namespace

FilledButton::FilledButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setProperty("prominent", true);
}

FilledButton::FilledButton(const QString &symbol, const QString &text, QWidget *parent)
    : FilledButton(text, parent)
{
    m_symbol = symbol;
    Symbols::mark(this, symbol);
}

QColor FilledButton::fill() const
{
    const Appearance appearance = Look::appearance(this);
    QColor color = Filled::accent(appearance);
    // Disabled is tested first, so a disabled button fades and does not take the pressed shade.
    if (!isEnabled())
        color.setAlphaF(0.4f);
    else if (isDown())
        color = color.darker(115);
    return color;
}

QColor FilledButton::ink() const
{
    QColor color(Qt::white);
    if (!isEnabled())
        color.setAlphaF(0.7f);
    return color;
}

QSize FilledButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    // pixelSize() is -1 for a font sized in points; 13 then stands in, here and in paintEvent().
    if (!m_symbol.isEmpty())
        width += Symbols::side(font().pixelSize() > 0 ? font().pixelSize() : 13) + symbolGap;
    return {int(std::ceil(width)), std::max(minimumHeight(), int(std::ceil(metrics.height())) + 12)};
}

QSize FilledButton::minimumSizeHint() const
{
    return sizeHint();
}

void FilledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawPath(Look::continuousRoundedRect(area, radius));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Look::resolve(Color::kelvorBlue(), this).lighter(140), 2));
        // The two-pixel pen is centred one pixel inside the fill, so the ring ends at the fill's
        // edge; the smaller radius keeps the curves parallel.
        painter.drawPath(Look::continuousRoundedRect(area.adjusted(1, 1, -1, -1), radius - 1));
    }
    const QFontMetricsF metrics(font());
    const double pixels = font().pixelSize() > 0 ? font().pixelSize() : 13;
    const double side = m_symbol.isEmpty() ? 0 : Symbols::side(pixels);
    // The label gives way, not the symbol: at a width of 120 with a symbol side of 16, 120 - 28 -
    // 22 leaves 70 for text.
    const double textWidth = std::min(metrics.horizontalAdvance(text()),
                                      width() - 2.0 * horizontalPadding - (side > 0 ? side + symbolGap : 0));
    const double total = textWidth + (side > 0 ? side + symbolGap : 0);
    double x = (width() - total) / 2;
    if (side > 0) {
        Symbols::paint(&painter, QRectF(x, (height() - side) / 2, side, side), m_symbol, ink());
        x += side + symbolGap;
    }
    painter.setPen(ink());
    painter.setFont(font());
    QString shown = text();
    // Drops mnemonic markers but keeps escaped ampersands by parking them as U+0001: "Save &&
    // &Close" becomes "Save & Close".
    shown.replace(QStringLiteral("&&"), QStringLiteral("\u0001")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                     metrics.elidedText(shown, Qt::ElideRight, textWidth + 1));
}
