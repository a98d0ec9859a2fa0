#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

enum class Appearance { light, dark };

// A colour with one shade for light and one for dark appearance, resolved when drawn.
class DynamicColor final {
public:
    // Clear in both appearances.
    DynamicColor() = default;
    // The same shade in both appearances.
    DynamicColor(const QColor &color); // NOLINT: implicit on purpose
    DynamicColor(const QColor &light, const QColor &dark);

    QColor resolved(Appearance appearance) const;
    QColor light() const { return m_light; }
    QColor dark() const { return m_dark; }

    // Both shades with their alpha multiplied by factor (clamped to 0...1).
    DynamicColor opacity(double factor) const;
    bool isClear() const;

    bool operator==(const DynamicColor &other) const = default;

private:
    QColor m_light = QColor(0, 0, 0, 0);
    QColor m_dark = QColor(0, 0, 0, 0);
};

struct NamedColor {
    QString name;
    DynamicColor color;

    bool operator==(const NamedColor &other) const = default;
};

// An ordered table of named colours; names are looked up exactly, case included.
using Palette = QList<NamedColor>;

// The colour of the first entry named exactly name.
std::optional<DynamicColor> paletteColor(const Palette &palette, const QString &name);

// The platform colours the views name, each with a light and a dark shade.
enum class SystemColor {
    label,
    secondaryLabel,
    tertiaryLabel,
    quaternaryLabel,
    separator,
    textBackground,
    controlBackground,
    windowBackground,
    red,
    orange,
    yellow,
    green,
    mint,
    teal,
    cyan,
    blue,
    indigo,
    purple,
    pink,
    brown,
    gray,
};

struct Color final {
    Color() = delete;

    // An opaque sRGB colour from components on a 0-to-1 scale.
    static QColor rgb(double red, double green, double blue);
    static DynamicColor clear() { return {}; }

    // The accent colour.
    static const DynamicColor &kelvorBlue();
    static QColor kelvorBlue(Appearance appearance);

    // Placeholder text of fields: the tertiary label made as strong as reading it needs.
    static const DynamicColor &prompt();
    // The strongest project paper behind a page (its detail area).
    static constexpr double paperStrength = 0.13;

    static const DynamicColor &system(SystemColor color);
    static QColor system(SystemColor color, Appearance appearance);
    // Every system colour with its name, in declaration order.
    static const QList<std::pair<SystemColor, QString>> &systemNames();
};

// Contrast of text and its background as the web's accessibility guidelines measure it:
// (L1 + 0.05) / (L2 + 0.05) of the relative luminances, lighter over darker.
struct Contrast final {
    Contrast() = delete;

    // Text smaller than this many pixels, or not bold, needs normal; larger bold text needs large.
    static constexpr double normal = 4.5;
    static constexpr double large = 3.0;

    // The relative luminance of an sRGB colour, its alpha ignored.
    static double luminance(const QColor &color);
    // A translucent colour laid over an opaque background, as one opaque colour.
    static QColor over(const QColor &top, const QColor &bottom);
    // The ratio of two colours, each laid over background first when translucent.
    static double ratio(const QColor &a, const QColor &b, const QColor &background = Qt::white);

    // color with its hue and saturation kept and its lightness moved the least (darker when against
    // is the lighter one, else lighter) so that it reaches minimum against against; unchanged when
    // it already does.
    static QColor meet(const QColor &color, const QColor &against, double minimum);
    // color with its alpha raised the least so that, laid over each background, it reaches minimum.
    static QColor meetOver(const QColor &color, const QList<QColor> &backgrounds, double minimum);
};

// The fill of buttons filled with the accent colour under white text: the accent where it reads,
// else the accent's hue darkened until it does.
namespace Filled {
DynamicColor accent();
QColor accent(Appearance appearance);
// The rail's count badge: its red, darkened until white 10-pixel text reads on it.
QColor badge();
}

