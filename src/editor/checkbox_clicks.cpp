#include "checkbox_clicks.h"

bool CheckboxClicks::accepts(const QUuid &id, const std::optional<InputEvent> &event, bool rowsMove)
{
    if (!event || event->type == InputEvent::Type::other) {
        lastID.reset();
        return true;
    }
    if (event->clickCount < 2) {
        lastID = id;
        return true;
    }
    // A later click of a multi-click: when rows move it lands on whatever slid
    // under the pointer; otherwise it only counts on another item.
    const bool counts = !rowsMove && lastID != id;
    lastID = id;
    return counts;
}
