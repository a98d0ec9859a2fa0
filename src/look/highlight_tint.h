#pragma once

#include "colors.h"

// The named tints for selections and panels (preference selectionColor).
struct HighlightTint final {
    HighlightTint() = delete;

    static const Palette &choices();
    // The tint named exactly name; the accent colour when none matches.
    static DynamicColor color(const QString &name);
};
