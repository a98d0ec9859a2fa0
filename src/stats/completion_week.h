#pragma once

#include "records.h"

#include <QDate>
#include <QTimeZone>
#include <QWidget>

// The completions of a project's tasks on each of the last seven calendar
// days, today included, as a small bar chart with the week's total.
class CompletionWeek final : public QWidget {
    Q_OBJECT

public:
    static constexpr double trackHeight = 78;
    static constexpr double trackWidth = 15;
    static constexpr double minimumBar = 5;

    struct Column {
        QDate day;
        Instant start = 0; // the day's start in the zone
        int count = 0;
        bool today = false;
    };

    explicit CompletionWeek(QWidget *parent = nullptr);

    // Shows the project's week ending on the calendar day of today in zone.
    void show(const Project &project, Instant today, const QTimeZone &zone);

    // The seven days, oldest first (a day the zone cannot start is left out), with their counts.
    static QList<Column> columns(const Project &project, Instant today, const QTimeZone &zone);
    static int total(const QList<Column> &columns);
    // The largest count, at least 1.
    static int peak(const QList<Column> &columns);
    // A column's filled bar: count × 78 ÷ peak, at least 5; 0 when the count is 0.
    static double barHeight(int count, int peak);

    const QList<Column> &shown() const { return m_columns; }
    QString totalText() const;
    // "May 13, 2026 · 1 completed"
    QString toolTip(int column) const;
    // "May 13, 2026, 1 completed"
    QString accessibleLabel(int column) const;
    QString weekday(int column) const;
    // The column's area and its track, in widget coordinates.
    QRectF columnRect(int column) const;
    QRectF trackRect(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double headerHeight() const;
    double countHeight() const;

    QList<Column> m_columns;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};
