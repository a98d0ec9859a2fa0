/*
 * Draws the ghost and the title into images and icons for the tray. The ghost is described once as
 * paths in its own y-up points, and flipped() maps these to any size and position. ghostLayer()
 * paints the body on an empty layer and cuts the face out of it; image() places that layer beside
 * the title, while ghost() and trayIcon() use it alone. size() and image() share drawsGhost(), so
 * the room reserved and the drawing agree.
 */
#include "menu_label.h"

#include "look.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// The ghost's drawing, in its own points: origin bottom left, y up.
QPainterPath body()
{
    QPainterPath path;
    // One closed outline: from the left side up to the top at (8, 18), down the right side, then
    // back along the wavy hem to the start.
    path.moveTo(0, 3);
    path.cubicTo(0, 10, 0, 18, 8, 18);
    path.cubicTo(16, 18, 16, 10, 16, 3);
    path.cubicTo(16, 0, 13.7, -0.3, 12, 1);
    path.cubicTo(10, 2.6, 10, 0, 8, 0);
    path.cubicTo(6, 0, 6, 2.6, 4, 1);
    path.cubicTo(2.3, -0.3, 0, 0, 0, 3);
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Outlined and filled parts are kept apart because paintFace() needs a pen for one and a brush for
// the other.
struct Face {
    QPainterPath strokes;
    QPainterPath fills;
};

Face face(GhostMood mood)
{
    Face f;
    f.fills.setFillRule(Qt::WindingFill);
    switch (mood) {
    case GhostMood::happy:
        f.strokes.moveTo(2.9, 10);
        f.strokes.cubicTo(3.7, 12.6, 5.3, 12.6, 6.1, 10);
        f.strokes.moveTo(9.9, 10);
        f.strokes.cubicTo(10.7, 12.6, 12.3, 12.6, 13.1, 10);
        f.fills.moveTo(4.8, 7.8);
        f.fills.lineTo(11.2, 7.8);
        f.fills.cubicTo(10.6, 2.6, 5.4, 2.6, 4.8, 7.8);
        break;
    case GhostMood::calm:
        f.fills.addEllipse(QRectF(3, 9, 3, 4));
        f.fills.addEllipse(QRectF(10, 9, 3, 4));
        f.strokes.moveTo(6, 7);
        f.strokes.cubicTo(7, 5, 9, 5, 10, 7);
        break;
    case GhostMood::sad:
        f.fills.addEllipse(QRectF(3, 8.6, 3, 4));
        f.fills.addEllipse(QRectF(10, 8.6, 3, 4));
        f.strokes.moveTo(5.6, 4.2);
        f.strokes.cubicTo(6.8, 7, 9.2, 7, 10.4, 4.2);
        break;
    }
    return f;
}

void paintFace(QPainter &painter, const Face &f, const QColor &color)
{
    // The pen width is in ghost points, so it grows with the ghost.
    painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(f.strokes);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(f.fills);
}

// The ghost on a clear layer of the device's size; ghostToDevice maps the
// ghost's points (y up) into the layer's logical coordinates.
QImage ghostLayer(const QSize &pixels, double ratio, const QTransform &ghostToDevice, GhostMood mood,
                  const QColor &bodyColor, const QColor &faceColor)
{
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(ghostToDevice, true);
    painter.fillPath(body(), bodyColor);

    // The face erases the body: holes through which the panel shows.
    const Face f = face(mood);
    // This mode removes what is already there by the source's alpha, so the black itself never
    // shows. On a layer of its own, the erasing can touch nothing but the ghost.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    paintFace(painter, f, Qt::black);
    if (faceColor.alpha() > 0) {
        // A visible face colour is painted into the holes just cut.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paintFace(painter, f, faceColor);
    }
    return layer;
}

QTransform flipped(double x, double y, double scale)
{
    // Ghost points, y up, to device points, y down, with the ghost's top at y.
    return QTransform(scale, 0, 0, -scale, x, y + MenuLabel::height * scale);
}

} // namespace

QFont MenuLabel::titleFont()
{
    // Digits are tabular in the system fonts here; Qt 6.4 cannot ask for them.
    return Look::font(13, QFont::Medium);
}

// Both limits are exclusive: of 10 tasks, 6 done is happy, 5 and 3 are calm, and 2 is sad.
GhostMood MenuLabel::mood(qint64 done, qint64 total, bool moods)
{
    if (!moods || total <= 0)
        return GhostMood::calm;
    const double share = double(done) / double(total);
    if (share > 0.5)
        return GhostMood::happy;
    if (share < 0.3)
        return GhostMood::sad;
    return GhostMood::calm;
}

bool MenuLabel::drawsGhost(const QString &title, bool showsGhost)
{
    return showsGhost || title.isEmpty();
}

QSizeF MenuLabel::size(const QString &title, bool showsGhost)
{
    if (title.isEmpty())
        return {ghostWidth, height};
    // A title 40.3 wide takes 41 points, or 62 with the ghost in front. An empty title leaves the
    // ghost's 16 points without the gap.
    const double text = std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(title));
    return {text + (drawsGhost(title, showsGhost) ? textOffset : 0), height};
}

QImage MenuLabel::image(const QString &title, bool showsGhost, GhostMood mood, double ratio)
{
    const QSizeF points = size(title, showsGhost);
    // Rounded up at fractional ratios: 62 by 18 points at 1.25 gives 78 by 23 pixels.
    const QSize pixels(int(std::ceil(points.width() * ratio)), int(std::ceil(points.height() * ratio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    image.setText(QStringLiteral("Description"), title);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool ghost = drawsGhost(title, showsGhost);
    if (ghost)
        painter.drawImage(QPointF(0, 0), ghostLayer(pixels, ratio, flipped(0, 0, 1), mood, Qt::black, Qt::transparent));
    if (!title.isEmpty()) {
        const QFont font = titleFont();
        const QFontMetricsF metrics(font);
        // Bottom-up offset of the text box, rounded down, turned into a top edge.
        const double up = std::floor((height - metrics.height()) / 2);
        // A text 15 high leaves 3 points; half of that is rounded down to 1 below the text, so its
        // top lies at 2. Adding the ascent gives the baseline that drawText() expects.
        const double top = height - up - metrics.height();
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(ghost ? textOffset : 0, top + metrics.ascent()), title);
    }
    return image;
}

QImage MenuLabel::ghost(GhostMood mood, int pixels, const QColor &bodyColor, const QColor &faceColor)
{
    if (pixels <= 0)
        return {};
    const double scale = pixels / height;
    // The ghost fills the height and is centred across: at 36 pixels the scale is 2, the ghost 32
    // wide and x is 2.
    const double x = (pixels - ghostWidth * scale) / 2;
    return ghostLayer(QSize(pixels, pixels), 1, flipped(x, 0, scale), mood, bodyColor, faceColor);
}

QColor MenuLabel::trayBody()
{
    // Between the accent's light and dark shades: clear of both panel kinds.
    return QColor(66, 128, 232);
}

QColor MenuLabel::trayFace()
{
    return Qt::white;
}

QIcon MenuLabel::trayIcon(GhostMood mood)
{
    QIcon icon;
    // Each size is drawn from the paths instead of being scaled from another.
    for (const int pixels : {16, 20, 22, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(ghost(mood, pixels, trayBody(), trayFace())));
    return icon;
}
