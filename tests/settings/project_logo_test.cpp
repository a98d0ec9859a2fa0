/*
 * Feeds files written to a temporary folder through ProjectLogo::png and judges the returned PNG
 * bytes or error text. The helpers encode an image or build SVG text in memory, write() puts the
 * bytes on disk and returns the path, and decoded() turns a successful result back into an image
 * for size and pixel checks. Two sizing rules run through the expectations: raster images are only
 * shrunk to fit 160 by 160, while SVGs are drawn so that their longer side is 160. Failures split
 * as well: undecodable content gives one fixed text, whereas an SVG that can't be opened reports
 * the file error.
 */
#include "project_logo.h"

#include "form_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class ProjectLogoTest : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        // Truncating lets a loop reuse one name, as the SVG cases do with art.svg, without
        // leftovers from a longer earlier file. The QFile closes as it goes out of scope, so the
        // bytes are flushed before the caller uses the path.
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    QString save(const QString &name, const QImage &image, const char *format)
    {
        // Encoding goes through memory, where no file name exists to infer a type from, so the
        // format must be passed. This also keeps the content independent of the extension:
        // UPPER.TIF is still written as TIFF.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format)) << format;
        return write(name, bytes);
    }

    // Each test gets a new fixture and so its own folder, which is removed with its contents when
    // the fixture is destroyed.
    QTemporaryDir dir;
};

QImage decoded(const ProjectLogo::Result &result)
{
    // These expectations don't stop the test. After a failure the returned image may be null, with
    // size 0 by 0, so check the size before reading pixels.
    EXPECT_FALSE(result.error) << result.error.value_or(QString()).toStdString();
    EXPECT_TRUE(result.png.startsWith("\x89PNG\r\n\x1a\n"));
    return QImage::fromData(result.png, "PNG");
}

// A JPEG whose EXIF data tells viewers to turn it 90 degrees clockwise.
QByteArray rotatedJpeg(const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    // Big-endian TIFF header, one IFD entry: Orientation (0x0112), SHORT, 1, value 6.
    const QByteArray tiff = QByteArray("MM\x00\x2a\x00\x00\x00\x08", 8) + QByteArray("\x00\x01", 2)
        + QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00", 12) + QByteArray("\x00\x00\x00\x00", 4);
    // Explicit lengths are needed because the data holds zero bytes, at which a plain C string
    // would end.
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    // A JPEG segment's length counts its own two bytes but not the marker. Here the payload is 6 +
    // 26 = 32 bytes, so 34 is stored, high byte first, as 0x00 0x22.
    const int length = int(payload.size()) + 2;
    QByteArray app1("\xff\xe1", 2);
    app1.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    // The segment goes straight after the two-byte start-of-image marker, ahead of everything the
    // encoder wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// An empty width or height leaves that attribute out altogether, which is how the viewBox-only
// case is made. The extra text is pasted straight after the last attribute, so it must begin with
// its own space.
QByteArray svg(const QString &width, const QString &height, const QString &extra = QString())
{
    QString root = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"");
    if (!width.isEmpty())
        root += QStringLiteral(" width=\"%1\"").arg(width);
    if (!height.isEmpty())
        root += QStringLiteral(" height=\"%1\"").arg(height);
    return (root + extra + QStringLiteral("><rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#3070d0\"/></svg>"))
        .toUtf8();
}

