#pragma once

#include <QImage>
#include <array>

class QVideoFrame;

// A decoded video picture as a QImage (RGB32) for the software scene graph. QVideoFrame::toImage in
// Qt 6.4 converts through a GPU context of its own, which without a GPU is llvmpipe drawing a
// full-size pass and reading it back: the planar formats the decoders give (I420, YV12, NV12) are
// converted here on the CPU instead, anything else falls back to toImage.
//
// An object of it converts into pictures of its own, two of them in turn: a fresh 1080p picture is
// 8 MB of new pages, and the kernel filling them in costs more than the conversion (the process maps
// every large block apart and hands it back when freed). A picture a texture still holds is never
// written into; while both are held a new one is made.
class VideoFrameImage {
public:
    [[nodiscard]] QImage convertReusing(const QVideoFrame& frame);

    // Into a new picture.
    [[nodiscard]] static QImage convert(const QVideoFrame& frame);
    // Whether `convert` handles this frame's format itself.
    [[nodiscard]] static bool convertsDirectly(const QVideoFrame& frame);

private:
    std::array<QImage, 2> m_pictures;
    std::size_t m_next = 0;
};
