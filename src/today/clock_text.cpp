/*
 * Splits whole seconds into zero-padded hours, minutes and seconds: 3725 gives 01:02:05, and
 * 360000 gives 100:00:00.
 */
#include "clock_text.h"

#include "duration_text.h"

QString clockText(Seconds seconds)
{
    const qint64 s = wholeSeconds(seconds);
    const qint64 hours = s / 3600;
    const qint64 minutes = s / 60 - hours * 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}
