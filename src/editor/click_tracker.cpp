/*
 * Turns the application's event stream into a click count and a record of the input event in hand.
 * The filter sees an event before its receiver does, so m_current is already set when a button's
 * action asks for it through currentEvent(). Presses go through press(), which keeps the count
 * that the matching release then reports. Keys, wheel, touch and the like replace the record with
 * a plain one, and work from the event loop clears it.
 */
#include "click_tracker.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>

namespace {

ClickTracker *newest = nullptr;

InputEvent::Type mouseType(const QMouseEvent &event, InputEvent::Type left)
{
    return event.button() == Qt::LeftButton ? left : InputEvent::Type::other;
}

} // namespace

ClickTracker::ClickTracker(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    newest = this;
}

ClickTracker::~ClickTracker()
{
    // Destroying an older tracker leaves the newer one in charge; destroying the newest leaves
    // none, even while an older one lives.
    if (newest == this)
        newest = nullptr;
}

ClickTracker *ClickTracker::instance()
{
    return newest;
}

std::optional<InputEvent> ClickTracker::currentEvent()
{
    return newest ? newest->current() : std::nullopt;
}

void ClickTracker::press(const QMouseEvent &event, bool doubleClick)
{
    const quint64 time = event.timestamp();
    const QPointF position = event.globalPosition();
    const bool sameButton = m_count > 0 && event.button() == m_button;

    // One press reaches the filter several times: at the window, at the widget,
    // at each parent it propagates to, and as Qt's double-click event.
    if (sameButton && m_down && time == m_time) {
        if (doubleClick)
            m_count = std::max(m_count, 2);
        return;
    }

    const QStyleHints *hints = QGuiApplication::styleHints();
    const qreal distance = hints->mouseDoubleClickDistance();
    // time >= m_time is tested first because the subtraction is unsigned and would wrap for an
    // earlier timestamp. With an interval of 400 ms, presses at 1000 and 1300 count 1 and 2; one
    // at 1700 is exactly 400 later and starts again at 1.
    const bool consecutive = sameButton && time >= m_time
        && time - m_time < quint64(std::max(0, hints->mouseDoubleClickInterval()))
        && qAbs(position.x() - m_position.x()) <= distance && qAbs(position.y() - m_position.y()) <= distance;

    m_count = consecutive ? m_count + 1 : 1;
    if (doubleClick)
        m_count = std::max(m_count, 2);
    m_button = event.button();
    m_time = time;
    m_position = position;
    m_down = true;
}

bool ClickTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto &mouse = static_cast<const QMouseEvent &>(*event);
        press(mouse, event->type() == QEvent::MouseButtonDblClick);
        m_current = InputEvent{mouseType(mouse, InputEvent::Type::leftMouseDown), m_count};
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto &mouse = static_cast<const QMouseEvent &>(*event);
        const bool counted = m_count > 0 && mouse.button() == m_button;
        if (counted)
            m_down = false;
        // A release of a button other than the last one pressed has no count to carry and reports
        // 1.
        m_current = InputEvent{mouseType(mouse, InputEvent::Type::leftMouseUp), counted ? m_count : 1};
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
        m_current = InputEvent{};
        break;
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::SockAct:
    case QEvent::SockClose:
        // Delivered from the event loop itself: no input event is being handled.
        m_current.reset();
        break;
    default:
        // Moves, hover, enter and leave (also sent while an action reshapes the
        // window) leave the current event as it is.
        break;
    }
    return QObject::eventFilter(watched, event);
}
