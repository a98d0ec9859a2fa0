/*
 * Hands LogoImage bytes that are PNG, SVG or no image at all, and checks the decoded size, the
 * number of cache entries and the rendered pixels. The cache is static and outlives a single
 * widget, so the fixture empties it before each LogoImage test and the counts start from zero.
 * Pixel probes can use widget coordinates, since render() draws at a device pixel ratio of 1. The
 * style sheet test works on text instead: it passes an SVG to SvgDocument::selfContained and
 * searches the returned bytes.
 */
#include "logo_image.h"
#include "svg_document.h"

#include "look_fixture.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LogoImageTest : public LookTest {
protected:
    void SetUp() override
    {
        // The override hides the base version, so it has to be called here or the test would not
        // start in light appearance.
        LookTest::SetUp();
        LogoImage::clearCache();
    }
};

TEST_F(LogoImageTest, IdenticalBytesShareOneEntry)
{
    const QByteArray bytes = pngBytes(QSize(20, 10), Qt::blue);
    // Two projects with byte-identical logos: separate buffers, same content.
    const QByteArray first(bytes.constData(), bytes.size());
    // This constructor copies the bytes, while assigning one QByteArray to another would share the
    // buffer. Different addresses mean that a single cache entry can only come from comparing
    // content.
    const QByteArray second(bytes.constData(), bytes.size());
    ASSERT_NE(first.constData(), second.constData());
    LogoImage a(first);
    LogoImage b(second);
    ASSERT_TRUE(LogoImage::image(first));
    ASSERT_TRUE(LogoImage::image(second));
    EXPECT_EQ(LogoImage::cacheCount(), 1);
    EXPECT_TRUE(a.showsImage());
    EXPECT_FALSE(a.property("symbol").isValid());
    EXPECT_EQ(LogoImage::image(first)->size(), QSize(20, 10));

    // Same size but another colour gives different bytes, hence a second entry.
    LogoImage c(pngBytes(QSize(20, 10), Qt::red));
    EXPECT_EQ(LogoImage::cacheCount(), 2);
}

TEST_F(LogoImageTest, BytesThatAreNoImageShowFolder)
{
    // Plain text, no bytes, a PNG signature with nothing behind it, and a PNG cut inside its
    // header chunk: the signature and that chunk take 8 + 25 = 33 bytes, and 30 are kept.
    for (const QByteArray &bytes : {QByteArray("hello, world"), QByteArray(), QByteArray("\x89PNG\r\n\x1a\n", 8),
                                    pngBytes(QSize(4, 4), Qt::red).left(30)}) {
        LogoImage logo(bytes);
        EXPECT_FALSE(logo.showsImage());
        EXPECT_EQ(logo.property("symbol").toString(), QStringLiteral("folder"));
        EXPECT_FALSE(LogoImage::image(bytes));
    }
    EXPECT_EQ(LogoImage::cacheCount(), 0); // failures are not cached

    // The folder is drawn, fitted into the frame.
    LogoImage logo(QByteArray("hello"));
    logo.resize(40, 40);
    logo.show();
    const QImage image = render(&logo);
    // Each comparison adds 0 or 1, so this counts the pixels that are more than half opaque. Over
    // 60 of the 1600 shows that a shape is there without fixing its outline.
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            drawn += qAlpha(image.pixel(x, y)) > 128;
    EXPECT_GT(drawn, 60);

    // New bytes that decode replace the folder.
    logo.setData(pngBytes(QSize(4, 4), Qt::red));
    EXPECT_TRUE(logo.showsImage());
    EXPECT_FALSE(logo.property("symbol").isValid());
}

TEST_F(LogoImageTest, CacheHoldsAtMost128)
{
    // The red value differs in each round, so these are 140 distinct contents and the limit has to
    // drop some.
    for (int i = 0; i < 140; ++i)
        ASSERT_TRUE(LogoImage::image(pngBytes(QSize(2, 2), QColor(i, 0, 0))));
    EXPECT_EQ(LogoImage::cacheCount(), LogoImage::cacheLimit);
}

