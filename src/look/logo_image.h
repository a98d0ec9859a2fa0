#pragma once

#include "colors.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <optional>

class QPainter;

// A project logo from its stored image bytes, scaled to fit its frame with its
// aspect ratio kept; bytes that are no image show the symbol "folder".
// Decoded logos are shared by every view in one cache of at most 128 images,
// keyed by the bytes.
class LogoImage final : public QWidget {
    Q_OBJECT

public:
    static constexpr int cacheLimit = 128;
    // Logos decode at most this many pixels on the longer side.
    static constexpr int decodedSide = 512;
    // Images larger than this (in pixels, before scaling) are not decoded.
    static constexpr qint64 pixelLimit = 16LL * 1024 * 1024;

    explicit LogoImage(const QByteArray &data = QByteArray(), QWidget *parent = nullptr);

    QByteArray data() const { return m_data; }
    void setData(const QByteArray &data);
    // False while the "folder" symbol stands in for bytes that do not decode.
    bool showsImage() const;

    // The decoded logo, from the cache or decoded now (and cached); none when the bytes are no image.
    static std::optional<QImage> image(const QByteArray &data);
    // Decodes without the cache.
    static std::optional<QImage> decode(const QByteArray &data);
    // Draws the logo fitted into frame, or the "folder" symbol in symbolColor; returns whether it was the logo.
    static bool paint(QPainter *painter, const QRectF &frame, const QByteArray &data, const QColor &symbolColor);
    // The largest rectangle of size's aspect ratio centred in frame.
    static QRectF fitted(const QSizeF &size, const QRectF &frame);

    static int cacheCount();
    static void clearCache();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QByteArray m_data;
};
