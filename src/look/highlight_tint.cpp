/*
 * Builds the tints a highlight can take: two of its own first, then the project palette without
 * three names. The list is assembled once and shared.
 */
#include "highlight_tint.h"

#include "project_palette.h"

const Palette &HighlightTint::choices()
{
    static const Palette palette = [] {
        Palette result = {
            {QStringLiteral("Blue"), Color::kelvorBlue()},
            {QStringLiteral("Violet"), Color::rgb(0.45, 0.35, 0.9)},
        };
        for (const NamedColor &entry : ProjectPalette::choices()) {
            // "Blue" is already in the list with the accent's shades; a second entry could never
            // be found by name.
            if (entry.name != QLatin1String("Default") && entry.name != QLatin1String("Blue")
                && entry.name != QLatin1String("Lavender"))
                result.append(entry);
        }
        return result;
    }();
    return palette;
}

DynamicColor HighlightTint::color(const QString &name)
{
    // An unknown or outdated name falls back to the accent colour.
    return paletteColor(choices(), name).value_or(Color::kelvorBlue());
}
