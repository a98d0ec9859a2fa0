#pragma once

#include <QDate>
#include <QFrame>

class QCalendarWidget;
class QPushButton;

// The date popover of a list's deadline: a calendar and "Remove" (only with a
// deadline), "Cancel" and "Set". A popup window: Return sets, Escape or a
// click outside closes it.
class DeadlinePopover final : public QFrame {
    Q_OBJECT

public:
    explicit DeadlinePopover(QWidget *parent = nullptr);

    // Shows the popover for a date below anchor (global coordinates),
    // within the screen. canRemove: the list has a deadline.
    void open(const QDate &date, bool canRemove, const QRect &anchor);

    QDate date() const;
    void setDate(const QDate &date);
    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *setButton() const { return m_set; }

Q_SIGNALS:
    void chosen(const QDate &date);
    void removed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void choose();

    QCalendarWidget *m_calendar;
    QPushButton *m_remove;
    QPushButton *m_cancel;
    QPushButton *m_set;
};
