#pragma once

#include "background_painter.h"
#include "colors.h"

class Defaults;

// A panel's background: the text background washed with the tint named by the
// preference selectionColor.
class PanelTint final : public BackgroundPainter {
    Q_OBJECT

public:
    PanelTint(QWidget *panel, Defaults &defaults);

    QString name() const;

    static double washOpacity(Appearance appearance) { return appearance == Appearance::dark ? 0.12 : 0.08; }
    static void paint(QPainter *painter, const QRectF &rect, const DynamicColor &tint, Appearance appearance);

protected:
    void paintBackground(QPainter &painter, const QRect &rect) override;

private:
    Defaults &m_defaults;
};

PanelTint *panelTint(QWidget *panel, Defaults &defaults);
PanelTint *panelTint(QWidget *panel);
