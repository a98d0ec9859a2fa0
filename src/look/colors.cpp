/*
 * Pairs light and dark shades of a colour and computes text and fill colours that reach a wanted
 * contrast. The fixed system shades sit in one table, from which both the lookup by enum value and
 * the list of names are built. The contrast functions flatten translucent colours, compare
 * luminances and, where the ratio falls short, search for a nearby lightness or alpha that passes.
 * Placeholder text, the accent fill and the badge get their colours from that search. Shared
 * values are function-local statics, built on first use, so one can be made from another without
 * regard to initialization order.
 */
#include "colors.h"

#include "project_palette.h"

#include <QHash>

#include <algorithm>
#include <cmath>

DynamicColor::DynamicColor(const QColor &color)
    : m_light(color)
    , m_dark(color)
{
}

DynamicColor::DynamicColor(const QColor &light, const QColor &dark)
    : m_light(light)
    , m_dark(dark)
{
}

QColor DynamicColor::resolved(Appearance appearance) const
{
    return appearance == Appearance::dark ? m_dark : m_light;
}

DynamicColor DynamicColor::opacity(double factor) const
{
    const double f = std::clamp(factor, 0.0, 1.0);
    QColor light = m_light;
    QColor dark = m_dark;
    // The factor scales the alpha a shade already has instead of replacing it: 0.5 with a factor
    // of 0.5 ends at 0.25. Because of the clamp, a factor of 1.5 leaves the shades as they are.
    light.setAlphaF(float(light.alphaF() * f));
    dark.setAlphaF(float(dark.alphaF() * f));
    return {light, dark};
}

bool DynamicColor::isClear() const
{
    // One clear shade is not enough: a colour transparent in light appearance but visible in dark
    // counts as not clear.
    return m_light.alpha() == 0 && m_dark.alpha() == 0;
}

std::optional<DynamicColor> paletteColor(const Palette &palette, const QString &name)
{
    for (const NamedColor &entry : palette) {
        if (entry.name == name)
            return entry.color;
    }
    return std::nullopt;
}

QColor Color::rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}

const DynamicColor &Color::kelvorBlue()
{
    static const DynamicColor blue(rgb(0.16, 0.38, 0.81), rgb(0.43, 0.69, 1.0));
    return blue;
}

QColor Color::kelvorBlue(Appearance appearance)
{
    return kelvorBlue().resolved(appearance);
}

