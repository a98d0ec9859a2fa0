#pragma once

#include <QStringList>
#include <QWidget>

// A plain-text label that fits its place: its text wraps onto at most maximumLines lines (one by
// default), and what does not fit ends in "…" at a grapheme boundary. While the text is cut its
// tool tip holds the whole text. It takes any width it is given; its size hint is the whole text.
class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    ElidedLabel(const QString &text, QWidget *parent);

    QString text() const { return m_text; }
    void setText(const QString &text);
    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);
    void setAlignment(Qt::Alignment alignment);

    // The lines as drawn at the current width, and whether they leave part of the text out.
    QStringList shownLines() const { return lines(width()); }
    bool isElided() const;

    // The text in at most maximumLines lines of width, the last one elided.
    static QStringList fit(const QString &text, const QFont &font, double width, int maximumLines,
                           bool *elided = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maximumLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList lines(int width) const;
    void updateTip();

    QString m_text;
    int m_maximumLines = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

#include <QLineEdit>

// A line edit that, while it does not have the keyboard focus, shows a text longer than its
// place elided with "…" and holds the whole text in its tool tip; editing shows it all.
class ElidedLineEdit final : public QLineEdit {
    Q_OBJECT

public:
    explicit ElidedLineEdit(QWidget *parent = nullptr);

    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QRect textArea() const;
    void updateTip();
};
