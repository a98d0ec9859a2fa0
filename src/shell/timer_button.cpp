/*
 * Keeps a tool button's icon, clock text and tooltip in step with the store's active project,
 * pause and break state. A click goes to the store through act; store edits, the tick, an
 * appearance change, a new target and being shown lead to refresh. refresh holds no clock of its
 * own and ends in arm, which sets the pace of the next tick.
 */
#include "timer_button.h"

#include "colors.h"
#include "look.h"
#include "session_time.h"
#include "store.h"
#include "symbols.h"

#include <QTimer>

#include <cmath>

TimerButton::TimerButton(Store *store, QUuid id, std::optional<QUuid> listID, QWidget *parent)
    : QToolButton(parent)
    , m_store(store)
    , m_id(id)
    , m_listID(listID)
    , m_tick(new QTimer(this))
{
    setObjectName(QStringLiteral("timerButton"));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
    QFont digits = Look::font(13);
    // Fixed-width digits keep the button from changing width as the seconds run.
    digits.setStyleHint(QFont::Monospace);
    digits.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    setFont(digits);
    connect(this, &QToolButton::clicked, this, &TimerButton::act);
    connect(m_tick, &QTimer::timeout, this, &TimerButton::refresh);
    connect(m_store, &Store::edited, this, [this](const Store::Edit &edit) {
        // Timer edits count whatever project they concern, because another target becoming active
        // makes this one inactive.
        if (edit.timer || edit.touchesProject(m_id))
            refresh();
    });
    connect(&Look::instance(), &Look::appearanceChanged, this, &TimerButton::refresh);
    refresh();
}

void TimerButton::setTarget(QUuid id, std::optional<QUuid> listID)
{
    m_id = id;
    m_listID = listID;
    refresh();
}

bool TimerButton::isActive() const
{
    return m_store->activeProjectID() == m_id;
}

bool TimerButton::isCounting() const
{
    return isActive() && !m_store->isPaused() && !m_store->breakUntil();
}

QString TimerButton::label() const
{
    if (!isActive())
        return QStringLiteral("Start timer");
    return isCounting() ? QStringLiteral("Stop timer") : QStringLiteral("Resume timer");
}

QString TimerButton::clock() const
{
    if (!isActive())
        return QString();
    const double now = m_store->now();
    // A break counts down and is rounded up: 0.2 s left still reads 0:00:01, and zero appears once
    // the break is over.
    if (const std::optional<double> until = m_store->breakUntil())
        return sessionTime(std::ceil(*until - now));
    return sessionTime(m_store->sessionElapsed(now));
}

void TimerButton::refresh()
{
    const bool active = isActive();
    const QString symbol = isCounting() ? QStringLiteral("stop.fill") : QStringLiteral("play.fill");
    const DynamicColor color = active ? Color::kelvorBlue() : Color::system(SystemColor::label);
    // The active flag is compared beside the symbol because an idle and a paused target share
    // play.fill and differ in colour.
    if (property("symbol").toString() != symbol || property("active").toBool() != active) {
        setIcon(Symbols::icon(symbol, color));
        Symbols::mark(this, symbol);
        setProperty("active", active);
        QPalette palette = this->palette();
        palette.setColor(QPalette::ButtonText, Look::resolve(color, this));
        setPalette(palette);
    }
    const QString text = clock();
    if (this->text() != text)
        setText(text);
    const QString help = label();
    if (toolTip() != help) {
        setToolTip(help);
        setAccessibleName(help);
    }
    arm();
}

void TimerButton::arm()
{
    if (!isVisible()) {
        m_tick->stop();
        return;
    }
    const int interval = isActive() ? 1000 : 3600 * 1000;
    // Starting a running timer begins its period again, so one already at the right interval is
    // left alone; otherwise frequent refreshes would keep putting off the next tick.
    if (!m_tick->isActive() || m_tick->interval() != interval)
        m_tick->start(interval);
}

void TimerButton::act()
{
    // Asked before toggleTimer, which changes the state isCounting reads: the list is touched on a
    // start or resume, not on a stop.
    if (!isCounting() && m_listID)
        m_store->touchList(*m_listID);
    m_store->toggleTimer(m_id);
}

void TimerButton::showEvent(QShowEvent *event)
{
    QToolButton::showEvent(event);
    refresh();
}

void TimerButton::hideEvent(QHideEvent *event)
{
    QToolButton::hideEvent(event);
    m_tick->stop();
}
