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

    static const DynamicColor &system(SystemColor color);
    static QColor system(SystemColor color, Appearance appearance);
    // Every system colour with its name, in declaration order.
    static const QList<std::pair<SystemColor, QString>> &systemNames();
};
