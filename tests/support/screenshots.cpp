/*
 * Draws a widget into PNG files, once per appearance, by swapping the application-wide palette and
 * letting events run before painting. That palette is shared state, so it is kept before the loop
 * and put back afterwards, whatever it was.
 */
#include "screenshots.h"

#include "look.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

QString screenshotFolder()
{
    return QStringLiteral(VANTLO_SCREENSHOTS);
}

void saveScreenshots(QWidget *widget, const QString &page, const QString &state, double ratio)
{
    QDir().mkpath(screenshotFolder());
    const QPalette before = QApplication::palette();
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(Look::palette(appearance));
        QCoreApplication::processEvents();
        if (!widget->isVisible())
            widget->show();
        widget->ensurePolished();
        QCoreApplication::processEvents();
        // At ratio 2 a 400x300 widget gets an 800x600 image, and the device pixel ratio set next
        // keeps painting in 400x300 logical units.
        QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A new QImage starts with uninitialised pixels, so areas the widget leaves unpainted need
        // a colour.
        image.fill(widget->palette().color(QPalette::Window));
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        const QString suffix = ratio == 1 ? QString() : QStringLiteral("@%1x").arg(ratio);
        image.save(screenshotFolder() + QStringLiteral("/%1-%2-%3%4.png")
                                            .arg(page, state,
                                                 appearance == Appearance::light ? QStringLiteral("light")
                                                                                 : QStringLiteral("dark"),
                                                 suffix));
    }
    QApplication::setPalette(before);
    QCoreApplication::processEvents();
}
