#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <array>
#include <cstdint>
#include <vector>

class QVideoFrame;

// A decoded video picture as a QImage (RGB32) for the software scene graph, at the size it is drawn
// at. QVideoFrame::toImage in Qt 6.4 converts through a GPU context of its own, which without a GPU is
// llvmpipe drawing a full-size pass and reading it back: the planar formats the decoders give (I420,
// YV12, NV12) are converted here on the CPU instead, and scaled on the way (bilinear, on the planes
// before the colour conversion, so a picture drawn smaller than its clip costs less than the clip and
// the paint only copies it). Packed RGB frames are only scaled; anything else falls back to toImage.
//
// An object of it converts into pictures of its own, reused once nobody else holds them: a fresh
// 1080p picture is 8 MB of new pages, and the kernel filling them in costs more than the conversion
// (the process maps every large block apart and hands it back when freed). A picture a texture still
// holds is never written into; while all are held a new one is made. One object is used by one thread
// at a time; the pictures it hands out may be dropped on any thread.
class VideoFrameImage {
public:
    // The part `source` of the frame (in the frame's pixels) as a picture of `size`. An empty source
    // means the whole frame, an empty size the source's own size.
    [[nodiscard]] QImage convertReusing(const QVideoFrame& frame, const QRectF& source = {},
                                        const QSize& size = {});

    // The whole frame at its own size, into a new picture.
    [[nodiscard]] static QImage convert(const QVideoFrame& frame);
    // Whether the frame is converted by our own code (anything else goes through toImage).
    [[nodiscard]] static bool convertsDirectly(const QVideoFrame& frame);
    // The part `source` of a picture at `size` (smooth), opaque.
    [[nodiscard]] static QImage scaled(const QImage& image, const QRectF& source, const QSize& size);

private:
    // One of its own pictures of `size` that nobody else holds, or null when all are held.
    [[nodiscard]] QImage* freePicture(const QSize& size);

    // Two are shown and waiting to be shown at most; the third is written meanwhile.
    std::array<QImage, 3> m_pictures;
    // Planes scaled to the picture's size, and one blended row, kept between pictures.
    std::vector<std::uint8_t> m_planes;
    std::vector<std::uint8_t> m_row;
};
