#pragma once

#include "records.h"

#include <QString>

// Seconds as "HH:MM:SS", each part at least two digits and the hours not capped;
// truncated to whole seconds, negative and NaN read as zero, and a huge value
// saturates at the largest 64-bit whole second.
QString clockText(Seconds seconds);
