#include "media/video/VideoFrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <algorithm>
#include <array>
#include <cstdint>

namespace {
// Fixed-point (x256) YCbCr to RGB factors: luma gain, Cr to red, Cb to green, Cr to green, Cb to blue.
struct Coefficients {
    int luma;
    int lumaOffset;
    int crToRed;
    int cbToGreen;
    int crToGreen;
    int cbToBlue;
};

Coefficients coefficientsFor(const QVideoFrameFormat& format)
{
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    // Streams that do not say are taken as BT.709 (HD) unless they are SD sized.
    const bool bt601 =
        format.colorSpace() == QVideoFrameFormat::ColorSpace_BT601 ||
        (format.colorSpace() == QVideoFrameFormat::ColorSpace_Undefined && format.frameHeight() < 720);
    if (bt601)
        return full ? Coefficients{256, 0, 359, 88, 183, 454} : Coefficients{298, 16, 409, 100, 208, 516};
    return full ? Coefficients{256, 0, 403, 48, 120, 475} : Coefficients{298, 16, 459, 55, 136, 541};
}

inline std::uint32_t channel(int v)
{
    return static_cast<std::uint32_t>(std::min(std::max(v >> 8, 0), 255));
}

inline std::uint32_t pixel(int y, int red, int green, int blue)
{
    return 0xff000000u | (channel(y + red) << 16) | (channel(y + green) << 8) | channel(y + blue);
}

// Rows of luma with their chroma, two pixels per chroma sample; chromaStep is 1 for planar chroma and
// 2 for interleaved (NV12). Plain integer arithmetic over a pair of pixels, which the compiler turns
// into vector code (the file is built with -O3): a 1080p picture in a few milliseconds.
template <int chromaStep>
void convertPlanar(const QVideoFrame& frame, const uchar* cb, const uchar* cr, int chromaStride,
                   QImage& image)
{
    const Coefficients c = coefficientsFor(frame.surfaceFormat());
    const int width = frame.width();
    const int height = frame.height();
    const uchar* luma = frame.bits(0);
    const int lumaStride = frame.bytesPerLine(0);
    const int pairs = width / 2;
    for (int row = 0; row < height; ++row) {
        const uchar* yLine = luma + row * lumaStride;
        const uchar* cbLine = cb + (row / 2) * chromaStride;
        const uchar* crLine = cr + (row / 2) * chromaStride;
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(row));
        for (int i = 0; i < pairs; ++i) {
            const int d = cbLine[i * chromaStep] - 128;
            const int e = crLine[i * chromaStep] - 128;
            const int red = c.crToRed * e;
            const int green = -c.cbToGreen * d - c.crToGreen * e;
            const int blue = c.cbToBlue * d;
            const int y0 = c.luma * (yLine[2 * i] - c.lumaOffset) + 128;
            const int y1 = c.luma * (yLine[2 * i + 1] - c.lumaOffset) + 128;
            out[2 * i] = pixel(y0, red, green, blue);
            out[2 * i + 1] = pixel(y1, red, green, blue);
        }
        if (width % 2) {
            const int d = cbLine[pairs * chromaStep] - 128;
            const int e = crLine[pairs * chromaStep] - 128;
            const int y = c.luma * (yLine[width - 1] - c.lumaOffset) + 128;
            out[width - 1] = pixel(y, c.crToRed * e, -c.cbToGreen * d - c.crToGreen * e, c.cbToBlue * d);
        }
    }
}
} // namespace

bool VideoFrameImage::convertsDirectly(const QVideoFrame& frame)
{
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_NV12:
        return true;
    default:
        return false;
    }
}

namespace {
// Converts a frame of a format convertsDirectly() accepts into `image`, which has the frame's size and
// RGB32 and is held by nobody else. False when the frame cannot be read.
bool convertInto(const QVideoFrame& frame, QImage& image)
{
    QVideoFrame mapped(frame);
    if (!mapped.map(QVideoFrame::ReadOnly))
        return false;
    switch (mapped.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
        convertPlanar<1>(mapped, mapped.bits(1), mapped.bits(2), mapped.bytesPerLine(1), image);
        break;
    case QVideoFrameFormat::Format_YV12:
        convertPlanar<1>(mapped, mapped.bits(2), mapped.bits(1), mapped.bytesPerLine(1), image);
        break;
    case QVideoFrameFormat::Format_NV12:
        convertPlanar<2>(mapped, mapped.bits(1), mapped.bits(1) + 1, mapped.bytesPerLine(1), image);
        break;
    default:
        break;
    }
    mapped.unmap();
    return true;
}
} // namespace

QImage VideoFrameImage::convert(const QVideoFrame& frame)
{
    // A converter of its own for the one picture: it goes with it.
    return VideoFrameImage().convertReusing(frame);
}

QImage VideoFrameImage::convertReusing(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return {};
    if (!convertsDirectly(frame))
        return frame.toImage();
    QImage& picture = m_pictures.at(m_next);
    // Held elsewhere (the texture of the picture before still shows it) or of another size: a new one.
    if (picture.size() != QSize(frame.width(), frame.height()) || !picture.isDetached())
        picture = QImage(frame.width(), frame.height(), QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    if (!convertInto(frame, picture))
        return frame.toImage();
    m_next = (m_next + 1) % m_pictures.size();
    return picture;
}
