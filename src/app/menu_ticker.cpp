/*
 * Keeps a sampled time for display, refreshed by a one-second precise timer and signalled on every
 * sample, changed or not.
 */
#include "menu_ticker.h"

#include <QTimer>

MenuTicker::MenuTicker(Store::Clock now, QObject *parent)
    : QObject(parent)
    , m_now(std::move(now))
    , m_date(m_now())
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &MenuTicker::tick);
}

bool MenuTicker::isRunning() const
{
    return m_timer->isActive();
}

void MenuTicker::setRunning(bool running)
{
    // Stopping before the sample makes a repeated start count a full second from now.
    m_timer->stop();
    tick();
    if (running)
        m_timer->start();
}

void MenuTicker::tick()
{
    m_date = m_now();
    Q_EMIT dateChanged();
}
