/*
 * Converts an image file into the PNG bytes of a logo, or into a text that tells the user why it
 * failed. The extension of the path picks one of two branches: raster files are decoded and shrunk
 * if needed, SVG files are drawn from their vectors at full logo size. Both branches end in the
 * same PNG encoder, and a failure comes back as a result with empty bytes and an error text. The
 * dialog helper runs this conversion on the chosen file and hands the result to its callback.
 */
#include "project_logo.h"

#include "svg_document.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QStandardPaths>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cmath>

namespace {

ProjectLogo::Result failure(ProjectLogo::LogoError error)
{
    return {QByteArray(), ProjectLogo::description(error)};
}

ProjectLogo::Result encoded(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return failure(ProjectLogo::LogoError::encoding);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return failure(ProjectLogo::LogoError::encoding);
    buffer.close();
    return {bytes, std::nullopt};
}

// Asks the decoder for a small image up front, which can spare the memory of a huge photo, and
// checks the size again after decoding.
ProjectLogo::Result raster(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The stored size, before the orientation turns it.
    const QSize stored = reader.size();
    if (stored.isValid()) {
        // fitted() treats width and height alike, so it does not matter that the turn comes later:
        // a stored 4000 by 3000 photo with a quarter turn is scaled to 160 by 120 and comes out as
        // 120 by 160.
        const QSize target = ProjectLogo::fitted(stored);
        if (target != stored)
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return failure(ProjectLogo::LogoError::unreadable);
    // A reader that knew no size beforehand decoded the full image.
    const QSize target = ProjectLogo::fitted(image.size());
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return encoded(image);
}

// An absolute SVG length in pixels (the renderer's units); none for a relative or bad one.
std::optional<double> svgLength(QStringView text)
{
    // Only a bare number or one with an absolute unit matches, so "50%", "2em" and a missing
    // attribute all give none.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)\s*(px|pt|pc|mm|cm|in)?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // An overflow reads as infinite, which makes the size unusable.
    const double value = match.captured(1).toDouble(&ok);
    if (!ok && !std::isinf(value))
        return std::nullopt;
    // The factors follow 90 pixels to the inch: 2in gives 180 and 72pt gives 90. Without a unit
    // the capture is empty and the number counts as pixels.
    const QString unit = match.captured(2);
    if (unit == QLatin1String("pt"))
        return value * 1.25;
    if (unit == QLatin1String("pc"))
        return value * 15;
    if (unit == QLatin1String("mm"))
        return value * 3.543307;
    if (unit == QLatin1String("cm"))
        return value * 35.43307;
    if (unit == QLatin1String("in"))
        return value * 90;
    return value;
}

// The root element's width and height when both are absolute lengths.
std::optional<QSizeF> rootSize(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The first start element is the root, so the search ends here whether or not it carries
        // usable lengths.
        const QXmlStreamAttributes attributes = xml.attributes();
        const std::optional<double> width = svgLength(attributes.value(QLatin1String("width")));
        const std::optional<double> height = svgLength(attributes.value(QLatin1String("height")));
        if (width && height)
            return QSizeF(*width, *height);
        return std::nullopt;
    }
    return std::nullopt;
}

// File errors pass on the system's own text; content that cannot be drawn gives one of the fixed
// LogoError texts.
ProjectLogo::Result vector(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QByteArray(), file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {QByteArray(), file.errorString()};
    // Nothing outside the chosen file is read.
    const std::optional<QByteArray> safe = SvgDocument::selfContained(bytes);
    if (!safe)
        return failure(ProjectLogo::LogoError::unreadable);
    const QByteArray &data = *safe;

    QSvgRenderer renderer(data);
    if (!renderer.isValid())
        return failure(ProjectLogo::LogoError::unreadable);
    // The renderer's own default size is truncated to whole pixels.
    const QSizeF natural = rootSize(data).value_or(renderer.viewBoxF().size());
    // A natural size of 24.5 by 10 takes 160 by 65 pixels; truncated to 24 by 10 it would take 160
    // by 67 and look stretched.
    const QSize pixels = ProjectLogo::svgPixels(natural.width(), natural.height());
    if (pixels.isEmpty())
        return failure(ProjectLogo::LogoError::unreadable);

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return failure(ProjectLogo::LogoError::encoding);
    // A new QImage holds uninitialised memory, which would show wherever the drawing leaves the
    // background open.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!painter.isActive())
        return failure(ProjectLogo::LogoError::encoding);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels.width(), pixels.height()));
    // The painter has to let go of the image before it is encoded.
    painter.end();
    return encoded(image);
}

} // namespace

QString ProjectLogo::description(LogoError error)
{
    switch (error) {
    case LogoError::unreadable:
        return QStringLiteral("This image couldn\u2019t be opened. Choose a valid PNG, JPEG, HEIC, TIFF, WebP, or SVG "
                              "file.");
    case LogoError::encoding:
        return QStringLiteral("Vantlo couldn\u2019t create the logo. Try exporting the image as a PNG first.");
    }
    return {};
}

// Keeps the proportions: 1000 by 500 becomes 160 by 80. The floor of 1 matters for thin images, as
// 1000 by 2 would otherwise round to a height of 0.
QSize ProjectLogo::fitted(const QSize &size)
{
    if (size.width() <= side && size.height() <= side)
        return size;
    const double scale = double(side) / std::max(size.width(), size.height());
    return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}

// Unlike fitted() this also enlarges, since vectors lose nothing by it: 24 by 12 becomes 160 by
// 80.
QSize ProjectLogo::svgPixels(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return {};
    const double scale = side / std::max(width, height);
    // A positive but minute length such as 1e-320 makes the division overflow to infinity.
    if (!std::isfinite(scale))
        return {};
    // std::round takes halves away from zero.
    const double w = std::max(1.0, std::round(width * scale));
    const double h = std::max(1.0, std::round(height * scale));
    return {int(w), int(h)};
}

// The extension alone decides; the content is not looked at here.
ProjectLogo::Result ProjectLogo::png(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("svg"))
        return vector(path);
    return raster(path);
}

QString ProjectLogo::nameFilter()
{
    QStringList patterns;
    for (const char *extension : {"png", "jpg", "jpeg", "heic", "tif", "tiff", "webp", "svg"}) {
        const QString lower = QString::fromLatin1(extension);
        patterns << QStringLiteral("*.") + lower << QStringLiteral("*.") + lower.toUpper();
    }
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString ProjectLogo::startFolder()
{
    // The platform may name a folder that does not exist, hence the check on disk.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

QFileDialog *ProjectLogo::select(QWidget *parent, std::function<void(std::optional<Result>)> done)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Choose Project Logo"));
    dialog->setObjectName(QStringLiteral("logoDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    dialog->setNameFilter(nameFilter());
    dialog->setDirectory(startFolder());
    // finished comes for accepting and cancelling alike, so done is called in both cases. The
    // conversion runs inside this handler, before done.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty()) {
            done(std::nullopt);
            return;
        }
        done(png(files.first()));
    });
    // open() returns at once; the dialog deletes itself on closing, so callers must not keep the
    // pointer beyond that.
    dialog->open();
    return dialog;
}
