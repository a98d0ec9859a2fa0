/*
 * Paints a panel's background from the preference selectionColor and repaints it when that
 * preference changes. The tint is looked up by name on each paint, so no colour is stored that
 * could go stale.
 */
#include "panel_tint.h"

#include "defaults.h"
#include "highlight_tint.h"
#include "look.h"

#include <QPainter>

PanelTint::PanelTint(QWidget *panel, Defaults &defaults)
    : BackgroundPainter(panel)
    , m_defaults(defaults)
{
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("selectionColor"))
            repaint();
    });
}

QString PanelTint::name() const
{
    return m_defaults.text(QStringLiteral("selectionColor"));
}

void PanelTint::paint(QPainter *painter, const QRectF &rect, const DynamicColor &tint, Appearance appearance)
{
    // The base goes down first because the wash over it is translucent.
    painter->fillRect(rect, Color::system(SystemColor::textBackground, appearance));
    painter->fillRect(rect, tint.opacity(washOpacity(appearance)).resolved(appearance));
}

void PanelTint::paintBackground(QPainter &painter, const QRect &rect)
{
    paint(&painter, rect, HighlightTint::color(name()), Look::appearance(surface()));
}

PanelTint *panelTint(QWidget *panel, Defaults &defaults)
{
    if (!panel)
        return nullptr;
    // A panel keeps the painter it already has, and with it the Defaults that one was made with;
    // the argument is then ignored.
    if (auto *existing = installedPainter<PanelTint>(panel))
        return existing;
    auto *tint = new PanelTint(panel, defaults);
    tint->repaint();
    return tint;
}

PanelTint *panelTint(QWidget *panel)
{
    return panelTint(panel, Defaults::shared());
}
