/*
 * Splits a whole-second count into clock fields: 3725 reads 1:02:05, 90000 reads 25:00:00.
 */
#include "session_time.h"

#include "duration_text.h"

QString sessionTime(Seconds seconds)
{
    const qint64 s = wholeSeconds(seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}
