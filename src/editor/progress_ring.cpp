/*
 * Draws a faint full circle and, over it, an arc for the done share; setProgress() stores the
 * counts and schedules the repaint that reads them through fraction().
 */
#include "progress_ring.h"

#include "colors.h"
#include "look.h"
#include "task_palette.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ProgressRing::ProgressRing(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressRing::setProgress(int done, int total)
{
    if (m_done == done && m_total == total)
        return;
    m_done = done;
    m_total = total;
    update();
}

double ProgressRing::fraction() const
{
    // With 0 of 0 the divisor becomes 1 and the result 0; done above total is capped at a full
    // ring.
    return std::clamp(double(m_done) / double(std::max(m_total, 1)), 0.0, 1.0);
}

QSize ProgressRing::sizeHint() const
{
    return {int(side), int(side)};
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(0, 0, side, side).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    const Appearance appearance = Look::appearance(this);

    p.setPen(QPen(Color::system(SystemColor::quaternaryLabel, appearance), lineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);

    // Qt measures arcs in sixteenths of a degree: 3 of 4 gives 270 * 16 = 4320. A zero span must
    // stop below, since round caps could still leave a dot.
    const int span = int(std::lround(fraction() * 360 * 16));
    if (span == 0)
        return;
    p.setPen(QPen(TaskPalette::periwinkle(), lineWidth, Qt::SolidLine, Qt::RoundCap));
    // From the top, clockwise (Qt's angles run counter-clockwise).
    p.drawArc(ring, 90 * 16, -span);
}
