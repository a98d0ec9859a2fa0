/*
 * Draws a tinted fill and border behind a row while it is selected. selectionHighlight finds or
 * creates the row's painter and setSelected stores the flag and requests a repaint;
 * paintBackground then looks up the tint by its stored name and resolves it for the surface's
 * appearance. The Defaults object is held by reference, so it must outlive the highlight.
 */
#include "selection_highlight.h"

#include "defaults.h"
#include "highlight_tint.h"
#include "look.h"

#include <QPainter>

SelectionHighlight::SelectionHighlight(QWidget *row, Defaults &defaults)
    : BackgroundPainter(row)
    , m_defaults(defaults)
{
    // The margins grow with each construction, so selectionHighlight reuses an installed painter:
    // a second one would push the content in by another 6 px.
    const QMargins m = row->contentsMargins();
    row->setContentsMargins(m.left() + int(overhang), m.top(), m.right() + int(overhang), m.bottom());
    QSizePolicy policy = row->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    row->setSizePolicy(policy);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("selectionColor") && m_selected)
            repaint();
    });
}

void SelectionHighlight::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    repaint();
}

QString SelectionHighlight::name() const
{
    return m_defaults.text(QStringLiteral("selectionColor"));
}

void SelectionHighlight::paint(QPainter *painter, const QRectF &rect, const DynamicColor &tint, Appearance appearance)
{
    const QColor color = tint.resolved(appearance);
    QColor fill = color;
    fill.setAlphaF(float(color.alphaF() * fillOpacity(appearance)));
    QColor border = color;
    border.setAlphaF(float(color.alphaF() * borderOpacity));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(Look::continuousRoundedRect(rect, cornerRadius), fill);
    // A 1 px border inside the same shape.
    painter->setPen(QPen(border, 1));
    painter->setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving in by 0.5 keeps the whole 1 px line inside rect. The
    // radius drops from 9 to 8.5 to keep both curves parallel.
    painter->drawPath(Look::continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    painter->restore();
}

void SelectionHighlight::paintBackground(QPainter &painter, const QRect &rect)
{
    if (m_selected)
        paint(&painter, rect, HighlightTint::color(name()), Look::appearance(surface()));
}

SelectionHighlight *selectionHighlight(QWidget *row, bool selected, Defaults &defaults)
{
    if (!row)
        return nullptr;
    auto *highlight = installedPainter<SelectionHighlight>(row);
    if (!highlight)
        highlight = new SelectionHighlight(row, defaults);
    highlight->setSelected(selected);
    return highlight;
}

SelectionHighlight *selectionHighlight(QWidget *row, bool selected)
{
    return selectionHighlight(row, selected, Defaults::shared());
}
