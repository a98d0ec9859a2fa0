/*
 * Maps a stored background name to a colour through one fixed table, with clear as the answer
 * whenever the lookup finds nothing, so callers need no error path.
 */
#include "project_palette.h"

const Palette &ProjectPalette::choices()
{
    // Built on the first call and kept until exit, so callers may hold on to the returned
    // reference.
    static const Palette palette = {
        {QStringLiteral("Default"), Color::clear()},
        {QStringLiteral("Blue"), Color::rgb(0.32, 0.62, 0.95)},
        {QStringLiteral("Mint"), Color::rgb(0.18, 0.72, 0.65)},
        {QStringLiteral("Green"), Color::rgb(0.45, 0.68, 0.38)},
        {QStringLiteral("Yellow"), Color::rgb(0.95, 0.72, 0.26)},
        {QStringLiteral("Peach"), Color::rgb(1.0, 0.54, 0.34)},
        {QStringLiteral("Pink"), Color::rgb(0.93, 0.44, 0.61)},
        {QStringLiteral("Lavender"), Color::rgb(0.61, 0.47, 0.92)},
        {QStringLiteral("Slate"), Color::rgb(0.44, 0.51, 0.62)},
    };
    return palette;
}

DynamicColor ProjectPalette::color(const std::optional<QString> &name)
{
    if (!name)
        return Color::clear();
    return paletteColor(choices(), *name).value_or(Color::clear());
}
