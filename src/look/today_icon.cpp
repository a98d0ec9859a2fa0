/*
 * Draws a sun symbol on a tinted rounded square, either as a widget or through the static paint()
 * into any painter and rectangle.
 */
#include "today_icon.h"

#include "look.h"
#include "symbols.h"

#include <QPainter>

#include <cmath>

TodayIcon::TodayIcon(double size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    Symbols::mark(this, QStringLiteral("sun.max.fill"));
    setSize(size);
}

void TodayIcon::setSize(double size)
{
    m_size = size;
    // Rounded up so a fractional icon fits: 27.5 gives a widget of 28, while paintEvent() still
    // draws at 27.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    update();
}

QSize TodayIcon::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void TodayIcon::paint(QPainter *painter, const QRectF &rect, Appearance appearance)
{
    const double side = std::min(rect.width(), rect.height());
    // The largest square that fits, centred: a rectangle 40 by 28 gives a side of 28, starting 6
    // from the left.
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const DynamicColor &orange = Color::system(SystemColor::orange);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(Look::continuousRoundedRect(square, cornerRadius(side)),
                      orange.opacity(tintOpacity).resolved(appearance));
    // The symbol's font size is turned into the side of its box, which is then centred in the
    // square.
    const double sun = Symbols::side(symbolSize(side));
    Symbols::paint(painter, QRectF(square.center().x() - sun / 2, square.center().y() - sun / 2, sun, sun),
                   QStringLiteral("sun.max.fill"), orange.resolved(appearance));
    painter->restore();
}

void TodayIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(&p, QRectF(0, 0, m_size, m_size), Look::appearance(this));
}
