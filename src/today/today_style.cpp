/*
 * Makes the labels, button sizes and colours the Today page and timer views have in common, and
 * paints panels of stacked fills. Colours stay in their light and dark form until painting, where
 * the widget's current appearance picks one.
 */
#include "today_style.h"

#include "elided_label.h"
#include "look.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace TodayStyle {

DynamicColor quaternaryFill()
{
    return DynamicColor(QColor(0, 0, 0, 13), QColor(255, 255, 255, 18));
}

// The ignored width keeps a long text from widening its layout. The height is fixed for one line
// and may vary for several.
ElidedLabel *fitted(double pixels, QFont::Weight weight, const DynamicColor &color, QWidget *parent, int lines)
{
    auto *label = new ElidedLabel(parent);
    label->setFont(Look::font(pixels, weight));
    label->setMaximumLines(lines);
    label->setSizePolicy(QSizePolicy::Ignored, lines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    Look::setForeground(label, color);
    return label;
}

QLabel *label(const QString &text, double pixels, QFont::Weight weight, const DynamicColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Names may contain markup characters; they are to show as typed and not be read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Look::font(pixels, weight));
    Look::setForeground(label, color);
    return label;
}

void makeProminent(QPushButton *button)
{
    button->setMinimumHeight(32);
    button->setFont(Look::font(14, QFont::DemiBold));
}

QString escapedMnemonic(const QString &text)
{
    // "R&D" becomes "R&&D", which a button shows as "R&D".
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace TodayStyle

RoundedPanel::RoundedPanel(double radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
}

void RoundedPanel::setFills(const QList<DynamicColor> &fills)
{
    if (fills == m_fills)
        return;
    m_fills = fills;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    if (m_fills.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPainterPath path = Look::continuousRoundedRect(QRectF(rect()), m_radius);
    const Appearance appearance = Look::appearance(this);
    // Fills are drawn over each other in list order, so a translucent one tints those before it.
    for (const DynamicColor &fill : m_fills) {
        if (fill.isClear())
            continue;
        painter.setBrush(fill.resolved(appearance));
        painter.drawPath(path);
    }
}
