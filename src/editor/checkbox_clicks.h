#pragma once

#include "click_tracker.h"

#include <QUuid>

#include <optional>

// Decides whether a click on a task's checkbox or an idea's done button
// counts. One value per view, shared by all of its checkboxes; a double click
// must not complete an item and reopen it at once.
struct CheckboxClicks final {
    // The item whose checkbox took the last mouse click.
    std::optional<QUuid> lastID;

    // event: the input event that triggered the click (ClickTracker::currentEvent()).
    // rowsMove: completing an item moves rows. True when the click counts.
    bool accepts(const QUuid &id, const std::optional<InputEvent> &event, bool rowsMove);

    friend bool operator==(const CheckboxClicks &, const CheckboxClicks &) = default;
};