namespace {

QColor rgb255(int r, int g, int b, double alpha = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(float(alpha));
    return c;
}

struct SystemEntry {
    SystemColor color;
    const char *name;
    QColor light;
    QColor dark;
};

// The single source for Color::system() and systemNames(). An enum value without a row here
// resolves to the clear colour and is absent from the names, and the order of the rows is the
// order of the names.
const QList<SystemEntry> &systemTable()
{
    // Our own shades: the hues of the usual named system colours, a little
    // brighter in dark appearance so they hold against dark backgrounds.
    static const QList<SystemEntry> table = {
        {SystemColor::label, "label", rgb255(0, 0, 0, 0.85), rgb255(255, 255, 255, 0.85)},
        {SystemColor::secondaryLabel, "secondaryLabel", rgb255(0, 0, 0, 0.5), rgb255(255, 255, 255, 0.55)},
        {SystemColor::tertiaryLabel, "tertiaryLabel", rgb255(0, 0, 0, 0.26), rgb255(255, 255, 255, 0.25)},
        {SystemColor::quaternaryLabel, "quaternaryLabel", rgb255(0, 0, 0, 0.1), rgb255(255, 255, 255, 0.1)},
        {SystemColor::separator, "separator", rgb255(0, 0, 0, 0.1), rgb255(255, 255, 255, 0.1)},
        {SystemColor::textBackground, "textBackground", rgb255(255, 255, 255), rgb255(30, 30, 30)},
        {SystemColor::controlBackground, "controlBackground", rgb255(255, 255, 255), rgb255(40, 40, 40)},
        {SystemColor::windowBackground, "windowBackground", rgb255(236, 236, 236), rgb255(50, 50, 50)},
        {SystemColor::red, "red", rgb255(240, 62, 52), rgb255(255, 80, 70)},
        {SystemColor::orange, "orange", rgb255(250, 145, 10), rgb255(255, 160, 20)},
        {SystemColor::yellow, "yellow", rgb255(250, 200, 5), rgb255(255, 212, 20)},
        {SystemColor::green, "green", rgb255(45, 190, 80), rgb255(50, 208, 90)},
        {SystemColor::mint, "mint", rgb255(0, 195, 185), rgb255(90, 220, 210)},
        {SystemColor::teal, "teal", rgb255(50, 170, 195), rgb255(70, 190, 215)},
        {SystemColor::cyan, "cyan", rgb255(40, 170, 230), rgb255(90, 200, 245)},
        {SystemColor::blue, "blue", rgb255(10, 120, 250), rgb255(20, 135, 255)},
        {SystemColor::indigo, "indigo", rgb255(90, 85, 210), rgb255(100, 95, 225)},
        {SystemColor::purple, "purple", rgb255(170, 80, 215), rgb255(190, 90, 240)},
        {SystemColor::pink, "pink", rgb255(250, 40, 85), rgb255(255, 55, 95)},
        {SystemColor::brown, "brown", rgb255(165, 130, 95), rgb255(175, 140, 105)},
        {SystemColor::gray, "gray", rgb255(142, 142, 147), rgb255(150, 150, 155)},
    };
    return table;
}

} // namespace

const DynamicColor &Color::system(SystemColor color)
{
    // The hash is not changed once built, so the references handed out to its entries stay valid;
    // a later insert could move them.
    static const QHash<int, DynamicColor> colors = [] {
        QHash<int, DynamicColor> result;
        for (const SystemEntry &entry : systemTable())
            result.insert(int(entry.color), DynamicColor(entry.light, entry.dark));
        return result;
    }();
    static const DynamicColor none;
    const auto it = colors.constFind(int(color));
    return it == colors.constEnd() ? none : *it;
}

QColor Color::system(SystemColor color, Appearance appearance)
{
    return system(color).resolved(appearance);
}

const QList<std::pair<SystemColor, QString>> &Color::systemNames()
{
    static const QList<std::pair<SystemColor, QString>> names = [] {
        QList<std::pair<SystemColor, QString>> result;
        for (const SystemEntry &entry : systemTable())
            result.append({entry.color, QString::fromLatin1(entry.name)});
        return result;
    }();
    return names;
}

