#pragma once

#include "records.h"

#include <QString>

// A duration in words, rounded down: "45 sec", "12 min", "2 hr", "2 hr 5 min".
// Negative and NaN read as zero.
QString durationText(Seconds seconds);

// Whole seconds of a duration, truncated; negative and NaN give 0, and values
// past the 64-bit range saturate at its largest value.
qint64 wholeSeconds(Seconds seconds);
