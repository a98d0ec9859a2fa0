#pragma once

#include "colors.h"

#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QWidget>

class QPainter;

// Symbol images by their design names ("play.fill", "checklist"): drawn from the
// freedesktop icon theme where a name maps to a themed symbolic icon, otherwise
// by a small drawing of our own. Widgets showing one carry property("symbol").
class Symbols final {
public:
    Symbols() = delete;

    // Every design name this module draws.
    static const QStringList &names();
    static bool contains(const QString &name);

    // The freedesktop icon standing for name, or empty when none fits.
    static QString themeName(const QString &name);
    // Whether the current icon theme supplies name.
    static bool fromTheme(const QString &name);

    // The side of the square a symbol takes at a font size of fontPixels.
    static double side(double fontPixels) { return fontPixels * 1.25; }

    // The symbol in color on a transparent image of pixelSize (device pixels).
    static QImage image(const QString &name, const QSize &pixelSize, const QColor &color);
    // The symbol drawn centred and fitted into rect.
    static void paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color);
    // An icon of the symbol, in color resolved for the application's appearance.
    static QIcon icon(const QString &name, const DynamicColor &color = Color::system(SystemColor::label));

    // Marks object as showing name.
    static void mark(QObject *object, const QString &name);
};

// A symbol image on its own.
class SymbolView final : public QWidget {
    Q_OBJECT

public:
    explicit SymbolView(const QString &name = QString(), double fontPixels = 16, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    void setColor(const DynamicColor &color);
    DynamicColor color() const { return m_color; }
    void setFontPixels(double fontPixels);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    DynamicColor m_color = Color::system(SystemColor::label);
    double m_fontPixels;
};
