#pragma once

#include "colors.h"

#include <QAbstractButton>

// A borderless button drawn as its content only: an optional symbol, then an
// optional label, in one colour. The label is plain text (no mnemonic). With a
// fill it draws a rounded, filled capsule behind the content instead.
class PlainButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlainButton(QWidget *parent = nullptr);
    PlainButton(const QString &symbol, const QString &label, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &name);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    DynamicColor foreground() const { return m_foreground; }
    void setForeground(const DynamicColor &color);
    // The colour of a filled button's background; clear for none.
    void setFill(const DynamicColor &color);
    // The symbol's side; the font's height by default.
    void setSymbolSide(double side);
    void setSpacing(int spacing);
    void setPadding(const QMargins &padding);
    // Content placement inside a larger frame; centred by default.
    void setContentAlignment(Qt::Alignment alignment);
    // A fixed frame the content is centred in; empty for the content's own size.
    void setFrame(const QSize &frame);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    double symbolSide() const;
    QSize contentSize() const;

    QString m_symbol;
    QString m_label;
    DynamicColor m_foreground = Color::system(SystemColor::label);
    DynamicColor m_fill;
    double m_symbolSide = 0;
    int m_spacing = 5;
    QMargins m_padding;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    QSize m_frame;
};