TEST_F(ProjectLogoTest, RasterImagesShrinkToFitAndNeverGrow)
{
    struct Case {
        const char *name;
        QSize size;
        const char *format;
        QSize expected;
    };
    // Scaling uses the longer side and rounds the other: 30 by 3000 gives 1.6, hence 2 by 160. A
    // side never drops to zero: 5000 by 1 would give 0.03 and is held at 1. The 64 by 64 and 160
    // by 100 images already fit and keep their size.
    const Case cases[] = {
        {"photo.jpg", {4000, 3000}, "JPEG", {160, 120}},
        {"small.png", {64, 64}, "PNG", {64, 64}},
        {"edge.png", {160, 100}, "PNG", {160, 100}},
        {"tall.png", {30, 3000}, "PNG", {2, 160}},
        {"line.png", {5000, 1}, "PNG", {160, 1}},
        {"scan.tiff", {400, 200}, "TIFF", {160, 80}},
        {"UPPER.TIF", {200, 400}, "TIFF", {80, 160}},
        {"web.webp", {320, 320}, "WEBP", {160, 160}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = save(QString::fromLatin1(c.name), twoTone(c.size), c.format);
        const QImage image = decoded(ProjectLogo::png(path));
        EXPECT_EQ(image.size(), c.expected);
    }
}

TEST_F(ProjectLogoTest, TiffAndWebpReadThroughThePlugins)
{
    // Asking Qt directly makes a missing image plugin show up by name, apart from any fault in the
    // scaling.
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    EXPECT_TRUE(formats.contains("tiff"));
    EXPECT_TRUE(formats.contains("webp"));
}

TEST_F(ProjectLogoTest, OrientationTagTurnsThePhotoUpright)
{
    // Stored 400 by 300 with red on top; shown turned clockwise, red is on the right.
    const QString path = write(QStringLiteral("sideways.jpg"), rotatedJpeg(twoTone({400, 300})));
    const QImage image = decoded(ProjectLogo::png(path));
    // Turning 400 by 300 gives 300 by 400, which shrinks to 120 by 160. Scaling without the turn
    // would give 160 by 120. Stopping here on a mismatch keeps the pixel reads below inside the
    // image.
    ASSERT_EQ(image.size(), QSize(120, 160));
    // Samples sit 10 pixels or so from the left and right edges, well away from the colour
    // boundary, and the loose thresholds allow for JPEG loss and smoothing.
    EXPECT_GT(qRed(image.pixel(110, 80)), 200);
    EXPECT_LT(qBlue(image.pixel(110, 80)), 60);
    EXPECT_GT(qBlue(image.pixel(10, 80)), 200);
}

TEST_F(ProjectLogoTest, SvgDrawnWithItsLongerSideAt160)
{
    struct Case {
        QString width;
        QString height;
        QString extra;
        QSize expected;
    };
    // Only the proportions of the declared size matter, so 24 by 24 grows to 160 and 18pt by 9pt
    // keeps its 2 to 1 shape. Fractions count until the final rounding: 24.5 by 10 gives 65.3,
    // hence 65, where cutting 24.5 to 24 would give 67. With absent or percentage sizes the
    // viewBox supplies the shape, so 50 by 10 becomes 160 by 32.
    const Case cases[] = {
        {"24", "24", {}, {160, 160}},
        {"300", "100", {}, {160, 53}},
        {"1", "1000", {}, {1, 160}},
        {"24.5", "10", {}, {160, 65}},
        {"18pt", "9pt", {}, {160, 80}},
        {{}, {}, " viewBox=\"0 0 40.5 81\"", {80, 160}},
        {"100%", "100%", " viewBox=\"0 0 50 10\"", {160, 32}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.width + "x" + c.height + c.extra).toStdString());
        const QString path = write(QStringLiteral("art.svg"), svg(c.width, c.height, c.extra));
        const QImage image = decoded(ProjectLogo::png(path));
        EXPECT_EQ(image.size(), c.expected);
        // The rectangle covers the whole drawing, so this checks that the image format keeps an
        // alpha channel even when no pixel needs it.
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

TEST_F(ProjectLogoTest, SvgKeepsTransparencyAndCapitalExtensionTakesTheSvgPath)
{
    const QByteArray art = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                           "<circle cx=\"12\" cy=\"12\" r=\"6\" fill=\"#ff0000\"/></svg>";
    // The raster reader would keep 24 by 24; the SVG path draws at 160.
    const QImage image = decoded(ProjectLogo::png(write(QStringLiteral("LOGO.SVG"), art)));
    ASSERT_EQ(image.size(), QSize(160, 160));
    // The scale is 160 / 24, so the circle of radius 6 becomes about 40 pixels around (80, 80).
    // The corner lies outside it and must stay fully transparent, while the centre must be opaque
    // red.
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(image.pixel(80, 80)), 255);
    EXPECT_GT(qRed(image.pixel(80, 80)), 240);
}

TEST_F(ProjectLogoTest, UnreadableFilesGiveTheUnreadableText)
{
    const QString unreadable = ProjectLogo::description(ProjectLogo::LogoError::unreadable);
    EXPECT_EQ(unreadable, QStringLiteral("This image couldn\u2019t be opened. Choose a valid PNG, JPEG, HEIC, TIFF, WebP, "
                                         "or SVG file."));
    EXPECT_EQ(ProjectLogo::description(ProjectLogo::LogoError::encoding),
              QStringLiteral("Vantlo couldn\u2019t create the logo. Try exporting the image as a PNG first."));
    // The literal is split after \x18 because the f of ftyp is a hex digit and would otherwise
    // join the escape. The header is 24 bytes, matching the 0x18 it declares, and only zeros
    // follow, so the file looks like HEIC but holds no picture.
    const QByteArray heic = QByteArray("\x00\x00\x00\x18" "ftypheic\x00\x00\x00\x00" "mif1heic", 24) + QByteArray(64, '\0');
    // The inputs cover text under an image extension, a header without content, an empty file, a
    // zero width, and a width of 1e400, which is beyond the range of a double.
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("x.png"), "hello"},
        {QStringLiteral("photo.heic"), heic},
        {QStringLiteral("empty.jpg"), QByteArray()},
        {QStringLiteral("bad.svg"), "hello"},
        {QStringLiteral("zero.svg"), svg("0", "10")},
        {QStringLiteral("huge.svg"), svg("1e400", "10")},
    };
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        const ProjectLogo::Result result = ProjectLogo::png(write(name, bytes));
        // The error is optional, and an empty optional never equals a string, so an unexpected
        // success fails here too.
        EXPECT_EQ(result.error, unreadable);
        EXPECT_TRUE(result.png.isEmpty());
    }
    EXPECT_EQ(ProjectLogo::png(dir.filePath(QStringLiteral("missing.png"))).error, unreadable);
}

