/*
 * Draws the icon from shapes alone, so it needs no image files and stays sharp at each size.
 * paint() is the single drawing routine: the widget calls it for the screen, image() for a bitmap,
 * and icon() collects such bitmaps. Its measures are fractions of the square's side, and the
 * layers go from back to front: shadow, tile, glow, dial, crown, tick.
 */
#include "app_logo.h"

#include "colors.h"
#include "look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

AppLogo::AppLogo(double size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setSize(size);
}

void AppLogo::setSize(double size)
{
    m_size = size;
    // Rounded up so that a fractional size is not clipped: 22.5 gives a widget 23 wide, while the
    // drawing keeps its 22.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    update();
}

QSize AppLogo::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void AppLogo::paint(QPainter *painter, const QRectF &rect)
{
    const double s = std::min(rect.width(), rect.height());
    if (s <= 0)
        return;
    const QPointF origin(rect.center().x() - s / 2, rect.center().y() - s / 2);
    // Maps fractions of the square to painter coordinates: with s = 100, at(0.5, 0.53) lies 50
    // right of and 53 below the origin.
    auto at = [&](double x, double y) { return origin + QPointF(x * s, y * s); };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // A soft shadow under the tile.
    const QRectF tile(at(0.06, 0.05), QSizeF(0.88 * s, 0.88 * s));
    const double radius = 0.225 * 0.88 * s;
    // Four faint layers, largest first, overlap to imitate a blur: darkest next to the tile,
    // lighter outwards. At s = 100 they reach 2.4, 1.8, 1.2 and 0.6 beyond the tile's outline,
    // shifted down by 1.2.
    for (int i = 4; i >= 1; --i) {
        const double grow = i * 0.006 * s;
        QColor shade(10, 30, 80);
        shade.setAlphaF(float(0.05));
        painter->fillPath(Look::continuousRoundedRect(tile.translated(0, 0.012 * s).adjusted(-grow, -grow, grow, grow),
                                                      radius + grow),
                          shade);
    }

    // The tile: the accent colour's two shades, light at the top left.
    const QPainterPath tilePath = Look::continuousRoundedRect(tile, radius);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, Color::kelvorBlue(Appearance::dark));
    fill.setColorAt(1, Color::kelvorBlue(Appearance::light));
    painter->fillPath(tilePath, fill);
    QRadialGradient glow(at(0.3, 0.2), 0.6 * s);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter->fillPath(tilePath, glow);

    // The dial: a faint track, a bright arc of three quarters from the top, and its crown.
    const QPointF centre = at(0.5, 0.53);
    const double r = 0.255 * s;
    const double ring = 0.07 * s;
    const QRectF dial(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(255, 255, 255, 80), ring, Qt::SolidLine, Qt::RoundCap));
    painter->drawEllipse(dial);
    painter->setPen(QPen(Qt::white, ring, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The start
    // is therefore the top, and the negative span runs 270 degrees clockwise to nine o'clock.
    painter->drawArc(dial, 90 * 16, -270 * 16);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    const double crownWidth = 0.11 * s, crownHeight = 0.055 * s;
    // The ring's pen reaches ring / 2 beyond r, so that is subtracted before the gap. At s = 100
    // the ring's outer edge is at 24, and the crown spans 16.5 to 22.
    painter->drawRoundedRect(QRectF(centre.x() - crownWidth / 2, centre.y() - r - ring / 2 - crownHeight - 0.02 * s,
                                    crownWidth, crownHeight),
                             crownHeight / 2.5, crownHeight / 2.5);

    // The tick.
    QPainterPath tick;
    tick.moveTo(at(0.385, 0.545));
    tick.lineTo(at(0.47, 0.63));
    tick.lineTo(at(0.625, 0.455));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::white, 0.08 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(tick);
    painter->restore();
}

QImage AppLogo::image(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the area around the tile is not fully painted over.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(&p, QRectF(0, 0, pixels, pixels));
    return image;
}

QIcon AppLogo::icon()
{
    // Rendered on the first call and shared afterwards. QPixmap needs a running QGuiApplication,
    // so that call must not come earlier.
    static const QIcon icon = [] {
        QIcon result;
        for (int pixels : {16, 22, 24, 32, 48, 64, 128, 256, 512})
            result.addPixmap(QPixmap::fromImage(image(pixels)));
        return result;
    }();
    return icon;
}

void AppLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(&p, QRectF(0, 0, m_size, m_size));
}
