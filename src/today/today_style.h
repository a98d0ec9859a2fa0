#pragma once

#include "colors.h"

#include <QList>
#include <QWidget>

class ElidedLabel;
class QLabel;
class QPushButton;

// Small pieces the Today page and the timer views share.
namespace TodayStyle {

// The system's faint fill behind cards and secondary buttons.
DynamicColor quaternaryFill();
// A label of plain text in a font and colour that follows light and dark.
// A one-line (or lines-line) text that elides in its place rather than widening it.
ElidedLabel *fitted(double pixels, QFont::Weight weight, const DynamicColor &color, QWidget *parent, int lines = 1);
QLabel *label(const QString &text, double pixels, QFont::Weight weight, const DynamicColor &color,
              QWidget *parent = nullptr);
// A bordered button in the accent colour with white text, large control size.
void makeProminent(QPushButton *button);
// A user's text for a button or menu item: '&' doubled so it shows and makes no mnemonic.
QString escapedMnemonic(const QString &text);

} // namespace TodayStyle

// A widget drawn on rounded rectangles, the first fill lowest.
class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    explicit RoundedPanel(double radius, QWidget *parent = nullptr);

    void setFills(const QList<DynamicColor> &fills);
    const QList<DynamicColor> &fills() const { return m_fills; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    QList<DynamicColor> m_fills;
};
