#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QVideoFrame;
class VideoPicture;

// Decoded video frames made ready for the software scene graph at the size they are drawn at.
// QVideoFrame::toImage in Qt 6.4 converts through a GPU context of its own, which without a GPU is
// llvmpipe drawing a full-size pass and reading it back: the planar formats the decoders give (I420,
// YV12, NV12) are handled here on the CPU instead. A frame drawn at its own size is used as it is; one
// drawn at another size is scaled plane by plane (bilinear, before the colour conversion, so a picture
// drawn smaller than its clip costs less than the clip). Packed RGB frames are only scaled; anything
// else falls back to toImage.
//
// An object of it scales into memory of its own, reused once no picture holds it: a fresh picture's
// memory is new pages, and the kernel filling them in costs more than the work (the process maps every
// large block apart and hands it back when freed). One object is used by one thread at a time; the
// pictures it hands out may be dropped on any thread.
class VideoFrameImage {
public:
    // The part `source` of the frame (in the frame's pixels) at `size`, as a picture for the screen.
    // An empty source means the whole frame, an empty size the source's own size.
    [[nodiscard]] VideoPicture picture(const QVideoFrame& frame, const QRectF& source = {},
                                       const QSize& size = {});
    // Whether the frame is handled by our own code (anything else goes through toImage).
    [[nodiscard]] static bool convertsDirectly(const QVideoFrame& frame);
    // The part `source` of a picture at `size` (smooth), opaque.
    [[nodiscard]] static QImage scaled(const QImage& image, const QRectF& source, const QSize& size);

private:
    // Memory for scaled planes that no picture holds, of `bytes`.
    [[nodiscard]] std::shared_ptr<std::vector<std::uint8_t>> freePlanes(std::size_t bytes);

    // Two are shown or waiting to be shown at most; the third is written meanwhile.
    std::array<std::shared_ptr<std::vector<std::uint8_t>>, 3> m_planes;
    // A blended row, kept between pictures.
    std::vector<std::uint8_t> m_rows;
};
