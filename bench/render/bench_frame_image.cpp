// What converting one decoded video picture costs on the CPU: our planar conversion against Qt's
// QVideoFrame::toImage (which in 6.4 goes through a graphics context of its own), per format and size,
// and, as the player uses it, our scaling to the size a picture is drawn at (a zone, a smaller clip
// on a larger screen) followed by the conversion into a buffer that stays, as the window's does.
// Prints milliseconds per picture (median of the runs).
#include "foundation/ProcessAllocator.h"
#include "media/video/VideoFrameImage.h"
#include "media/video/VideoPicture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QVideoFrame>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
QVideoFrame gradientFrame(QVideoFrameFormat::PixelFormat format, QSize size)
{
    QVideoFrame frame(QVideoFrameFormat(size, format));
    frame.map(QVideoFrame::WriteOnly);
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        const int rows = plane == 0 ? size.height() : size.height() / 2;
        for (int row = 0; row < rows; ++row)
            std::memset(frame.bits(plane) + row * frame.bytesPerLine(plane), (row * 7 + plane * 50) % 256,
                        static_cast<size_t>(frame.bytesPerLine(plane)));
    }
    frame.unmap();
    return frame;
}

// Each run on a picture of its own: QVideoFrame keeps the image toImage made.
template <typename F> double medianMs(int runs, QVideoFrameFormat::PixelFormat format, QSize size, F&& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const QVideoFrame frame = gradientFrame(format, size);
        QElapsedTimer timer;
        timer.start();
        work(frame);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main(int argc, char* argv[])
{
    // The allocator as the player sets it: every picture-sized block is mapped apart.
    ProcessAllocator::tuneForLongPlayback();
    QGuiApplication app(argc, argv);
    const std::vector<std::pair<const char*, QVideoFrameFormat::PixelFormat>> formats = {
        {"I420", QVideoFrameFormat::Format_YUV420P}, {"NV12", QVideoFrameFormat::Format_NV12}};
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        for (const auto& [name, format] : formats) {
            // As the software scene graph draws a picture at its own size: the decoder's frame taken
            // as it is, its pixels written into a buffer that stays (the window's).
            VideoFrameImage pictures;
            QImage screen(size, QImage::Format_RGB32);
            const double kept = medianMs(30, format, size, [&](const QVideoFrame& frame) {
                const VideoPicture picture = pictures.picture(frame);
                picture.convertInto(QRect(QPoint(0, 0), picture.size()), screen, QPoint(0, 0));
            });
            // The same into a new picture each time: fresh pages for the kernel to fill first.
            const double fresh = medianMs(
                30, format, size, [&](const QVideoFrame& frame) { (void)pictures.picture(frame).image(); });
            const double qt =
                medianMs(10, format, size, [](const QVideoFrame& frame) { (void)frame.toImage(); });
            std::printf("%s %dx%d: VideoFrameImage %.2f ms into a new picture, %.2f ms into a kept one, "
                        "QVideoFrame::toImage %.2f ms\n",
                        name, size.width(), size.height(), fresh, kept, qt);
        }
    }
    const std::vector<std::pair<QSize, QSize>> scalings = {{QSize(1280, 720), QSize(960, 540)},
                                                           {QSize(1920, 1080), QSize(960, 540)},
                                                           {QSize(1280, 720), QSize(1920, 1080)},
                                                           {QSize(1920, 1080), QSize(768, 432)}};
    for (const auto& [from, to] : scalings) {
        for (const auto& [name, format] : formats) {
            // Scaled on the output's worker, then written into the window's buffer.
            VideoFrameImage pictures;
            QImage screen(to, QImage::Format_RGB32);
            VideoPicture shown;
            const double scaled = medianMs(30, format, from, [&, to = to](const QVideoFrame& frame) {
                VideoPicture next = pictures.picture(frame, {}, to);
                next.convertInto(QRect(QPoint(0, 0), to), screen, QPoint(0, 0));
                shown = std::move(next);
            });
            std::printf("%s %dx%d drawn at %dx%d: VideoFrameImage %.2f ms scaled and written into a kept "
                        "picture\n",
                        name, from.width(), from.height(), to.width(), to.height(), scaled);
        }
    }
    return 0;
}
