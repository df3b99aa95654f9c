/*
 * Decodes picture bytes held in memory, keeping each side within kMaxSide. decodeRaster reads
 * through QImageReader and renderSvg paints a parsed document; both give premultiplied ARGB or an
 * error text. dataUrlPayload only unwraps bytes and does not check that they are a picture.
 */
#include "media/image/ImageDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

ImageDecoder::Result ImageDecoder::decodeRaster(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Scaling within the read keeps the proportions: 8192 x 6144 becomes 4096 x 3072. If the
    // reader cannot tell the size beforehand, the picture is read unscaled.
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {{},
                reader.errorString().isEmpty() ? QStringLiteral("Unreadable picture") : reader.errorString()};
    return {image.convertToFormat(QImage::Format_ARGB32_Premultiplied), {}};
}

ImageDecoder::Result ImageDecoder::renderSvg(const QByteArray& bytes, const QSize& size)
{
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return {{}, QStringLiteral("Unreadable SVG")};
    // Each side is bounded on its own, and at least 1, because a QImage with an empty size is null
    // and cannot be painted on.
    const QSize target = size.boundedTo(QSize(kMaxSide, kMaxSide)).expandedTo(QSize(1, 1));
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(target)));
    painter.end();
    return {image, {}};
}

QSize ImageDecoder::svgDefaultSize(const QByteArray& bytes)
{
    QSvgRenderer renderer(bytes);
    return renderer.isValid() ? renderer.defaultSize() : QSize();
}

bool ImageDecoder::isValidSvg(const QByteArray& bytes)
{
    return QSvgRenderer(bytes).isValid();
}

std::optional<QByteArray> ImageDecoder::dataUrlPayload(const QString& url)
{
    if (!url.startsWith(u"data:", Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = url.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    // Skips the 5 characters of "data:". In "data:image/png;base64,AAAA" the comma is at 21,
    // leaving 16 characters: "image/png;base64".
    const QString header = url.mid(5, comma - 5);
    const QByteArray payload = QByteArray::fromPercentEncoding(url.mid(comma + 1).toUtf8());
    if (!header.endsWith(u";base64", Qt::CaseInsensitive))
        return payload;
    // Percent-decoding came first, as "+" may arrive as "%2B". An invalid character then makes the
    // whole result empty instead of yielding partial bytes.
    auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}