TEST_F(ProjectLogoTest, SvgReadErrorPassesThrough)
{
    // A folder with an .svg name exists but can't be opened as a file, whatever the user's
    // permissions. That forces a read error instead of a parsing error.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("x.svg")));
    QFile folder(dir.filePath(QStringLiteral("x.svg")));
    ASSERT_FALSE(folder.open(QIODevice::ReadOnly));
    const ProjectLogo::Result result = ProjectLogo::png(folder.fileName());
    ASSERT_TRUE(result.error);
    // The failed open above left the system's message in folder, and the logo code must hand back
    // that same text.
    EXPECT_EQ(*result.error, folder.errorString());
    EXPECT_NE(*result.error, ProjectLogo::description(ProjectLogo::LogoError::unreadable));

    // A missing SVG reports its file error, unlike the missing PNG in the previous test, which
    // gets the general text.
    const ProjectLogo::Result missing = ProjectLogo::png(dir.filePath(QStringLiteral("gone.svg")));
    ASSERT_TRUE(missing.error);
    EXPECT_NE(*missing.error, ProjectLogo::description(ProjectLogo::LogoError::unreadable));
}

TEST_F(ProjectLogoTest, FilterNamesEveryTypeInBothCases)
{
    const QString filter = ProjectLogo::nameFilter();
    for (const char *ext : {"png", "jpg", "jpeg", "heic", "tif", "tiff", "webp", "svg"}) {
        const QString lower = QString::fromLatin1(ext);
        // The character after the extension has to be a space or closing bracket, otherwise *.tiff
        // would satisfy the search for *.tif.
        EXPECT_TRUE(filter.contains(QStringLiteral("*.") + lower + QLatin1Char(' '))
                    || filter.contains(QStringLiteral("*.") + lower + QLatin1Char(')')))
            << ext;
        EXPECT_TRUE(filter.contains(QStringLiteral("*.") + lower.toUpper())) << ext;
    }
}

} // namespace

