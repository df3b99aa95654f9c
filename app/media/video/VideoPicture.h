#pragma once

#include "media/video/YuvPlanes.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>

class QVideoFrame;

// A decoded picture at the size it is drawn at, ready for the screen: 4:2:0 planes (the decoder's own
// frame when it has that size already, so nothing is copied; else planes scaled to it) or, for
// pictures that come as RGB, the RGB picture. The screen's pixels are written from it once
// (convertInto), with no picture of its own in between; image() makes one where a picture must be
// drawn through a painter (with an opacity, turned). Cheap to copy; made on any thread, used on one
// thread at a time.
class VideoPicture {
public:
    VideoPicture() = default;

    // A planar frame as it is, mapped for as long as the picture lives; null for other formats or a
    // frame that cannot be read.
    [[nodiscard]] static VideoPicture ofFrame(const QVideoFrame& frame);
    // Planes in memory that `owner` keeps (it goes with the last copy of the picture).
    [[nodiscard]] static VideoPicture ofPlanes(const YuvPlanes& planes, std::shared_ptr<const void> owner);
    [[nodiscard]] static VideoPicture ofImage(const QImage& image);

    [[nodiscard]] bool isNull() const { return !m_data; }
    [[nodiscard]] QSize size() const;
    // Whether it is planes (else an RGB picture), and the planes, valid while the picture lives.
    [[nodiscard]] bool isPlanar() const;
    [[nodiscard]] const YuvPlanes& planes() const;

    // Writes the part `source` of the picture as opaque 32-bit RGB pixels into `target` (RGB32 or one
    // of the ARGB32 formats) with its top left corner at `at`; nothing outside `target` is touched.
    void convertInto(const QRect& source, QImage& target, const QPoint& at) const;
    // The whole picture as RGB32, made on first use and kept.
    [[nodiscard]] QImage image() const;

private:
    struct Data;
    std::shared_ptr<Data> m_data;
};