namespace {

// Undoes the sRGB transfer curve, since luminance is a sum of linear light. Values near black take
// the straight segment; 0.5 takes the power branch and gives about 0.21.
double linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Alpha plays no part, so translucent colours have to go through over() first. The order of the
// arguments does not matter: black and white give 1.05 / 0.05 = 21, two equal colours give 1.
double opaqueRatio(const QColor &a, const QColor &b)
{
    const double la = Contrast::luminance(a), lb = Contrast::luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Blends the encoded channels, not linear light: black at alpha 0.25 over white gives 0.75 in each
// channel. The alpha of bottom is not read and the result is opaque, so a translucent bottom has
// to be flattened beforehand, as ratio() does over white.
QColor Contrast::over(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

double Contrast::luminance(const QColor &color)
{
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double Contrast::ratio(const QColor &a, const QColor &b, const QColor &background)
{
    const QColor base = Contrast::over(background, Qt::white);
    return opaqueRatio(Contrast::over(a, base), Contrast::over(b, base));
}

QColor Contrast::meet(const QColor &color, const QColor &against, double minimum)
{
    minimum += 0.01; // held clear of the limit when the colour is rounded
    if (opaqueRatio(color, against) >= minimum)
        return color;
    const QColor hsl = color.toHsl();
    // Moving away from the other colour's luminance raises the ratio; on a tie the colour goes
    // darker.
    const bool darken = luminance(against) >= luminance(color);
    const auto at = [&](double lightness) {
        QColor moved = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), color.alphaF());
        return moved.toRgb();
    };
    // Bisect the lightness between the colour's own and the far end.
    double near = hsl.lightnessF(), far = darken ? 0.0 : 1.0;
    // If even black or white falls short, that end is returned as the best this direction offers.
    // Past this check far is known to pass, which the search relies on.
    if (opaqueRatio(at(far), against) < minimum)
        return at(far);
    // far passes and near does not. From near 0.6 and far 0.0, a passing mid of 0.3 becomes far,
    // and the search goes on between 0.3 and 0.6, back towards the original. Forty halvings shrink
    // the gap well below one 8-bit step, and returning far stays on the passing side.
    for (int i = 0; i < 40; ++i) {
        const double mid = (near + far) / 2;
        (opaqueRatio(at(mid), against) >= minimum ? far : near) = mid;
    }
    return at(far);
}

QColor Contrast::meetOver(const QColor &color, const QList<QColor> &backgrounds, double minimum)
{
    minimum += 0.01;
    // One failing background rejects the alpha, so the hardest one decides. An empty list rejects
    // nothing and leaves the colour unchanged.
    const auto meets = [&](double alpha) {
        QColor c = color;
        c.setAlphaF(float(alpha));
        for (const QColor &background : backgrounds) {
            if (opaqueRatio(Contrast::over(c, background), background) < minimum)
                return false;
        }
        return true;
    };
    if (meets(color.alphaF()))
        return color;
    // high starts at full opacity untested: if no lower alpha passes, the result is the opaque
    // colour, whether or not that reaches the minimum.
    double low = color.alphaF(), high = 1.0;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (meets(mid) ? high : low) = mid;
    }
    QColor result = color;
    result.setAlphaF(float(high));
    return result;
}

const DynamicColor &Color::prompt()
{
    // Over the text background, the window and controls, and the strongest project paper.
    static const DynamicColor prompt = [] {
        QColor shades[2];
        for (const Appearance a : {Appearance::light, Appearance::dark}) {
            const QColor base = Color::system(SystemColor::textBackground, a);
            QList<QColor> backgrounds = {base, Color::system(SystemColor::windowBackground, a),
                                         Color::system(SystemColor::controlBackground, a)};
            for (const NamedColor &choice : ProjectPalette::choices()) {
                // The paper is blended onto the text background because meetOver() needs opaque
                // backgrounds. An entry clear in both appearances would only repeat base.
                if (!choice.color.isClear())
                    backgrounds.append(Contrast::over(choice.color.opacity(paperStrength).resolved(a), base));
            }
            // The index relies on light being 0 and dark 1. Black at 0.26, the light tertiary
            // label, reaches only about 1.9 on white, so its alpha has to rise.
            shades[int(a)] = Contrast::meetOver(Color::system(SystemColor::tertiaryLabel, a), backgrounds,
                                                Contrast::normal);
        }
        return DynamicColor(shades[0], shades[1]);
    }();
    return prompt;
}

namespace Filled {

DynamicColor accent()
{
    // The light blue has a ratio of about 5.7 to white and stays as it is; the paler dark one has
    // about 2.3 and is darkened.
    static const DynamicColor fill(Contrast::meet(Color::kelvorBlue(Appearance::light), Qt::white, Contrast::normal),
                                   Contrast::meet(Color::kelvorBlue(Appearance::dark), Qt::white, Contrast::normal));
    return fill;
}

QColor accent(Appearance appearance)
{
    return accent().resolved(appearance);
}

QColor badge()
{
    // The starting red gives about 4.4 against white, just under the limit, so it needs only a
    // slight darkening.
    static const QColor red = Contrast::meet(Color::rgb(0.9, 0.18, 0.2), Qt::white, Contrast::normal);
    return red;
}

} // namespace Filled

