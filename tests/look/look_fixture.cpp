/*
 * Shared helpers for the widget tests: throwaway preferences, switching the appearance, comparing
 * and blending colours, drawing a widget into an image and making PNG bytes.
 */
#include "look_fixture.h"

#include "look.h"

#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <QWidget>

// Relies on m_dir being declared before m_defaults: the folder exists when the path is built and
// is removed only after the preferences are gone.
TempDefaults::TempDefaults()
    : m_defaults(std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("settings.conf"))))
{
}

void useAppearance(Appearance appearance)
{
    QApplication::setPalette(Look::palette(appearance));
    // Handles whatever the palette change has queued, so callers can check widgets straight away.
    QCoreApplication::processEvents();
}

// Black at alpha 0.25 over white gives 0 * 0.25 + 1 * 0.75 = 0.75 in each channel. The result is
// opaque, and the alpha of bottom is ignored.
QColor over(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

::testing::AssertionResult colorNear(const QColor &actual, const QColor &expected, int tolerance)
{
    if (near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.name(QColor::HexArgb).toStdString() << " is not near "
                                         << expected.name(QColor::HexArgb).toStdString();
}

QImage render(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Leaves out DrawWindowBackground, so pixels the widget does not paint stay transparent and
    // tests can check their alpha.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

QByteArray pngBytes(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
