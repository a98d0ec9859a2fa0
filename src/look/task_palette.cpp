/*
 * Supplies three fixed tables that pair colour names with colours. Each table is a function-local
 * static, built on the first call, so the returned reference stays valid until the program ends.
 * Entries mix fixed RGB values with system colours.
 */
#include "task_palette.h"

namespace {

// Scales channels from 0–255 to 0–1: 23, 112, 73 becomes about 0.09, 0.44, 0.29.
QColor rgb255(int r, int g, int b)
{
    return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0));
}

} // namespace

// completed() and moved() both take their Periwinkle entry from here, so a change reaches both
// tables.
QColor TaskPalette::periwinkle()
{
    return Color::rgb(0.47, 0.56, 0.88);
}

// Names are unique within one table only: Pink also stands in rejected(), and Blue and Periwinkle
// in moved(). A name therefore needs its table to identify an entry.
const Palette &TaskPalette::completed()
{
    static const Palette palette = {
        {QStringLiteral("Forest"), rgb255(23, 112, 73)},
        {QStringLiteral("Jade"), rgb255(0, 153, 116)},
        {QStringLiteral("Emerald"), rgb255(19, 191, 118)},
        {QStringLiteral("Green"), Color::system(SystemColor::green)},
        {QStringLiteral("Mint"), Color::system(SystemColor::mint)},
        {QStringLiteral("Sage"), rgb255(136, 171, 114)},
        {QStringLiteral("Lime"), rgb255(167, 210, 66)},
        {QStringLiteral("Periwinkle"), periwinkle()},
        {QStringLiteral("Lavender"), Color::rgb(0.64, 0.5, 0.96)},
        {QStringLiteral("Yellow"), Color::system(SystemColor::yellow)},
        {QStringLiteral("Blue"), Color::system(SystemColor::blue)},
        {QStringLiteral("Pink"), Color::system(SystemColor::pink)},
        {QStringLiteral("None"), Color::clear()},
    };
    return palette;
}

// As in the other two tables, the last entry is None with a clear colour, so choosing no highlight
// is an ordinary entry.
const Palette &TaskPalette::rejected()
{
    static const Palette palette = {
        {QStringLiteral("Wine"), rgb255(147, 22, 67)},
        {QStringLiteral("Ruby"), rgb255(206, 22, 69)},
        {QStringLiteral("Cherry"), rgb255(230, 35, 54)},
        {QStringLiteral("Red"), Color::system(SystemColor::red)},
        {QStringLiteral("Tomato"), rgb255(245, 85, 48)},
        {QStringLiteral("Coral"), rgb255(255, 116, 92)},
        {QStringLiteral("Salmon"), rgb255(250, 144, 135)},
        {QStringLiteral("Rose"), rgb255(243, 87, 130)},
        {QStringLiteral("Pink"), Color::system(SystemColor::pink)},
        {QStringLiteral("None"), Color::clear()},
    };
    return palette;
}

const Palette &TaskPalette::moved()
{
    static const Palette palette = {
        {QStringLiteral("Navy"), rgb255(42, 65, 129)},
        {QStringLiteral("Indigo"), Color::system(SystemColor::indigo)},
        {QStringLiteral("Cobalt"), rgb255(52, 83, 234)},
        {QStringLiteral("Blue"), Color::system(SystemColor::blue)},
        {QStringLiteral("Azure"), rgb255(22, 141, 227)},
        {QStringLiteral("Sky"), rgb255(86, 188, 244)},
        {QStringLiteral("Cyan"), Color::system(SystemColor::cyan)},
        {QStringLiteral("Turquoise"), rgb255(24, 188, 191)},
        {QStringLiteral("Periwinkle"), periwinkle()},
        {QStringLiteral("None"), Color::clear()},
    };
    return palette;
}
