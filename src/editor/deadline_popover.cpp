/*
 * Lets the user pick a date in a popup and reports the outcome by signal. open() sets the date,
 * places the popup and shows it. choose(), reached from the button or Return, ends in chosen(),
 * and the Remove button ends in removed(); closing by Cancel or Escape sends neither. Keys reach
 * handleKey() both through the filter on the calendar and its grid and through the popup's own
 * keyPressEvent().
 */
#include "deadline_popover.h"

#include "colors.h"
#include "look.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

DeadlinePopover::DeadlinePopover(QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_calendar(new QCalendarWidget(this))
    , m_remove(new QPushButton(QStringLiteral("Remove"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_set(new QPushButton(QStringLiteral("Set"), this))
{
    setObjectName(QStringLiteral("deadlinePopover"));
    setFrameShape(QFrame::StyledPanel);
    // As a window of its own the popup would not take on its parent's font and palette without
    // this.
    setAttribute(Qt::WA_WindowPropagation);

    m_calendar->setObjectName(QStringLiteral("deadlineCalendar"));
    m_calendar->setAccessibleName(QStringLiteral("Deadline"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_remove->setObjectName(QStringLiteral("deadlineRemove"));
    m_cancel->setObjectName(QStringLiteral("deadlineCancel"));
    m_set->setObjectName(QStringLiteral("deadlineSet"));
    m_set->setDefault(true);
    for (QPushButton *button : {m_remove, m_cancel, m_set})
        button->setAutoDefault(false);
    // The destructive action in red.
    Look::setForeground(m_remove, Color::system(SystemColor::red));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(m_calendar);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_set);
    column->addLayout(buttons);
    // Holds the popup at its layout's size hint, so its size follows Remove being shown or hidden.
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_remove, &QPushButton::clicked, this, [this] {
        // Closed first, so that whatever the signal starts finds the popup gone.
        close();
        Q_EMIT removed();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_set, &QPushButton::clicked, this, &DeadlinePopover::choose);

    // The calendar's grid takes Return itself; the popover's keys come first.
    m_calendar->installEventFilter(this);
    if (auto *view = m_calendar->findChild<QAbstractItemView *>())
        view->installEventFilter(this);
}

void DeadlinePopover::open(const QDate &date, bool canRemove, const QRect &anchor)
{
    setDate(date);
    m_remove->setVisible(canRemove);
    adjustSize();
    QPoint at(anchor.left(), anchor.bottom() + 6);
    if (const QScreen *screen = QGuiApplication::screenAt(anchor.center())) {
        const QRect room = screen->availableGeometry();
        // Flips above the anchor when the space below is too short. With room down to 999, an
        // anchor from 900 to 919 and a height of 300, 925 + 300 passes 999, so the top goes to 900
        // - 6 - 300 = 594.
        if (at.y() + height() > room.bottom())
            at.setY(anchor.top() - 6 - height());
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // forbids, when the popup is larger than the screen; its left and top edges then stay in
        // view.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - height())));
    }
    move(at);
    show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

QDate DeadlinePopover::date() const
{
    return m_calendar->selectedDate();
}

void DeadlinePopover::setDate(const QDate &date)
{
    m_calendar->setSelectedDate(date);
    m_calendar->setCurrentPage(date.year(), date.month());
}

void DeadlinePopover::choose()
{
    const QDate picked = date();
    close();
    Q_EMIT chosen(picked);
}

bool DeadlinePopover::handleKey(QKeyEvent *event)
{
    // Enter on the keypad carries KeypadModifier, so that one is let through; with Ctrl, Shift or
    // Alt held the key is not handled here.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

void DeadlinePopover::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event))
        return;
    QFrame::keyPressEvent(event);
}

bool DeadlinePopover::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QFrame::eventFilter(watched, event);
}
