#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// Turns picture bytes into something to draw. Pure functions, safe on any thread: the image loader runs
// them on its worker threads so a large JPEG never stalls the ticker.
class ImageDecoder {
public:
    // Larger pictures are scaled down on decoding: more than a 4K screen can show costs memory only.
    static constexpr int kMaxSide = 4096;

    struct Result {
        QImage image;
        QString error; // empty on success
        [[nodiscard]] bool ok() const { return error.isEmpty(); }
    };

    // JPEG, PNG, WebP, GIF (first frame), BMP and whatever else Qt's image plug-ins read, turned as
    // their EXIF orientation says.
    [[nodiscard]] static Result decodeRaster(const QByteArray& bytes);
    // Rasterises an SVG document at `size` device pixels (stretched to it; the caller picks the size).
    [[nodiscard]] static Result renderSvg(const QByteArray& bytes, const QSize& size);
    // The size an SVG document asks for, or an empty size when it names none or is not valid.
    [[nodiscard]] static QSize svgDefaultSize(const QByteArray& bytes);
    [[nodiscard]] static bool isValidSvg(const QByteArray& bytes);
    // The bytes a "data:" URL carries (base64 or percent-encoded), or nothing when it is not one.
    [[nodiscard]] static std::optional<QByteArray> dataUrlPayload(const QString& url);
};
