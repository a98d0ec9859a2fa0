#pragma once

#include "records.h"

#include <QList>

// The open items in their order, then the finished ones (done, rejected, moved away) from the latest
// finish time to the earliest; equal times, and items without a time, keep their order, undated last.
QList<TodoItem> finishedLast(const QList<TodoItem> &items);
