#pragma once

#include "colors.h"

#include <optional>

// The named background colours of projects and lists, in the order the project form offers them.
struct ProjectPalette final {
    ProjectPalette() = delete;

    static const Palette &choices();
    // The colour named exactly name; clear for none, "Default" or a name not in the table.
    static DynamicColor color(const std::optional<QString> &name);
};
