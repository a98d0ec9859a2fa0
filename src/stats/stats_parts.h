#pragma once

#include "records.h"

#include <QWidget>

class QVariantAnimation;

// The progress ring: a track and the done fraction, clockwise from twelve
// o'clock, with the percentage in the middle.
class CompletionRing final : public QWidget {
    Q_OBJECT

public:
    explicit CompletionRing(QWidget *parent = nullptr);

    void setProgress(double fraction, const QString &text);
    double fraction() const { return m_target; }
    QString text() const { return m_text; }
    // The arc drawn now, in 1/16 degree: negative runs clockwise; 0 draws nothing.
    int spanAngle() const;
    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_target = 0;
    double m_shown = 0;
    QString m_text;
    QVariantAnimation *m_animation;
};

// The list progress rows, painted as they come into view.
class ListProgress final : public QWidget {
    Q_OBJECT

public:
    struct Row {
        QUuid id;
        QString title; // "Untitled" for an empty title
        int done = 0;
        int total = 0;

        bool complete() const { return total > 0 && done == total; }
        // "Empty", or "done of total".
        QString countText() const;
        bool operator==(const Row &other) const = default;
    };

    static constexpr double rowHeight = 28;
    static constexpr double rowGap = 16;

    explicit ListProgress(QWidget *parent = nullptr);

    void setRows(const QList<Row> &rows);
    const QList<Row> &rows() const { return m_rows; }
    QRectF rowRect(int row) const;
    // The filled part of a row's bar.
    double barWidth(int row) const;
    // How many rows the last paint drew.
    int paintedRows() const { return m_painted; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
    bool hasHeightForWidth() const override { return false; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Row> m_rows;
    int m_painted = 0;
};

// The summary card's background: a rounded rectangle with a faint gradient,
// a shadow and an inner border.
class SummaryCard final : public QWidget {
    Q_OBJECT

public:
    explicit SummaryCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One line of text that shrinks to fit its width, down to minimumScale of its
// font, and is cut only then. A new text of the same length redraws without a
// new layout.
class FittedLabel final : public QWidget {
    Q_OBJECT

public:
    FittedLabel(const QFont &font, double minimumScale, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The scale the text is drawn at in the current width.
    double scale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont m_font;
    double m_minimumScale;
    QString m_text;
};
