#pragma once

#include <QObject>
#include <QPointer>

class QAbstractScrollArea;
class QScrollBar;
class QStyle;
class QWidget;

// Gives the scroll area that holds a content widget thin overlay scroll bars
// that fade out when idle, and keeps them so: the tuning runs again on the next
// turn of the event loop after the content moves into another parent or is
// shown, and after the scroll area's style or scroll bars change. An item view
// that is tuned draws no selection highlight of its own.
class ScrollTuner final : public QObject {
    Q_OBJECT

public:
    // The width of a slim scroll bar's lane, over the content's edge.
    static constexpr int extent = 12;

    explicit ScrollTuner(QWidget *content);

    QWidget *content() const { return m_content; }
    // The scroll area whose content (or viewport) holds the content widget,
    // or the content itself when it is a scroll area; null when none.
    QAbstractScrollArea *scrollArea() const;
    static QAbstractScrollArea *enclosingScrollArea(QWidget *widget);

    // Applies the slim scroll bars to the enclosing scroll area, if any.
    void tune();
    bool pending() const { return m_pending; }

    // The style of slim scroll bars (thin, transient), shared by all tuned areas.
    static QStyle *slimStyle();
    static bool isSlim(const QScrollBar *bar);
    // Whether the area lays its children out only when a bar must show or hide.
    static bool laysOutOnlyToShowOrHide(const QAbstractScrollArea *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();
    void watch(QAbstractScrollArea *area);
    bool refitContent();

    QPointer<QWidget> m_content;
    QPointer<QAbstractScrollArea> m_watched;
    QPointer<QWidget> m_viewport;
    bool m_pending = false;
};

// Applies slim scroll bars to the scroll area holding content; returns its tuner.
ScrollTuner *slimScroller(QWidget *content);
