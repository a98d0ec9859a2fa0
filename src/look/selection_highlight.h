#pragma once

#include "background_painter.h"
#include "colors.h"

class Defaults;

// The rounded, tinted highlight behind a selected row, in the tint named by the
// preference selectionColor. The row stretches to the full width and keeps its
// content 6 px inside the highlight on the left and right.
class SelectionHighlight final : public BackgroundPainter {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 9;
    static constexpr double overhang = 6;
    static constexpr double borderOpacity = 0.45;

    SelectionHighlight(QWidget *row, Defaults &defaults);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    // The stored tint name.
    QString name() const;

    static double fillOpacity(Appearance appearance) { return appearance == Appearance::dark ? 0.34 : 0.2; }
    // The highlight of a row drawn in rect: 6 px beyond it on the left and right.
    static QRectF highlightRect(const QRectF &row) { return row.adjusted(-overhang, 0, overhang, 0); }
    // Draws the highlight filling rect.
    static void paint(QPainter *painter, const QRectF &rect, const DynamicColor &tint, Appearance appearance);

protected:
    void paintBackground(QPainter &painter, const QRect &rect) override;

private:
    Defaults &m_defaults;
    bool m_selected = false;
};

// Applies (or updates) the selection highlight of row.
SelectionHighlight *selectionHighlight(QWidget *row, bool selected, Defaults &defaults);
SelectionHighlight *selectionHighlight(QWidget *row, bool selected);
