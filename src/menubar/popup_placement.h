#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where a popup of size goes beside the tray icon: under an icon in the upper
// half of the available area, over one in the lower half, centred on it; at
// the cursor, the same way, when the host gives no geometry; else at the
// area's top-right corner. Always inside available (its top-left when the
// popup is larger than the area).
QPoint popupPosition(const QSize &size, const std::optional<QRect> &icon, const std::optional<QPoint> &cursor,
                     const QRect &available);
