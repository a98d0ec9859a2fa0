// Renders the application's icon into an icon theme tree:
// vantlo_icons <folder> <name> writes <folder>/hicolor/<n>x<n>/apps/<name>.png
// for the usual sizes and <folder>/hicolor/scalable/apps/<name>.svg.
#include "app_logo.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <name>\n", argv[0]);
        return 2;
    }
    // The platform is read when QGuiApplication is constructed, so the default must be set before
    // it; offscreen needs no display. A platform the caller has set stays in force.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    const QString name = QString::fromLocal8Bit(argv[2]);

    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        // For size 16 both %1 marks become 16, giving 16x16/apps. mkpath() also succeeds for a
        // folder that exists, so the tool can run again over its own output. The first failure
        // ends the run and leaves the sizes already written in place.
        const QString dir = folder + QStringLiteral("/%1x%1/apps").arg(size);
        if (!QDir().mkpath(dir) || !AppLogo::image(size).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "%s: cannot write the %d-pixel icon in %s\n", argv[0], size, qPrintable(dir));
            return 1;
        }
    }

    const QString dir = folder + QStringLiteral("/scalable/apps");
    QDir().mkpath(dir);
    QSvgGenerator svg;
    svg.setFileName(dir + QLatin1Char('/') + name + QStringLiteral(".svg"));
    svg.setSize(QSize(128, 128));
    svg.setViewBox(QRect(0, 0, 128, 128));
    svg.setTitle(QStringLiteral("Vantlo"));
    QPainter painter;
    // begin() opens the file, so a folder that could not be made is reported here too.
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "%s: cannot write the scalable icon in %s\n", argv[0], qPrintable(dir));
        return 1;
    }
    AppLogo::paint(&painter, QRectF(0, 0, 128, 128));
    // Ending the painter makes the generator finish the SVG document.
    painter.end();
    return 0;
}
