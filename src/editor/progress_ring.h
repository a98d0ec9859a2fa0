#pragma once

#include <QWidget>

// A small ring that fills clockwise from the top with the done fraction.
class ProgressRing final : public QWidget {
    Q_OBJECT

public:
    static constexpr double side = 12;
    static constexpr double lineWidth = 2.5;

    explicit ProgressRing(QWidget *parent = nullptr);

    // done of total; the ring shows done / max(total, 1).
    void setProgress(int done, int total);
    double fraction() const;
    int done() const { return m_done; }
    int total() const { return m_total; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_done = 0;
    int m_total = 0;
};
