#pragma once

#include <QObject>
#include <QPointF>

#include <optional>

class QMouseEvent;

// What a button's action needs to know of the input event that triggered it.
struct InputEvent {
    enum class Type { leftMouseDown, leftMouseUp, other };

    Type type = Type::other;
    // Consecutive presses of one button within the double-click interval and
    // distance, counting this one; a release carries its press's count.
    int clickCount = 0;

    friend bool operator==(const InputEvent &, const InputEvent &) = default;
};

// Qt events carry no click count: this filter on the application watches every
// event, counts consecutive presses and knows the input event being handled.
// The newest tracker is the one currentEvent() asks; the application makes one.
class ClickTracker final : public QObject {
    Q_OBJECT

public:
    // Installs itself on the running application, which must exist.
    explicit ClickTracker(QObject *parent = nullptr);
    ~ClickTracker() override;

    static ClickTracker *instance();

    // The input event being handled now. None once the event loop has gone on
    // to a timer, a queued call or a socket, so an action they trigger has none.
    std::optional<InputEvent> current() const { return m_current; }

    // current() of instance(); none without a tracker.
    static std::optional<InputEvent> currentEvent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void press(const QMouseEvent &event, bool doubleClick);

    std::optional<InputEvent> m_current;

    // The last press counted.
    Qt::MouseButton m_button = Qt::NoButton;
    quint64 m_time = 0;
    QPointF m_position;
    int m_count = 0;
    bool m_down = false;
};
