#pragma once

#include "records.h"

#include <QString>
#include <QTimeZone>

// Dates, times, relative dates and percentages in the user's locale through ICU.
// The locale is QLocale()'s; formatters are cached per locale, zone and pattern.
// Main thread only.
namespace DateText {

// The locale's best pattern for a skeleton ("yMMMd" gives "Mar 5, 2025" in en_US).
QString format(Instant at, const QString &skeleton, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The locale's short time style ("3:04 PM" with U+202F in en_US under ICU 72).
QString shortTime(Instant at, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The locale's short numeric date and short time ("12/27/26, 5:26 PM").
QString shortDateTime(Instant at, const QTimeZone &zone = QTimeZone::systemTimeZone());

enum class Unit { second, minute, hour, day, week, month, year };
// A relative date in the long style: -2 minutes gives "2 minutes ago", -1 day "yesterday".
QString relative(double offset, Unit unit);

// A fraction as the locale's whole percentage (0.33 gives "33%").
QString percent(double fraction);

// The ICU locale id used ("en_US").
QByteArray localeID();

} // namespace DateText
