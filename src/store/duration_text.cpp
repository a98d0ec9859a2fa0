/*
 * Turns a duration in seconds into short English text by truncating to whole seconds and dividing
 * down to minutes and hours.
 */
#include "duration_text.h"

#include <cmath>
#include <limits>

qint64 wholeSeconds(Seconds seconds)
{
    // Written as a negation so that NaN, for which the comparison is false, also gives 0.
    if (!(seconds > 0))
        return 0;
    // 2^63 is the first double past the range; anything at or above it saturates.
    if (seconds >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(std::trunc(seconds));
}

QString durationText(Seconds seconds)
{
    const qint64 total = wholeSeconds(seconds);
    if (total < 60)
        return QString::number(total) + QStringLiteral(" sec");
    const qint64 minutes = total / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    const qint64 hours = minutes / 60;
    // 7500.9 seconds is 125 minutes, so 2 hours and a rest of 5: "2 hr 5 min".
    const qint64 rest = minutes % 60;
    QString text = QString::number(hours) + QStringLiteral(" hr");
    if (rest > 0)
        text += QLatin1Char(' ') + QString::number(rest) + QStringLiteral(" min");
    return text;
}
