/*
 * Draws a round symbol button and runs the controls of one target's timer. Clicks call the store
 * and change nothing on screen themselves. The display follows when the store reports an edit:
 * refresh() swaps the Start button for the running controls or back, and tick() writes the
 * caption, the clock and the button states. A one-second ticker calls tick() between edits, and
 * updateTicker() has to be asked again whenever the session's owner or the visibility changes.
 */
#include "timer_controls.h"

#include "filled_button.h"
#include "clock_text.h"
#include "defaults.h"
#include "look.h"
#include "minute_stepper.h"
#include "store.h"
#include "symbols.h"
#include "tick_text.h"
#include "today_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString breakKey = QStringLiteral("breakMinutes");

// The prominent circle's blue, the same in light and dark.
QColor roundBlue()
{
    return Color::rgb(0.16, 0.38, 0.81);
}

} // namespace

RoundButton::RoundButton(const QString &symbol, const QString &title, bool prominent, QWidget *parent)
    : QAbstractButton(parent)
    , m_prominent(prominent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSymbol(symbol, title);
}

void RoundButton::setSymbol(const QString &symbol, const QString &title)
{
    // tick() comes here once a second, so an unchanged pair ends without a repaint. The title has
    // no member of its own: the tool tip is where it is kept, and what it is compared with.
    if (symbol == m_symbol && title == toolTip())
        return;
    m_symbol = symbol;
    Symbols::mark(this, symbol);
    setToolTip(title);
    setAccessibleName(title);
    update();
}

QSize RoundButton::sizeHint() const
{
    return QSize(diameter, diameter);
}

// Limits clicks to the circle, measured from the middle of the pixel, hence the 0.5. At 38 by 38
// the centre is (19, 19) and the radius 19: pixel (0, 0) is about 26.2 away and misses, pixel (0,
// 19) is about 18.5 away and hits.
bool RoundButton::hitButton(const QPoint &pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const double radius = std::min(width(), height()) / 2.0;
    return std::hypot(pos.x() + 0.5 - centre.x(), pos.y() + 0.5 - centre.y()) <= radius;
}

void RoundButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Look::appearance(this);
    const double side = std::min(width(), height());
    // The largest circle that fits, centred, so it stays round if a layout gives the button a
    // rectangle that is not square.
    const QRectF circle(QPointF((width() - side) / 2.0, (height() - side) / 2.0), QSizeF(side, side));
    QColor fill = m_prominent ? roundBlue() : TodayStyle::quaternaryFill().resolved(appearance);
    if (isDown())
        fill = m_prominent ? fill.darker(120) : fill.darker(130);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (hasFocus()) {
        painter.setPen(QPen(Look::resolve(Color::kelvorBlue(), this), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and straddles its outline, so the ring is drawn 1 inside the edge; on
        // the edge itself its outer half would be cut off.
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    // The prominent blue does not change with the appearance, so its symbol stays white; the faint
    // fill does, and takes the label colour that goes with it.
    const QColor ink = m_prominent ? QColor(Qt::white) : Color::system(SystemColor::label, appearance);
    const double symbolSide = Symbols::side(15);
    Symbols::paint(&painter, QRectF(circle.center() - QPointF(symbolSide / 2, symbolSide / 2), QSizeF(symbolSide, symbolSide)),
                   m_symbol, ink);
}

// Members are initialised in the order the class declares them, so m_controls has to stay declared
// ahead of the widgets that take it as their parent.
TimerControls::TimerControls(Store &store, Defaults &defaults, QUuid target, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_target(target)
    , m_start(new FilledButton(QStringLiteral("play.fill"), QStringLiteral("Start Timer"), this))
    , m_controls(new QWidget(this))
    , m_caption(TodayStyle::label(QString(), 11, QFont::Normal, Color::system(SystemColor::secondaryLabel), m_controls))
    , m_clock(new TickText(26, QFont::DemiBold, Color::system(SystemColor::label), m_controls))
    , m_pause(new RoundButton(QStringLiteral("pause.fill"), QStringLiteral("Pause"), true, m_controls))
    , m_stop(new RoundButton(QStringLiteral("stop.fill"), QStringLiteral("Stop"), false, m_controls))
    , m_break(new QPushButton(Symbols::icon(QStringLiteral("cup.and.saucer")), QStringLiteral("Take a break"), m_controls))
    , m_stepper(new MinuteStepper(defaults, breakKey, 1, 180, m_controls))
    , m_ticker(new QTimer(this))
{
    setObjectName(QStringLiteral("timerControls"));
    m_start->setObjectName(QStringLiteral("startTimer"));
    m_start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TodayStyle::makeProminent(m_start);
    m_controls->setObjectName(QStringLiteral("runningControls"));
    m_caption->setObjectName(QStringLiteral("timerCaption"));
    m_clock->setObjectName(QStringLiteral("timerClock"));
    m_pause->setObjectName(QStringLiteral("pauseResume"));
    m_stop->setObjectName(QStringLiteral("stopTimer"));
    m_break->setObjectName(QStringLiteral("takeBreak"));
    Symbols::mark(m_break, QStringLiteral("cup.and.saucer"));
    m_stepper->setObjectName(QStringLiteral("breakStepper"));
    m_stepper->setAccessibleName(QStringLiteral("Break duration in minutes"));
    m_ticker->setObjectName(QStringLiteral("secondTicker"));
    m_ticker->setInterval(1000);

    auto *clockBlock = new QVBoxLayout;
    clockBlock->setSpacing(2);
    clockBlock->addWidget(m_caption);
    clockBlock->addWidget(m_clock);
    auto *first = new QHBoxLayout;
    first->setSpacing(10);
    first->addLayout(clockBlock);
    first->addStretch(1);
    first->addWidget(m_pause);
    first->addWidget(m_stop);
    auto *second = new QHBoxLayout;
    second->addWidget(m_break);
    second->addStretch(1);
    second->addWidget(m_stepper);
    auto *stack = new QVBoxLayout(m_controls);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addLayout(first);
    stack->addLayout(second);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both share one layout, and refresh() hides one of the two; a hidden widget takes no room, so
    // the other fills the card.
    layout->addWidget(m_start);
    layout->addWidget(m_controls);

    connect(m_start, &QPushButton::clicked, this, [this] { m_store.startTimer(m_target); });
    // One button for both directions: when paused or with a break set, startTimer() resumes,
    // otherwise the session is paused. The owner is checked again at the click, so that a session
    // of another target is not touched.
    connect(m_pause, &RoundButton::clicked, this, [this] {
        if (!owns())
            return;
        const bool on = m_store.breakUntil().has_value();
        if (m_store.isPaused() || on)
            m_store.startTimer(m_target);
        else
            m_store.pauseTimer();
    });
    connect(m_stop, &RoundButton::clicked, this, [this] {
        if (owns())
            m_store.stopTimer();
    });
    connect(m_break, &QPushButton::clicked, this, [this] {
        // The length is read from the stepper at the click, so changing the stepper during a break
        // does not alter that break.
        if (owns())
            m_store.takeBreak(m_stepper->value());
    });
    connect(m_ticker, &QTimer::timeout, this, &TimerControls::tick);
    connect(&m_store, &Store::edited, this, [this](const Store::Edit &edit) {
        if (edit.timer || edit.touchesProject(m_target))
            refresh();
    });
    // The widget is not visible yet, so this sets texts and hidden states but leaves the ticker
    // stopped; showEvent() starts it.
    refresh();
}

QString TimerControls::caption() const
{
    return m_caption->text();
}

QString TimerControls::clock() const
{
    return m_clock->text();
}

bool TimerControls::owns() const
{
    return m_store.activeProjectID() == m_target;
}

// Asks for the hidden flag and not isVisible(), so the answer is right even while the page around
// the controls is not shown.
bool TimerControls::running() const
{
    return !m_controls->isHidden();
}

void TimerControls::refresh()
{
    const bool owning = owns();
    m_start->setHidden(owning);
    m_controls->setHidden(!owning);
    // Without the session there is nothing to write, and calling tick() regardless would bounce
    // between the two methods forever, as tick() returns here when the target is not the owner.
    if (owning)
        tick();
    updateTicker();
}

void TimerControls::tick()
{
    if (!owns())
        return refresh();
    const Instant t = m_store.now();
    const auto until = m_store.breakUntil();
    double remaining = until ? *until - t : 0;
    // Written as a negation so that a remaining time that is not a number also becomes 0, along
    // with a break already over.
    if (!(remaining > 0))
        remaining = 0;
    const bool onBreak = remaining > 0;
    const bool held = m_store.isPaused() || onBreak;

    // The order decides which reason is named: a break wins over being away, and being away wins
    // over the plain pause.
    QString caption;
    if (onBreak)
        caption = QStringLiteral("Break remaining");
    else if (m_store.isAway())
        caption = QStringLiteral("Paused while you were away");
    else if (held)
        caption = QStringLiteral("Paused");
    else
        caption = QStringLiteral("Working");
    if (m_caption->text() != caption)
        m_caption->setText(caption);

    // A break counts down in whole seconds rounded up: with 89.2 seconds left it shows 90, and it
    // stays at 1 until the break is over, never showing 0 under the break caption.
    const QString clock = clockText(onBreak ? std::ceil(remaining) : m_store.sessionElapsed(t));
    if (m_clock->text() != clock)
        m_clock->setText(clock);

    if (held)
        m_pause->setSymbol(QStringLiteral("play.fill"), QStringLiteral("Resume"));
    else
        m_pause->setSymbol(QStringLiteral("pause.fill"), QStringLiteral("Pause"));
    // A second break cannot be started during one; Resume and Stop stay available.
    m_break->setEnabled(!onBreak);
}

// Starting a QTimer that already runs begins its interval anew, so frequent edits could keep
// putting off the next tick. Hence the timer is touched only when its state has to change.
void TimerControls::updateTicker()
{
    const bool wanted = owns() && isVisible();
    if (wanted && !m_ticker->isActive())
        m_ticker->start();
    else if (!wanted && m_ticker->isActive())
        m_ticker->stop();
}

void TimerControls::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Nothing ticked while hidden, so the clock and caption are brought up to date before the
    // ticker runs again.
    refresh();
}

void TimerControls::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // After a hide() the widget already counts as not visible here, which is what makes
    // updateTicker() stop the timer.
    updateTicker();
}
