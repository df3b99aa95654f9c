#pragma once

// Decoded frames made up for the video tests (header only: used by tests that link QtMultimedia).
#include <QColor>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <cstdlib>
#include <cstring>

namespace TestVideoFrames {

struct Colour {
    int y;
    int cb;
    int cr;
    QRgb rgb;
};

// Limited-range BT.709 samples of red, green, blue and white: the quarters of quarterFrame, in the
// order top left, top right, bottom left, bottom right.
inline const Colour kQuarters[4] = {{63, 102, 240, qRgb(255, 0, 0)},
                                    {173, 42, 26, qRgb(0, 255, 0)},
                                    {32, 240, 118, qRgb(0, 0, 255)},
                                    {235, 128, 128, qRgb(255, 255, 255)}};

// A planar frame (I420, YV12 or NV12) of four coloured quarters.
inline QVideoFrame quarterFrame(QVideoFrameFormat::PixelFormat pixelFormat, QSize size)
{
    QVideoFrameFormat format(size, pixelFormat);
    format.setColorSpace(QVideoFrameFormat::ColorSpace_BT709);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const auto quarter = [&](int x, int y) -> const Colour& {
        return kQuarters[(y < size.height() / 2 ? 0 : 2) + (x < size.width() / 2 ? 0 : 1)];
    };
    const bool yv12 = pixelFormat == QVideoFrameFormat::Format_YV12;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            frame.bits(0)[y * frame.bytesPerLine(0) + x] = static_cast<uchar>(quarter(x, y).y);
    }
    for (int y = 0; y < (size.height() + 1) / 2; ++y) {
        for (int x = 0; x < (size.width() + 1) / 2; ++x) {
            const Colour& c = quarter(2 * x, 2 * y);
            if (pixelFormat == QVideoFrameFormat::Format_NV12) {
                frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x] = static_cast<uchar>(c.cb);
                frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x + 1] = static_cast<uchar>(c.cr);
            } else {
                frame.bits(yv12 ? 2 : 1)[y * frame.bytesPerLine(1) + x] = static_cast<uchar>(c.cb);
                frame.bits(yv12 ? 1 : 2)[y * frame.bytesPerLine(2) + x] = static_cast<uchar>(c.cr);
            }
        }
    }
    frame.unmap();
    return frame;
}

// A frame of one colour: BT.601-style samples for the planar formats (an SD sized frame is taken as
// BT.601), the RGB colour for a packed one.
inline QVideoFrame solidFrame(QVideoFrameFormat::PixelFormat format, QSize size, int y, int cb, int cr,
                              QRgb rgb)
{
    QVideoFrame frame(QVideoFrameFormat(size, format));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int h = size.height();
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12: {
        const bool yv12 = format == QVideoFrameFormat::Format_YV12;
        std::memset(frame.bits(0), y, static_cast<size_t>(frame.bytesPerLine(0) * h));
        std::memset(frame.bits(yv12 ? 2 : 1), cb, static_cast<size_t>(frame.bytesPerLine(1) * h / 2));
        std::memset(frame.bits(yv12 ? 1 : 2), cr, static_cast<size_t>(frame.bytesPerLine(2) * h / 2));
        break;
    }
    case QVideoFrameFormat::Format_NV12: {
        std::memset(frame.bits(0), y, static_cast<size_t>(frame.bytesPerLine(0) * h));
        uchar* uv = frame.bits(1);
        for (int i = 0; i < frame.bytesPerLine(1) * h / 2; i += 2) {
            uv[i] = static_cast<uchar>(cb);
            uv[i + 1] = static_cast<uchar>(cr);
        }
        break;
    }
    default: {
        for (int row = 0; row < h; ++row) {
            auto* line = frame.bits(0) + row * frame.bytesPerLine(0);
            for (int x = 0; x < size.width(); ++x) {
                line[4 * x] = static_cast<uchar>(qRed(rgb));
                line[4 * x + 1] = static_cast<uchar>(qGreen(rgb));
                line[4 * x + 2] = static_cast<uchar>(qBlue(rgb));
                line[4 * x + 3] = 255;
            }
        }
    }
    }
    frame.unmap();
    return frame;
}

inline QVideoFrame redFrame(QVideoFrameFormat::PixelFormat format, QSize size = {64, 32})
{
    return solidFrame(format, size, 81, 90, 240, qRgb(255, 0, 0));
}

// Within `tolerance` levels on every channel.
inline bool near(QRgb a, QRgb b, int tolerance = 8)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline QString rgbText(QRgb value)
{
    return QStringLiteral("%1,%2,%3").arg(qRed(value)).arg(qGreen(value)).arg(qBlue(value));
}

} // namespace TestVideoFrames
