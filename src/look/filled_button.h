#pragma once

#include <QPushButton>

// A push button filled with the accent colour under white text, drawn the same with every
// style: the fill is exactly the readable accent of the appearance (Filled::accent).
class FilledButton final : public QPushButton {
    Q_OBJECT

public:
    explicit FilledButton(const QString &text, QWidget *parent = nullptr);
    // With a symbol before the text, drawn white.
    FilledButton(const QString &symbol, const QString &text, QWidget *parent);

    QString symbol() const { return m_symbol; }
    // The colours it draws now, for the appearance it is in.
    QColor fill() const;
    QColor ink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};