TEST_F(LogoImageTest, LargeImagesDecodeScaledDown)
{
    const std::optional<QImage> image = LogoImage::image(pngBytes(QSize(2000, 1000), Qt::green));
    ASSERT_TRUE(image);
    // The longer side comes down to decodedSide and the 2:1 shape is kept.
    EXPECT_EQ(image->size(), QSize(LogoImage::decodedSide, LogoImage::decodedSide / 2));
}

TEST_F(LogoImageTest, ShownAspectFit)
{
    // The smaller of 40/100 and 40/50 is the scale, 0.4, which gives 40 by 20 and leaves (40 - 20)
    // / 2 = 10 above. In the next line the height already fits, so the scale is 1 and 15 is left
    // on each side.
    EXPECT_EQ(LogoImage::fitted(QSizeF(100, 50), QRectF(0, 0, 40, 40)), QRectF(0, 10, 40, 20));
    EXPECT_EQ(LogoImage::fitted(QSizeF(10, 40), QRectF(0, 0, 40, 40)), QRectF(15, 0, 10, 40));

    LogoImage logo(pngBytes(QSize(100, 50), QColor(200, 0, 0)));
    logo.resize(40, 40);
    logo.show();
    const QImage image = render(&logo);
    // The picture covers rows 10 to 29: the first two probes lie inside it, rows 5 and 34 in the
    // clear bands.
    EXPECT_TRUE(colorNear(image.pixelColor(20, 20), QColor(200, 0, 0)));
    EXPECT_TRUE(colorNear(image.pixelColor(1, 11), QColor(200, 0, 0)));
    EXPECT_EQ(qAlpha(image.pixel(20, 5)), 0); // not cropped, not stretched
    EXPECT_EQ(qAlpha(image.pixel(20, 34)), 0);
}

} // namespace

namespace {

// Stored vector bytes (a library edited by hand) draw without the file they point at.
TEST_F(LogoImageTest, StoredSvgBytesReadNoOtherFile)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes(QSize(40, 40), Qt::red));
    // Closing flushes the buffered write, so the PNG is complete on disk before the SVG points at
    // it.
    file.close();
    // The image element follows the rectangle and has its size, so reading the linked file would
    // turn the centre red.
    const QByteArray svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                          "width=\"40\" height=\"40\"><rect width=\"40\" height=\"40\" fill=\"#0000ff\"/>"
                                          "<image width=\"40\" height=\"40\" xlink:href=\"%1\"/></svg>")
                               .arg(secret)
                               .toUtf8();
    const std::optional<QImage> image = LogoImage::decode(svg);
    ASSERT_TRUE(image);
    EXPECT_EQ(QColor(image->pixel(20, 20)), QColor(Qt::blue));
    // Compressed or broken vector bytes are no image.
    EXPECT_FALSE(LogoImage::decode(svg.left(svg.size() - 3)));
}

} // namespace

// A style sheet is judged whole: a comment or CDATA section splitting an outside link or an
// import does not let it through, while a local one stays.
TEST(SvgDocumentTest, StyleSheetsSplitByCommentsOrCdataStillLoseOutsideLinks)
{
    // Wraps the style in a small document. If no result comes back, the expectation reports it and
    // the caller gets empty bytes instead of reading an empty optional.
    const auto clean = [](const char *style) {
        const QByteArray svg = QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><style>") + style
                               + "</style><rect class=\"a\" width=\"4\" height=\"4\"/></svg>";
        const std::optional<QByteArray> out = SvgDocument::selfContained(svg);
        EXPECT_TRUE(out);
        return out.value_or(QByteArray());
    };
    for (const char *style : {".a{fill:ur<!--x-->l(http://evil/x)}", "@im<![CDATA[port 'http://evil/x';]]>",
                              ".a{fill:url(http://evil/x)}", "@import 'http://evil/x';"}) {
        SCOPED_TRACE(style);
        const QByteArray out = clean(style);
        EXPECT_FALSE(out.contains("evil")) << out.toStdString();
        // The drawing must survive, or an emptied document would pass as one without the link.
        EXPECT_TRUE(out.contains("<rect"));
    }
    EXPECT_TRUE(clean(".a{fill:url(#g)}").contains("url(#g)"));
    EXPECT_TRUE(clean("<![CDATA[.a > b{fill:red}]]>").contains("fill:red"));
}