// An SVG that reaches for other files renders without them: a red PNG beside it, referenced in every
// way the renderer might follow, never shows; the drawing's own and inline parts still do.
TEST_F(ProjectLogoTest, AnSvgReadsNothingOutsideItsFile)
{
    QImage red(40, 40, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    const QString secret = save(QStringLiteral("secret.png"), red, "PNG");
    const QString secretUrl = QUrl::fromLocalFile(secret).toString();
    // Relative references would resolve beside the secret.
    const QString working = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QByteArray green;
    {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(QColor(0, 200, 0));
        QBuffer buffer(&green);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QString inlineGreen = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(green.toBase64());
    const QString head = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                        "width=\"40\" height=\"40\">");
    struct Case {
        const char *name;
        QString body;
        // Left empty by most cases. It goes before the root element because a DOCTYPE is only
        // valid there.
        QString prologue = QString();
    };
    const Case cases[] = {
        {"absolute path", QStringLiteral("<image x=\"0\" y=\"0\" width=\"40\" height=\"40\" xlink:href=\"%1\"/>").arg(secret)},
        {"href", QStringLiteral("<image x=\"0\" y=\"0\" width=\"40\" height=\"40\" href=\"%1\"/>").arg(secret)},
        {"file URL", QStringLiteral("<image x=\"0\" y=\"0\" width=\"40\" height=\"40\" xlink:href=\"%1\"/>").arg(secretUrl)},
        {"relative path", QStringLiteral("<image x=\"0\" y=\"0\" width=\"40\" height=\"40\" xlink:href=\"secret.png\"/>")},
        {"xml:base", QStringLiteral("<g xml:base=\"%1/\"><image x=\"0\" y=\"0\" width=\"40\" height=\"40\" "
                                    "xlink:href=\"secret.png\"/></g>").arg(dir.path())},
        {"external entity", QStringLiteral("<image x=\"0\" y=\"0\" width=\"40\" height=\"40\" xlink:href=\"&where;\"/>"),
         QStringLiteral("<!DOCTYPE svg [<!ENTITY where SYSTEM \"%1\">]>").arg(secret)},
        {"vector data URI", QStringLiteral("<image x=\"0\" y=\"0\" width=\"40\" height=\"40\" xlink:href=\"data:image/svg+xml;base64,%1\"/>")
                                .arg(QString::fromLatin1((head + QStringLiteral("<image width=\"40\" height=\"40\" xlink:href=\"%1\"/></svg>")
                                                                      .arg(secret)).toUtf8().toBase64()))},
    };
    for (const Case &c : cases) {
        // The inline image and the drawing's own rectangle stay.
        const QByteArray bytes = (c.prologue + head + c.body
                                  + QStringLiteral("<image x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"%1\"/>").arg(inlineGreen)
                                  + QStringLiteral("<rect x=\"30\" y=\"30\" width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>"))
                                     .toUtf8();
        const ProjectLogo::Result result = ProjectLogo::png(write(QStringLiteral("logo.svg"), bytes));
        if (result.error) {
            // Refusing the whole file is as good as leaving the reference out.
            EXPECT_EQ(*result.error, ProjectLogo::description(ProjectLogo::LogoError::unreadable)) << c.name;
            // decoded() treats any error as a failure, so a refused file must not reach it.
            continue;
        }
        const QImage image = decoded(result);
        ASSERT_EQ(image.size(), QSize(160, 160)) << c.name;
        // Red is counted over the whole image, so a partly drawn reference is noticed too. The
        // green and blue parts have no red of their own and can't add to the count.
        int redPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                redPixels += QColor(image.pixel(x, y)).red() > 200 ? 1 : 0;
        EXPECT_EQ(redPixels, 0) << c.name;
        // The 40-unit drawing is scaled by 4, so the green square covers pixels 0 to 40 and the
        // blue one 120 to 160. Both samples fall well inside.
        EXPECT_GT(QColor(image.pixel(20, 20)).green(), 150) << c.name;
        EXPECT_GT(QColor(image.pixel(150, 150)).blue(), 200) << c.name;
    }
    // The same file's red reaches the logo when it is inline: the check above can see it.
    QDir::setCurrent(working);
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString inlineRed = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(file.readAll().toBase64());
    const QImage shown = decoded(ProjectLogo::png(write(QStringLiteral("inline.svg"),
        (head + QStringLiteral("<image x=\"0\" y=\"0\" width=\"40\" height=\"40\" xlink:href=\"%1\"/></svg>").arg(inlineRed)).toUtf8())));
    EXPECT_GT(QColor(shown.pixel(80, 80)).red(), 200);
}
