#pragma once

#include "colors.h"

#include <QWidget>

class QPainter;

// The Today page's icon: the sun symbol on a small orange rounded square.
class TodayIcon final : public QWidget {
    Q_OBJECT

public:
    static constexpr double tintOpacity = 0.16;

    explicit TodayIcon(double size = 28, QWidget *parent = nullptr);

    void setSize(double size);
    double iconSize() const { return m_size; }
    QSize sizeHint() const override;

    static double cornerRadius(double size) { return 0.29 * size; }
    // The sun's font size.
    static double symbolSize(double size) { return 0.55 * size; }
    static void paint(QPainter *painter, const QRectF &rect, Appearance appearance);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_size;
};
