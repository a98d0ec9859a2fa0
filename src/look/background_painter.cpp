/*
 * Draws into a widget ahead of its own painting by filtering its paint events, so subclasses
 * supply only paintBackground() and the widget's class stays unchanged.
 */
#include "background_painter.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

BackgroundPainter::BackgroundPainter(QWidget *target)
    : QObject(target)
    , m_target(target)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(target);
    m_surface = area ? area->viewport() : target;
    if (m_surface)
        m_surface->installEventFilter(this);
}

void BackgroundPainter::repaint()
{
    if (m_surface)
        m_surface->update();
}

bool BackgroundPainter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_surface) {
        QPainter painter(m_surface);
        paintBackground(painter, m_surface->rect());
    }
    // The painter's scope has closed by now, so the widget can open its own. The base filter
    // returns false, which lets the widget's paint event follow.
    return QObject::eventFilter(watched, event);
}
