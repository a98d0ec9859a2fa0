#pragma once

#include "records.h"

#include <QString>

// A session's clock as "%d:%02d:%02d": hours unpadded and uncapped, truncated
// to whole seconds; negative and NaN read as 0, huge values saturate.
QString sessionTime(Seconds seconds);
