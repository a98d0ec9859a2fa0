/*
 * Computes a popup's top-left corner from an anchor rectangle, then clamps it into the available
 * area.
 */
#include "popup_placement.h"

#include <algorithm>

namespace {

int clamped(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

QPoint popupPosition(const QSize &size, const std::optional<QRect> &icon, const std::optional<QPoint> &cursor,
                     const QRect &available)
{
    // The largest top-left that still fits: a 300 wide popup in an area 1920 wide from x 0 gives
    // 1620.
    const int maxX = available.x() + available.width() - size.width();
    const int maxY = available.y() + available.height() - size.height();
    const auto inside = [&](int x, int y) {
        // The inner max keeps the upper bound from dropping below the lower one when the popup is
        // larger than the area.
        return QPoint(clamped(x, available.x(), std::max(available.x(), maxX)),
                      clamped(y, available.y(), std::max(available.y(), maxY)));
    };
    QRect anchor;
    if (icon && icon->isValid() && !icon->isEmpty())
        anchor = *icon;
    else if (cursor)
        anchor = QRect(*cursor, QSize(1, 1));
    else
        return inside(maxX, available.y());

    const int middle = available.y() + available.height() / 2;
    // With that popup and an icon at x 1800, 24 wide: 1800 + 12 - 150 = 1662, which inside() pulls
    // back to 1620.
    const int x = anchor.x() + anchor.width() / 2 - size.width() / 2;
    const bool below = anchor.y() + anchor.height() / 2 < middle;
    const int y = below ? anchor.y() + anchor.height() : anchor.y() - size.height();
    return inside(x, y);
}
