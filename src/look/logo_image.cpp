/*
 * Turns stored image bytes into a logo drawn to fit its frame, with a folder symbol where they do
 * not decode. Widgets and the static paint() both go through image(), which asks the shared cache
 * before it decodes. The symbol mark is set with the data and again at each paint, from the same
 * result.
 */
#include "logo_image.h"

#include "look.h"
#include "svg_document.h"
#include "symbols.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
#include <QPainter>

namespace {

bool isVector(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.format().startsWith("svg");
}

QCache<QByteArray, QImage> &cache()
{
    // Each logo is inserted at cost 1, so the cost limit is a count of images. The cache owns them
    // and drops the least recently used.
    static QCache<QByteArray, QImage> images(LogoImage::cacheLimit);
    return images;
}

} // namespace

LogoImage::LogoImage(const QByteArray &data, QWidget *parent)
    : QWidget(parent)
{
    setData(data);
}

void LogoImage::setData(const QByteArray &data)
{
    m_data = data;
    Symbols::mark(this, showsImage() ? QString() : QStringLiteral("folder"));
    update();
}

bool LogoImage::showsImage() const
{
    return image(m_data).has_value();
}

std::optional<QImage> LogoImage::decode(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    QByteArray bytes = data;
    if (isVector(data)) {
        // Stored vector bytes (a library edited by hand) render without their outside references.
        const std::optional<QByteArray> safe = SvgDocument::selfContained(data);
        if (!safe)
            return std::nullopt;
        bytes = *safe;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // Checked before read(), so an oversized image is refused before its pixels are decoded. The
    // qint64 cast keeps the product from overflowing; 4096 by 4096 just passes, 5000 by 4000 does
    // not.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > pixelLimit)
        return std::nullopt;
    // 2048 by 1024 decodes to 512 by 256; smaller images keep their size.
    if (size.width() > decodedSide || size.height() > decodedSide)
        reader.setScaledSize(size.scaled(decodedSide, decodedSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> LogoImage::image(const QByteArray &data)
{
    if (const QImage *hit = cache().object(data))
        return *hit;
    std::optional<QImage> decoded = decode(data);
    // Only successes are stored; bytes that fail are decoded again at the next call.
    if (decoded)
        cache().insert(data, new QImage(*decoded), 1);
    return decoded;
}

QRectF LogoImage::fitted(const QSizeF &size, const QRectF &frame)
{
    if (size.isEmpty() || frame.isEmpty())
        return {};
    // Scales up as well as down: 200 by 100 in a frame of 50 by 50 becomes 50 by 25, starting 12.5
    // below the top.
    const QSizeF scaled = size.scaled(frame.size(), Qt::KeepAspectRatio);
    return {frame.center().x() - scaled.width() / 2, frame.center().y() - scaled.height() / 2, scaled.width(),
            scaled.height()};
}

bool LogoImage::paint(QPainter *painter, const QRectF &frame, const QByteArray &data, const QColor &symbolColor)
{
    const std::optional<QImage> logo = image(data);
    if (!logo) {
        Symbols::paint(painter, frame, QStringLiteral("folder"), symbolColor);
        return false;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(fitted(logo->size(), frame), *logo);
    painter->restore();
    return true;
}

int LogoImage::cacheCount()
{
    return int(cache().count());
}

void LogoImage::clearCache()
{
    cache().clear();
}

void LogoImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool shown = paint(&p, rect(), m_data, Look::resolve(Color::system(SystemColor::label), this));
    Symbols::mark(this, shown ? QString() : QStringLiteral("folder"));
}
