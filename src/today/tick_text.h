#pragma once

#include "colors.h"

#include <QFont>
#include <QWidget>

// One line of plain text that changes often (a clock, a duration): a new text
// repaints only this widget, and asks its layout again only when its size
// changes, unlike a QLabel, which has the whole window laid out anew.
class TickText final : public QWidget {
    Q_OBJECT

public:
    TickText(double pixels, QFont::Weight weight, const DynamicColor &color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QSize measure() const;

    QString m_text;
    DynamicColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignVCenter;
    QSize m_size;
};
