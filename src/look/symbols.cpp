/*
 * Renders named one-colour symbols, taking the desktop theme's symbolic icon where a suitable one
 * exists and a built-in vector drawing otherwise. Symbols::image is where the paths meet: icons
 * and views reach it, directly or through Symbols::paint, and it picks the source, renders at the
 * requested pixel size and caches the result. Icons and views store a DynamicColor and resolve it
 * when they draw, so they follow a change of appearance without being rebuilt. A new symbol needs
 * an entry in drawings; an entry in themeNames is optional.
 */
#include "symbols.h"

#include "look.h"

#include <QCache>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>
#include <functional>

namespace {

// Draws on a 24 by 24 grid with one colour; knockouts clear what lies under them.
class Pen {
public:
    // Keeps a reference to the painter, so a Pen must not outlive it; drawn creates both on its
    // stack for a single drawing.
    Pen(QPainter &painter, const QColor &color)
        : p(painter)
        , c(color)
    {
    }

    // This and the next three setters each select mode, pen and brush together, so a drawing can
    // switch between them without inheriting leftovers. Round caps reach half the width past an
    // end point: with width 2, a line from 4.5 to 19.5 covers 3.5 to 20.5.
    void stroke(double width)
    {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    }
    void fill()
    {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
    }
    // Clear mode makes the covered pixels transparent whatever the pen's colour, so black is
    // arbitrary. It works on what is already painted, so a knockout has to follow the shape it
    // cuts.
    void knockStroke(double width)
    {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    }
    void knockFill()
    {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
    }
    void line(double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }
    // Draws the points as one open path, so corners get the round join. Separate lines would paint
    // each corner twice, which shows in a translucent colour. To close the shape, the caller
    // repeats the first point.
    void polyline(std::initializer_list<QPointF> points)
    {
        QPainterPath path;
        bool first = true;
        for (const QPointF &pt : points) {
            if (first)
                path.moveTo(pt);
            else
                path.lineTo(pt);
            first = false;
        }
        p.drawPath(path);
    }
    void disc(double x, double y, double r) { p.drawEllipse(QPointF(x, y), r, r); }

