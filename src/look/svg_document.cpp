/*
 * Copies an SVG token by token from a stream reader to a stream writer and filters links on the
 * way. Attributes pass one at a time through keeps(), while the text of a style element is
 * collected and judged as one string before it is written. Nothing is returned until the reader
 * has reached the end without an error, so a partly written copy is discarded with the failed
 * input.
 */
#include "svg_document.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// A data: URI whose bytes are no vector image (one could carry links of its own).
bool isRasterData(QStringView uri)
{
    const qsizetype comma = uri.indexOf(QLatin1Char(','));
    // Without a comma there is no payload to inspect, so the URI is refused.
    if (comma < 0)
        return false;
    const QStringView header = uri.first(comma);
    const QByteArray payload = uri.sliced(comma + 1).toUtf8();
    const QByteArray bytes = header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
        ? QByteArray::fromBase64(payload)
        : QByteArray::fromPercentEncoding(payload);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format comes from the bytes, not from the media type in the header: SVG text labelled
    // image/png is still judged as what it is. An empty format, where no image plugin knows the
    // bytes, is refused too, and the prefix test also covers svgz.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    return !format.isEmpty() && !format.startsWith("svg");
}

bool isLocalReference(QStringView value)
{
    const QStringView trimmed = value.trimmed();
    if (trimmed.startsWith(QLatin1Char('#')))
        return true;
    return trimmed.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) && isRasterData(trimmed);
}

// Every url(...) in the value points into the document.
bool urlsAreLocal(QStringView value)
{
    // The capture skips an opening quote and ends at a quote or bracket: url( '#a' ) yields #a,
    // which passes. A value without any url( has no match and passes, while an empty url() yields
    // an empty capture and fails.
    static const QRegularExpression url(QStringLiteral(R"(url\s*\(\s*['"]?([^'")]*))"),
                                        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = url.globalMatch(value);
    while (it.hasNext()) {
        if (!it.next().capturedView(1).trimmed().startsWith(QLatin1Char('#')))
            return false;
    }
    return true;
}

bool keeps(const QXmlStreamAttribute &attribute)
{
    const QStringView name = attribute.qualifiedName();
    // xml:base would change what even a plain #a is resolved against.
    if (name == QLatin1String("xml:base"))
        return false;
    // name() is the local part, so xlink:href is tested as well as href.
    if (attribute.name() == QLatin1String("href") || attribute.name() == QLatin1String("src"))
        return isLocalReference(attribute.value());
    return urlsAreLocal(attribute.value());
}

} // namespace

std::optional<QByteArray> SvgDocument::selfContained(const QByteArray &svg)
{
    QXmlStreamReader in(svg);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    bool inStyle = false;
    // A style sheet's text is judged whole: comments and CDATA sections split it into pieces
    // that could each pass alone. One that links outside the document goes.
    QString styleText;
    // Runs at each tag boundary. Outside a style element the buffer is empty and nothing is
    // written.
    const auto flushStyle = [&] {
        if (!urlsAreLocal(styleText) || styleText.contains(QLatin1String("@import"), Qt::CaseInsensitive))
            styleText.clear();
        if (!styleText.isEmpty())
            writer.writeCharacters(styleText);
        styleText.clear();
    };
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement: {
            // Must precede the new start tag, or the collected text would land inside the child.
            flushStyle();
            writer.writeStartElement(in.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &ns : in.namespaceDeclarations()) {
                writer.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                            : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                      ns.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute &attribute : in.attributes()) {
                // Default attributes come from the DTD, not from the element itself.
                if (!attribute.isDefault() && keeps(attribute))
                    writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            inStyle = in.name() == QLatin1String("style");
            break;
        }
        case QXmlStreamReader::EndElement:
            flushStyle();
            writer.writeEndElement();
            inStyle = false;
            break;
        case QXmlStreamReader::Characters:
            if (inStyle)
                styleText += in.text();
            else if (in.isCDATA())
                writer.writeCDATA(in.text().toString());
            else
                writer.writeCharacters(in.text().toString());
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        default:
            // DTD, entity references, processing instructions and comments are left out.
            break;
        }
    }
    // atEnd() also turns true on an error, so the loop ends for broken input as well and the two
    // cases are told apart here.
    if (in.hasError())
        return std::nullopt;
    return out;
}
