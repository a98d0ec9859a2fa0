#pragma once

#include "colors.h"

// The named highlight colours of finished tasks, one table per kind of finish,
// in the order the settings offer them.
struct TaskPalette final {
    TaskPalette() = delete;

    static const Palette &completed();
    static const Palette &rejected();
    static const Palette &moved();
    // The colour of the list header's progress ring.
    static QColor periwinkle();
};