    // Drawings also call the painter directly for arcs, rounded rectangles and paths; the state
    // chosen by the last setter applies to those too.
    QPainter &p;
    QColor c;
};

using Drawing = std::function<void(Pen &)>;

// Leaves the fill state active, so a glyph cut into the disc needs a knockout setter first. Radius
// 10.4 keeps 1.6 units free up to the edge of the grid.
void filledCircle(Pen &d)
{
    d.fill();
    d.disc(12, 12, 10.4);
}

// Draws a page with three text lines spaced by step, the last one ending early at shortRight. For
// note.text, top 8.5 and step 3.5 give lines at 8.5, 12 and 15.5 on a page that spans 3.5 to 20.5.
void note(Pen &d, const QRectF &page, double lineLeft, double lineRight, double shortRight, double top, double step)
{
    d.stroke(1.7);
    d.p.drawRoundedRect(page, 2.7, 2.7);
    d.stroke(1.6);
    d.line(lineLeft, top, lineRight, top);
    d.line(lineLeft, top + step, lineRight, top + step);
    d.line(lineLeft, top + 2 * step, shortRight, top + 2 * step);
}

const QHash<QString, Drawing> &drawings()
{
    // Built on first use. Inside an entry the order of calls matters, since later calls paint over
    // or clear earlier ones. Keys have to be unique: a repeated key would replace the earlier
    // drawing.
    static const QHash<QString, Drawing> table = {
        {QStringLiteral("circle"),
         [](Pen &d) {
             // The outer edge lies at 9.6 + 0.9 = 10.5, close to the 10.4 of filledCircle, so
             // outlined and filled circles look equally large.
             d.stroke(1.8);
             d.p.drawEllipse(QPointF(12, 12), 9.6, 9.6);
         }},
        {QStringLiteral("checkmark.circle.fill"),
         [](Pen &d) {
             filledCircle(d);
             // The tick is a hole in the disc, so whatever lies behind the symbol shows through
             // and no second colour is needed.
             d.knockStroke(2.3);
             d.polyline({{7.3, 12.3}, {10.6, 15.6}, {16.7, 8.9}});
         }},
        {QStringLiteral("xmark.circle.fill"),
         [](Pen &d) {
             filledCircle(d);
             d.knockStroke(2.3);
             d.line(8.6, 8.6, 15.4, 15.4);
             d.line(15.4, 8.6, 8.6, 15.4);
         }},
        {QStringLiteral("plus.circle.fill"),
         [](Pen &d) {
             filledCircle(d);
             d.knockStroke(2.3);
             d.line(12, 7.2, 12, 16.8);
             d.line(7.2, 12, 16.8, 12);
         }},
        {QStringLiteral("arrow.right.circle.fill"),
         [](Pen &d) {
             filledCircle(d);
             d.knockStroke(2.3);
             // The shaft stops 0.4 short of the head's point. Its round cap then ends at 17.55,
             // inside the head's own rounding at 17.95, and does not blunt the point.
             d.line(7, 12, 16.4, 12);
             d.polyline({{12.6, 7.8}, {16.8, 12}, {12.6, 16.2}});
         }},
        {QStringLiteral("plus"),
         [](Pen &d) {
             d.stroke(2);
             d.line(12, 4.5, 12, 19.5);
             d.line(4.5, 12, 19.5, 12);
         }},
        {QStringLiteral("ellipsis"),
         [](Pen &d) {
             d.fill();
             for (double x : {5.0, 12.0, 19.0})
                 d.disc(x, 12, 1.8);
         }},
        {QStringLiteral("ellipsis.circle"),
         [](Pen &d) {
             d.stroke(1.8);
             d.p.drawEllipse(QPointF(12, 12), 9.6, 9.6);
             d.fill();
             for (double x : {7.6, 12.0, 16.4})
                 d.disc(x, 12, 1.35);
         }},
        {QStringLiteral("pencil"),
         [](Pen &d) {
             // The pencil is built lying flat around the origin with its point to the left, then
             // turned by -45 degrees and moved to the centre of the grid. The point (-9.2, 0)
             // lands at about (5.5, 18.5), the lower left.
             d.p.save();
             d.p.translate(12, 12);
             d.p.rotate(-45);
             QPainterPath body;
             body.moveTo(-4.2, -2.6);
             body.lineTo(7.8, -2.6);
             body.lineTo(7.8, 2.6);
             body.lineTo(-4.2, 2.6);
             body.lineTo(-9.2, 0);
             body.closeSubpath();
             d.stroke(1.6);
             d.p.drawPath(body);
             d.line(4.9, -2.6, 4.9, 2.6);
             d.fill();
             QPainterPath tip;
             // The solid tip follows the body's own taper: at x = -6.8 the slanted edge is 2.4 / 5
             // of the way to 2.6, which is about 1.25. A change to the body's point has to be
             // carried over here.
             tip.moveTo(-9.2, 0);
             tip.lineTo(-6.8, -1.25);
             tip.lineTo(-6.8, 1.25);
             tip.closeSubpath();
             d.p.drawPath(tip);
             d.p.restore();
         }},
        {QStringLiteral("note.text"),
         [](Pen &d) { note(d, QRectF(4.5, 3.5, 15, 17), 8, 16, 13, 8.5, 3.5); }},
        {QStringLiteral("note.text.badge.plus"),
         [](Pen &d) {
             note(d, QRectF(3, 3, 13.5, 16.5), 6.4, 13.1, 9.8, 7.6, 3.3);
             // A disc of radius 6.6 is cleared before the badge of radius 5.2 is filled, which
             // leaves a gap of 1.4 units between page and badge. In the other order the cut would
             // erase the badge.
             d.knockFill();
             d.disc(17.6, 17.6, 6.6);
             d.fill();
             d.disc(17.6, 17.6, 5.2);
             d.knockStroke(1.7);
             d.line(17.6, 15.1, 17.6, 20.1);
             d.line(15.1, 17.6, 20.1, 17.6);
         }},
        {QStringLiteral("calendar"),
         [](Pen &d) {
             const QRectF page(3.5, 4.5, 17, 16);
             QPainterPath outline;
             outline.addRoundedRect(page, 3, 3);
             // Intersecting the band with the page gives the header the page's rounded top corners
             // and a straight lower edge at 4.5 + 4.6 = 9.1.
             QPainterPath band;
             band.addRect(QRectF(3.5, 4.5, 17, 4.6));
             d.fill();
             d.p.drawPath(outline.intersected(band));
             d.stroke(1.7);
             d.p.drawPath(outline);
             d.stroke(1.8);
             d.line(8, 2.6, 8, 5.5);
             d.line(16, 2.6, 16, 5.5);
             d.fill();
             // Each point is the top left corner of a day cell 2.1 units wide, so the first spans
             // 7 to 9.1. The second row has two cells instead of three.
             for (const QPointF &pt : {QPointF(7, 12.4), QPointF(11, 12.4), QPointF(15, 12.4), QPointF(7, 16),
                                       QPointF(11, 16)})
                 d.p.drawRoundedRect(QRectF(pt, QSizeF(2.1, 2.1)), 0.5, 0.5);
         }},
        {QStringLiteral("trash"),
         [](Pen &d) {
             d.stroke(1.7);
             d.line(4, 6.5, 20, 6.5);
             d.polyline({{9.2, 6.5}, {9.2, 4.2}, {14.8, 4.2}, {14.8, 6.5}});
             // The can stays open at the top because the lid line at y = 6.5 already joins its two
             // sides.
             QPainterPath can;
             can.moveTo(6, 6.5);
             can.lineTo(7.1, 19);
             can.quadTo(7.3, 20.5, 8.8, 20.5);
             can.lineTo(15.2, 20.5);
             can.quadTo(16.7, 20.5, 16.9, 19);
             can.lineTo(18, 6.5);
             d.p.drawPath(can);
             d.stroke(1.5);
             d.line(10, 10, 10.3, 17);
             d.line(14, 10, 13.7, 17);
         }},
        {QStringLiteral("return"),
         [](Pen &d) {
             d.stroke(1.9);
             QPainterPath path;
             path.moveTo(19, 5.5);
             path.lineTo(19, 11);
             path.quadTo(19, 14, 16, 14);
             path.lineTo(6, 14);
             d.p.drawPath(path);
             d.polyline({{9.8, 10.2}, {6, 14}, {9.8, 17.8}});
         }},
        {QStringLiteral("checklist"),
         [](Pen &d) {
             for (double y : {6.0, 12.0, 18.0}) {
                 // The width is set twice per row, as the tick and its line differ. For y = 6 the
                 // tick runs through heights 6.2, 8 and 4.4.
                 d.stroke(1.7);
                 d.polyline({{3, y + 0.2}, {4.8, y + 2}, {8.2, y - 1.6}});
                 d.stroke(1.8);
                 d.line(11.5, y, 21, y);
             }
         }},
        {QStringLiteral("arrow.right.doc.on.clipboard"),
         [](Pen &d) {
             d.stroke(1.6);
             d.p.drawRoundedRect(QRectF(3.5, 4.5, 13.5, 17), 2.5, 2.5);
             d.fill();
             d.p.drawRoundedRect(QRectF(7, 2.5, 6.5, 3.8), 1.2, 1.2);
             // The arrow's course is cleared 5.2 wide and then drawn 1.8 wide, leaving (5.2 - 1.8)
             // / 2 = 1.7 units of space on each side where it crosses the board. Cutting after
             // drawing would remove the arrow.
             d.knockStroke(5.2);
             d.line(10.5, 13.5, 22, 13.5);
             d.polyline({{17.8, 10.3}, {21, 13.5}, {17.8, 16.7}});
             d.stroke(1.8);
             d.line(10.5, 13.5, 21, 13.5);
             d.polyline({{17.8, 10.3}, {21, 13.5}, {17.8, 16.7}});
         }},
        {QStringLiteral("sun.max.fill"),
         [](Pen &d) {
             d.fill();
             d.disc(12, 12, 4.8);
             d.stroke(2.1);
             // Eight rays, 45 degrees apart, run from radius 7.4 to 10.4. For k = 0 that is the
             // line from (19.4, 12) to (22.4, 12). The gap to the disc of radius 4.8 has to stay
             // larger than the ray's round cap of 1.05.
             for (int k = 0; k < 8; ++k) {
                 const double a = qDegreesToRadians(45.0 * k);
                 d.line(12 + 7.4 * std::cos(a), 12 + 7.4 * std::sin(a), 12 + 10.4 * std::cos(a),
                        12 + 10.4 * std::sin(a));
             }
         }},
        {QStringLiteral("folder"),
         [](Pen &d) {
             QPainterPath body;
             body.addRoundedRect(QRectF(2.8, 7.2, 18.4, 12.6), 2.2, 2.2);
             QPainterPath tab;
             tab.addRoundedRect(QRectF(2.8, 4.8, 8.4, 5), 1.8, 1.8);
             d.stroke(1.7);
             // Uniting the two shapes first gives a single outline; stroked separately, their
             // overlapping edges would run across the folder.
             d.p.drawPath(body.united(tab));
             d.line(2.8, 10, 21.2, 10);
         }},
        // Main window: rail, lists column and toolbar.
        {QStringLiteral("timer"),
         [](Pen &d) {
             d.stroke(1.8);
             d.p.drawEllipse(QPointF(12, 13), 8.2, 8.2);
             d.line(12, 13, 12, 8.5);
             d.line(10, 2.8, 14, 2.8);
             d.line(12, 2.8, 12, 4.8);
         }},
        {QStringLiteral("plus.circle"),
         [](Pen &d) {
             d.stroke(1.8);
             d.p.drawEllipse(QPointF(12, 12), 9.6, 9.6);
             d.line(12, 7.5, 12, 16.5);
             d.line(7.5, 12, 16.5, 12);
         }},
        {QStringLiteral("trash.fill"),
         [](Pen &d) {
             d.stroke(1.7);
             d.line(4, 6.5, 20, 6.5);
             d.polyline({{9.2, 6.5}, {9.2, 4.2}, {14.8, 4.2}, {14.8, 6.5}});
             d.fill();
             QPainterPath can;
             // The can begins at 7.5 instead of the 6.5 used by the outlined trash. The lid's
             // stroke ends at 6.5 + 0.85 = 7.35, so a fine gap remains between lid and can.
             can.moveTo(6, 7.5);
             can.lineTo(7.1, 19);
             can.quadTo(7.3, 20.5, 8.8, 20.5);
             can.lineTo(15.2, 20.5);
             can.quadTo(16.7, 20.5, 16.9, 19);
             can.lineTo(18, 7.5);
             can.closeSubpath();
             d.p.drawPath(can);
             d.knockStroke(1.4);
             d.line(10, 10.5, 10.3, 17);
             d.line(14, 10.5, 13.7, 17);
         }},
        {QStringLiteral("archivebox"),
         [](Pen &d) {
             d.stroke(1.7);
             d.p.drawRoundedRect(QRectF(3, 4.5, 18, 4.5), 1.2, 1.2);
             d.p.drawRoundedRect(QRectF(4.5, 9, 15, 10.5), 1.6, 1.6);
             d.line(9.8, 12.5, 14.2, 12.5);
         }},
        {QStringLiteral("archivebox.fill"),
         [](Pen &d) {
             d.fill();
             // The lid ends at y = 9 and the box starts at 10; this gap stands in for the line
             // that divides them in the outlined archivebox.
             d.p.drawRoundedRect(QRectF(3, 4, 18, 5), 1.2, 1.2);
             d.p.drawRoundedRect(QRectF(4.5, 10, 15, 10), 1.6, 1.6);
             d.knockStroke(1.6);
             d.line(9.8, 13.2, 14.2, 13.2);
         }},
        {QStringLiteral("gearshape"),
         [](Pen &d) {
             d.stroke(1.7);
             QPainterPath gear;
             // Sixteen points alternate between radius 9.6 and 7.6, which gives eight teeth. k = 0
             // is the outer point (21.6, 12), and k = 1 is an inner one at about (19.0, 14.9).
             for (int k = 0; k < 16; ++k) {
                 const double a = qDegreesToRadians(22.5 * k);
                 const double r = k % 2 == 0 ? 9.6 : 7.6;
                 const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
                 if (k == 0)
                     gear.moveTo(pt);
                 else
                     gear.lineTo(pt);
             }
             gear.closeSubpath();
             d.p.drawPath(gear);
             d.p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
         }},
        {QStringLiteral("lightbulb.fill"),
         [](Pen &d) {
             d.fill();
             QPainterPath bulb;
             bulb.addEllipse(QPointF(12, 9.5), 6.6, 6.6);
             bulb.addRect(QRectF(9, 13, 6, 4));
             // The circle reaches down to 16.1 and the neck starts at 13, so they overlap. A path
             // fills by the odd-even rule by default, which would leave that overlap empty;
             // simplified merges both into one outline.
             d.p.drawPath(bulb.simplified());
             d.stroke(1.7);
             d.line(9.6, 19, 14.4, 19);
             d.line(10.4, 21.3, 13.6, 21.3);
         }},
        {QStringLiteral("chevron.right"),
         [](Pen &d) {
             d.stroke(2.2);
             d.polyline({{9, 5}, {16, 12}, {9, 19}});
         }},
        {QStringLiteral("chevron.left"),
         [](Pen &d) {
             d.stroke(2.2);
             d.polyline({{15, 5}, {8, 12}, {15, 19}});
         }},
        {QStringLiteral("sidebar.left"),
         [](Pen &d) {
             d.stroke(1.7);
             d.p.drawRoundedRect(QRectF(2.8, 4.5, 18.4, 15), 3, 3);
             d.line(9, 4.5, 9, 19.5);
             d.stroke(1.4);
             d.line(4.8, 8, 7, 8);
             d.line(4.8, 10.8, 7, 10.8);
         }},
        {QStringLiteral("list.bullet.rectangle"),
         [](Pen &d) {
             d.stroke(1.7);
             d.p.drawRoundedRect(QRectF(2.8, 4, 18.4, 16), 3, 3);
             d.stroke(1.5);
             for (double y : {8.5, 12.0, 15.5}) {
                 d.line(10, y, 17.5, y);
                 d.fill();
                 d.disc(7, y, 1.1);
                 // Filling the bullet switched the pen off, so it is restored for the line that
                 // opens the next pass.
                 d.stroke(1.5);
             }
         }},
        {QStringLiteral("rectangle.split.3x1"),
         [](Pen &d) {
             d.stroke(1.7);
             d.p.drawRoundedRect(QRectF(2.8, 4.5, 18.4, 15), 3, 3);
             d.line(8.9, 4.5, 8.9, 19.5);
             d.line(15.1, 4.5, 15.1, 19.5);
         }},
        {QStringLiteral("rectangle.center.inset.filled"),
         [](Pen &d) {
             d.stroke(1.7);
             d.p.drawRoundedRect(QRectF(2.8, 4.5, 18.4, 15), 3, 3);
             d.fill();
             d.p.drawRoundedRect(QRectF(7, 8, 10, 8), 1.5, 1.5);
         }},
        {QStringLiteral("square.and.pencil"),
         [](Pen &d) {
             d.stroke(1.7);
             // The frame stays open between (11, 4.5) and (19.5, 13), which leaves room for the
             // pencil crossing its upper right corner.
             d.polyline({{11, 4.5}, {6, 4.5}, {4.5, 6}, {4.5, 18}, {6, 19.5}, {18, 19.5}, {19.5, 18}, {19.5, 13}});
             d.polyline({{10, 14}, {10.6, 11.4}, {18.4, 3.6}, {20.4, 5.6}, {12.6, 13.4}, {10, 14}});
         }},
        {QStringLiteral("chart.bar"),
         [](Pen &d) {
             d.stroke(1.6);
             d.p.drawRoundedRect(QRectF(4, 12, 4, 8), 1, 1);
             d.p.drawRoundedRect(QRectF(10, 7, 4, 13), 1, 1);
             d.p.drawRoundedRect(QRectF(16, 3.5, 4, 16.5), 1, 1);
         }},
        {QStringLiteral("chart.bar.fill"),
         [](Pen &d) {
             // The bars share a baseline at 20.5 (11.5 + 9, 6.5 + 14 and 3 + 17.5), so moving a
             // top means changing the height by the same amount.
             d.fill();
             d.p.drawRoundedRect(QRectF(3.5, 11.5, 5, 9), 1.2, 1.2);
             d.p.drawRoundedRect(QRectF(9.5, 6.5, 5, 14), 1.2, 1.2);
             d.p.drawRoundedRect(QRectF(15.5, 3, 5, 17.5), 1.2, 1.2);
         }},
        // Project form: the chosen background swatch and the swatch of no background.
        {QStringLiteral("checkmark"),
         [](Pen &d) {
             d.stroke(2.6);
             d.polyline({{5.2, 12.6}, {10, 17.4}, {18.8, 6.8}});
         }},
        {QStringLiteral("nosign"),
         [](Pen &d) {
             d.stroke(2);
             d.p.drawEllipse(QPointF(12, 12), 8.6, 8.6);
             // The slash ends 6 × √2, or about 8.5 units, from the centre. That is just inside the
             // ring's radius of 8.6, so its caps merge with the ring.
             d.line(6, 18, 18, 6);
         }},
        // Away detection
        {QStringLiteral("cup.and.saucer.fill"),
         [](Pen &d) {
             QPainterPath cup;
             cup.moveTo(4.2, 7.6);
             cup.lineTo(16.6, 7.6);
             cup.lineTo(16.6, 12.4);
             cup.cubicTo(16.6, 15.9, 13.9, 18.2, 10.4, 18.2);
             cup.cubicTo(6.9, 18.2, 4.2, 15.9, 4.2, 12.4);
             cup.closeSubpath();
             d.fill();
             d.p.drawPath(cup);
             d.stroke(1.8);
             QPainterPath handle;
             // Both ends of the handle lie slightly inside the cup's edge, so the stroke joins the
             // filled cup without a gap.
             handle.moveTo(16.4, 9.3);
             handle.cubicTo(21.0, 8.9, 21.2, 14.6, 16.0, 14.6);
             d.p.drawPath(handle);
             d.fill();
             d.p.drawRoundedRect(QRectF(2.4, 19.4, 17.2, 2.3), 1.15, 1.15);
         }},
        // Recently Deleted, statistics panel and session log.
        {QStringLiteral("lightbulb"),
         [](Pen &d) {
             d.stroke(1.7);
             QPainterPath bulb;
             bulb.moveTo(9.2, 16.2);
             bulb.cubicTo(9.2, 13.6, 5.6, 12.4, 5.6, 8.6);
             bulb.cubicTo(5.6, 5, 8.5, 2.6, 12, 2.6);
             bulb.cubicTo(15.5, 2.6, 18.4, 5, 18.4, 8.6);
             bulb.cubicTo(18.4, 12.4, 14.8, 13.6, 14.8, 16.2);
             bulb.closeSubpath();
             d.p.drawPath(bulb);
             d.line(9.4, 19, 14.6, 19);
             d.line(10.4, 21.4, 13.6, 21.4);
         }},
        {QStringLiteral("clock"),
         [](Pen &d) {
             d.stroke(1.8);
             d.p.drawEllipse(QPointF(12, 12), 9.4, 9.4);
             d.polyline({{12, 6.4}, {12, 12}, {15.8, 14.2}});
         }},
        {QStringLiteral("clock.arrow.circlepath"),
         [](Pen &d) {
             d.stroke(1.8);
             // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock.
             // Starting at 200 and sweeping 290 ends at 490, the same as 130, so the left side
             // stays open from 130 to 200 degrees for the arrowhead.
             d.p.drawArc(QRectF(3, 3, 18, 18), 200 * 16, 290 * 16);
             d.polyline({{2.4, 8.6}, {3.6, 12.4}, {6.9, 10.3}});
             d.polyline({{12, 7.4}, {12, 12}, {15, 13.8}});
         }},
        // Window pinning.
        {QStringLiteral("pin"),
         [](Pen &d) {
             d.stroke(1.7);
             QPainterPath head;
             head.moveTo(8.5, 3.5);
             head.lineTo(15.5, 3.5);
             head.lineTo(14.5, 9.5);
             head.lineTo(17.5, 13.5);
             head.lineTo(6.5, 13.5);
             head.lineTo(9.5, 9.5);
             head.closeSubpath();
             d.p.drawPath(head);
             d.line(12, 13.5, 12, 21);
         }},
        {QStringLiteral("pin.fill"),
         [](Pen &d) {
             d.fill();
             // This head reaches further out than the one in pin, where half of the 1.7 pen adds
             // 0.85 outside the path.
             QPainterPath head;
             head.moveTo(8, 3);
             head.lineTo(16, 3);
             head.lineTo(15, 9.3);
             head.lineTo(18.3, 14);
             head.lineTo(5.7, 14);
             head.lineTo(9, 9.3);
             head.closeSubpath();
             d.p.drawPath(head);
             d.stroke(1.9);
             d.line(12, 14, 12, 21.2);
         }},
        // Today page: timer controls, break stepper.
        {QStringLiteral("play.fill"),
         [](Pen &d) {
             d.fill();
             QPainterPath path;
             path.moveTo(7, 4.2);
             path.lineTo(19.5, 12);
             path.lineTo(7, 19.8);
             path.closeSubpath();
             // fill switched the pen off but its brush stays in use. The added pen rounds the
             // triangle's corners and widens it by 0.8 on each side.
             d.p.setPen(QPen(d.c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             d.p.drawPath(path);
         }},
        {QStringLiteral("pause.fill"),
         [](Pen &d) {
             d.fill();
             d.p.drawRoundedRect(QRectF(6, 4.5, 4.2, 15), 1.2, 1.2);
             d.p.drawRoundedRect(QRectF(13.8, 4.5, 4.2, 15), 1.2, 1.2);
         }},
        {QStringLiteral("stop.fill"),
         [](Pen &d) {
             d.fill();
             d.p.drawRoundedRect(QRectF(5.5, 5.5, 13, 13), 2.2, 2.2);
         }},
        {QStringLiteral("cup.and.saucer"),
         [](Pen &d) {
             d.stroke(1.7);
             QPainterPath cup;
             cup.moveTo(5, 8);
             cup.lineTo(16, 8);
             cup.lineTo(16, 12.5);
             cup.quadTo(16, 17, 10.5, 17);
             cup.quadTo(5, 17, 5, 12.5);
             cup.closeSubpath();
             d.p.drawPath(cup);
             QPainterPath handle;
             handle.moveTo(16, 9.5);
             handle.quadTo(19.8, 9.5, 19.8, 11.5);
             handle.quadTo(19.8, 13.8, 16, 13.8);
             d.p.drawPath(handle);
             d.line(3.5, 20, 19.5, 20);
             d.line(8, 3.5, 8, 5.5);
             d.line(12.5, 3.5, 12.5, 5.5);
         }},
        {QStringLiteral("minus"),
         [](Pen &d) {
             d.stroke(2);
             d.line(4.5, 12, 19.5, 12);
         }},
        // Tray panel: row timer buttons and the sort menu.
        {QStringLiteral("play.circle.fill"),
         [](Pen &d) {
             filledCircle(d);
             d.knockFill();
             QPainterPath path;
             // The triangle's box is centred at x = 13.1, but its centre of mass is (9.6 + 9.6 +
             // 16.6) / 3, about 11.9, so it looks centred in a disc around 12.
             path.moveTo(9.6, 7.4);
             path.lineTo(16.6, 12);
             path.lineTo(9.6, 16.6);
             path.closeSubpath();
             d.p.drawPath(path);
         }},
        {QStringLiteral("pause.circle.fill"),
         [](Pen &d) {
             filledCircle(d);
             d.knockFill();
             d.p.drawRoundedRect(QRectF(8.6, 7.4, 2.6, 9.2), 0.8, 0.8);
             d.p.drawRoundedRect(QRectF(12.8, 7.4, 2.6, 9.2), 0.8, 0.8);
         }},
        {QStringLiteral("arrow.up.arrow.down"),
         [](Pen &d) {
             d.stroke(1.8);
             d.line(8, 4.5, 8, 19);
             d.polyline({{4.2, 8.3}, {8, 4.5}, {11.8, 8.3}});
             d.line(16, 5, 16, 19.5);
             d.polyline({{12.2, 15.7}, {16, 19.5}, {19.8, 15.7}});
         }},
        // Settings window: tabs, notifications, backups and the footer link.
        {QStringLiteral("paintpalette"),
         [](Pen &d) {
             d.stroke(1.7);
             QPainterPath board;
             board.moveTo(12, 3);
             board.cubicTo(6.5, 3, 2.8, 7, 2.8, 12);
             board.cubicTo(2.8, 17, 6.8, 21, 11.5, 21);
             board.cubicTo(13.5, 21, 14, 19.6, 13.2, 18.3);
             board.cubicTo(12.4, 17, 13.2, 15.4, 14.8, 15.4);
             board.lineTo(17, 15.4);
             board.cubicTo(19.5, 15.4, 21.2, 13.6, 21.2, 11.2);
             board.cubicTo(21.2, 6.6, 17.2, 3, 12, 3);
             d.p.drawPath(board);
             // The board has to be drawn before this switch: with the fill brush it would become
             // solid and swallow the four dots.
             d.fill();
             d.disc(7.6, 12, 1.5);
             d.disc(9.2, 7.8, 1.5);
             d.disc(13.8, 6.8, 1.5);
             d.disc(17.4, 9.4, 1.5);
         }},
        {QStringLiteral("menubar.rectangle"),
         [](Pen &d) {
             d.stroke(1.7);
             d.p.drawRoundedRect(QRectF(2.8, 4.5, 18.4, 15), 3, 3);
             d.fill();
             d.p.drawRect(QRectF(2.8, 4.5, 18.4, 4.2));
         }},
        {QStringLiteral("bell.slash"),
         [](Pen &d) {
             d.stroke(1.7);
             QPainterPath bell;
             bell.moveTo(5, 17);
             bell.lineTo(6.5, 15);
             bell.lineTo(6.5, 10.5);
             bell.cubicTo(6.5, 7, 9, 4.6, 12, 4.6);
             bell.cubicTo(15, 4.6, 17.5, 7, 17.5, 10.5);
             bell.lineTo(17.5, 15);
             bell.lineTo(19, 17);
             bell.closeSubpath();
             d.p.drawPath(bell);
             d.line(10, 20, 14, 20);
             // Clearing 4 units and then drawing 1.7 leaves 1.15 units free on each side of the
             // slash. The bell comes first so that the cut goes through it.
             d.knockStroke(4);
             d.line(3.5, 3.5, 20.5, 20.5);
             d.stroke(1.7);
             d.line(3.5, 3.5, 20.5, 20.5);
         }},
        {QStringLiteral("arrow.clockwise"),
         [](Pen &d) {
             d.stroke(1.9);
             // The sweep runs from 75 degrees counter-clockwise by 300 to 375, the same as 15,
             // leaving 60 degrees open at the upper right. The arc starts near (14.1, 4.3), which
             // is where the arrowhead has its point.
             d.p.drawArc(QRectF(4, 4, 16, 16), 75 * 16, 300 * 16);
             d.polyline({{10.8, 1.8}, {14.2, 4.2}, {11.4, 7.4}});
         }},
        {QStringLiteral("arrow.up.right"),
         [](Pen &d) {
             d.stroke(2);
             d.line(6, 18, 18, 6);
             d.polyline({{8.5, 6}, {18, 6}, {18, 15.5}});
         }},
    };
    return table;
}

// Design names whose meaning a freedesktop icon carries well.
const QHash<QString, QString> &themeNames()
{
    // A name missing here is drawn from the built-in table under whatever theme. Values go without
    // the "-symbolic" suffix, which themedSymbolic appends. Each key also has an entry in
    // drawings, so a theme without the icon still leaves something to draw.
    static const QHash<QString, QString> table = {
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("ellipsis"), QStringLiteral("view-more-horizontal")},
        {QStringLiteral("sun.max.fill"), QStringLiteral("weather-clear")},
        {QStringLiteral("arrow.right.doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("note.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("note.text.badge.plus"), QStringLiteral("document-new")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("pause.fill"), QStringLiteral("media-playback-pause")},
        {QStringLiteral("stop.fill"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("minus"), QStringLiteral("list-remove")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
    };
    return table;
}

// The themed symbolic icon for name, null when the theme has none under that
// exact name (the theme's dash fallback would find a different picture).
QIcon themedSymbolic(const QString &name)
{
    const QString freedesktop = Symbols::themeName(name);
    // A null icon is the signal for Symbols::image to use the built-in drawing; an unmapped name
    // and an unset theme both lead there.
    if (freedesktop.isEmpty() || QIcon::themeName().isEmpty())
        return {};
    const QString symbolic = freedesktop + QStringLiteral("-symbolic");
    const QIcon icon = QIcon::fromTheme(symbolic);
    // A request for user-trash-symbolic can come back as user-trash. Such a picture may carry its
    // own colours and shading, which tinted would flatten into a silhouette, so it is refused.
    if (icon.isNull() || icon.name() != symbolic)
        return {};
    return icon;
}

// Renders a built-in drawing centred in an image of pixelSize. An unknown name gives a fully
// transparent image rather than an error, so callers who need to know have to ask
// Symbols::contains.
QImage drawn(const QString &name, const QSize &pixelSize, const QColor &color)
{
    // The alpha channel is required: without it the knockouts could not leave holes.
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const auto it = drawings().constFind(name);
    if (it == drawings().constEnd() || pixelSize.isEmpty())
        return image;
    const double side = std::min(pixelSize.width(), pixelSize.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Translating before scaling keeps the offset in pixels. For an image of 32 by 20 the side is
    // 20, the offset (6, 0) and the scale 20 / 24, so the grid's centre (12, 12) lands at (16,
    // 10), the middle of the image.
    p.translate((pixelSize.width() - side) / 2.0, (pixelSize.height() - side) / 2.0);
    p.scale(side / 24.0, side / 24.0);
    Pen pen(p, color);
    (*it)(pen);
    return image;
}

// Uses the theme icon as a mask: its shape and soft edges survive, its colours do not.
QImage tinted(const QIcon &icon, const QSize &pixelSize, const QColor &color)
{
    const int side = std::min(pixelSize.width(), pixelSize.height());
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QImage glyph = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.drawImage(QPointF((pixelSize.width() - glyph.width()) / 2.0, (pixelSize.height() - glyph.height()) / 2.0), glyph);
    // SourceIn replaces the colour and multiplies the alphas. A pixel half covered by the glyph
    // becomes half-opaque color, and an empty one stays empty, so filling the whole image does not
    // paint a box.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

// Lets a QIcon render its symbol anew for each size and mode instead of scaling a stored picture.
// The name and the unresolved colour are its whole state.
class SymbolEngine final : public QIconEngine {
public:
    SymbolEngine(const QString &name, const DynamicColor &color)
        : m_name(name)
        , m_color(color)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_color.resolved(Look::appearance());
        // Disabled multiplies the colour's own alpha, so 0.8 becomes 0.32. The remaining modes,
        // and the on and off states, look the same.
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.4f);
        Symbols::paint(painter, rect, m_name, c);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        QColor c = m_color.resolved(Look::appearance());
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.4f);
        // Size 16 by 16 at scale 2 is rendered as 32 by 32 pixels. Setting the ratio to 2 on the
        // next line makes the pixmap count as 16 by 16 again when it is drawn.
        QPixmap pixmap = QPixmap::fromImage(Symbols::image(m_name, size * scale, c));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // Accepts whatever size is asked for, because Symbols::image always returns an image of
    // exactly the requested size.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    // The caller owns the copy. A new member has to be passed on here, or it is lost when QIcon
    // clones its engine.
    QIconEngine *clone() const override { return new SymbolEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("VantloSymbol"); }
    QString iconName() override { return m_name; }

private:
    QString m_name;
    DynamicColor m_color;
};

} // namespace

const QStringList &Symbols::names()
{
    static const QStringList list = [] {
        // A QHash has no dependable order, so the keys are sorted once to give callers a stable
        // list.
        QStringList result = drawings().keys();
        result.sort();
        return result;
    }();
    return list;
}

bool Symbols::contains(const QString &name)
{
    // Asks the drawings alone, which is enough because the keys of themeNames are a subset of
    // them.
    return drawings().contains(name);
}

QString Symbols::themeName(const QString &name)
{
    // An unmapped name yields an empty string, which themedSymbolic treats as having no theme
    // icon.
    return themeNames().value(name);
}

bool Symbols::fromTheme(const QString &name)
{
    // The answer holds for the current icon theme and can change with it, so it should not be
    // stored.
    return !themedSymbolic(name).isNull();
}

QImage Symbols::image(const QString &name, const QSize &pixelSize, const QColor &color)
{
    // Each entry has the default cost of 1, so the limit is 256 images, whatever their size; the
    // least recently used ones are dropped first.
    static QCache<QString, QImage> cache(256);
    // Each input that changes the pixels has to be part of the key, or a stale image would be
    // returned. A plus at 32 by 32 in opaque black starts with "plus|32x32|ff000000|", followed by
    // the theme's name, so switching themes misses the old entries.
    const QString key = name + QLatin1Char('|') + QString::number(pixelSize.width()) + QLatin1Char('x')
        + QString::number(pixelSize.height()) + QLatin1Char('|') + QString::number(color.rgba(), 16)
        + QLatin1Char('|') + QIcon::themeName();
    // A later insert may delete the cached object, so a copy is returned, not the pointer. Copying
    // a QImage shares its pixels until one side writes, which keeps a hit cheap.
    if (const QImage *hit = cache.object(key))
        return *hit;
    const QIcon themed = themedSymbolic(name);
    QImage result = themed.isNull() ? drawn(name, pixelSize, color) : tinted(themed, pixelSize, color);
    // The cache takes ownership of this heap copy, while result remains the caller's own handle to
    // the same pixels.
    cache.insert(key, new QImage(result));
    return result;
}

void Symbols::paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color)
{
    if (!painter || rect.isEmpty())
        return;
    const double side = std::min(rect.width(), rect.height());
    // The symbol keeps its shape in the largest centred square: a rect of 30 by 20 at the origin
    // gives a square of side 20 starting at x = 5.
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The determinant is the transform's area factor, so its root is the length factor. Scaling by
    // 2 gives determinant 4 and factor 2; at a device ratio of 1.5, a side of 16 then needs 48
    // pixels. A mirrored transform has a negative determinant, hence abs.
    const double scale = dpr * std::sqrt(std::abs(painter->transform().determinant()));
    // Rounding up avoids rendering fewer pixels than are shown, and the minimum of 1 covers a
    // transform that collapses the area to zero.
    const int pixels = std::max(1, int(std::ceil(side * scale)));
    const QImage img = image(name, QSize(pixels, pixels), color);
    painter->save();
    // Because of the rounding, the image can be a fraction larger than the square on the device,
    // for example 21 pixels for 20.4, and smooth scaling absorbs the difference.
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(square, img);
    painter->restore();
}

QIcon Symbols::icon(const QString &name, const DynamicColor &color)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new SymbolEngine(name, color));
}

void Symbols::mark(QObject *object, const QString &name)
{
    // Setting an invalid QVariant removes a dynamic property, so an empty name takes the mark away
    // instead of leaving an empty string behind.
    if (object)
        object->setProperty("symbol", name.isEmpty() ? QVariant() : QVariant(name));
}

SymbolView::SymbolView(const QString &name, double fontPixels, QWidget *parent)
    : QWidget(parent)
    , m_fontPixels(fontPixels)
{
    // Goes through the setter so that a new view is marked with its symbol too.
    setName(name);
    // Fixed in both directions, layouts keep the view at its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setName(const QString &name)
{
    m_name = name;
    Symbols::mark(this, name);
    update();
}

void SymbolView::setColor(const DynamicColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void SymbolView::setFontPixels(double fontPixels)
{
    m_fontPixels = fontPixels;
    // The layout has to learn of the new sizeHint. The separate update covers the case where
    // rounding leaves the widget's size unchanged and only the drawn symbol differs.
    updateGeometry();
    update();
}

QSize SymbolView::sizeHint() const
{
    // Rounded up so that a fractional side is not clipped: 19.2 asks for 20, and paintEvent
    // centres the symbol with 0.4 to spare on each side.
    const int side = int(std::ceil(Symbols::side(m_fontPixels)));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A widget smaller than the symbol shrinks it to fit, while a larger one leaves it at its
    // font-based side with empty space around it.
    const double side = std::min<double>(Symbols::side(m_fontPixels), std::min(width(), height()));
    const QRectF box(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    Symbols::paint(&p, box, m_name, Look::resolve(m_color, this));
}
