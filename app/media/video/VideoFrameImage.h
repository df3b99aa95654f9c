#pragma once

#include <QImage>

class QVideoFrame;

// A decoded video picture as a QImage (RGB32) for the software scene graph. QVideoFrame::toImage in
// Qt 6.4 converts through a GPU context of its own, which without a GPU is llvmpipe drawing a
// full-size pass and reading it back: the planar formats the decoders give (I420, YV12, NV12) are
// converted here on the CPU instead, anything else falls back to toImage.
class VideoFrameImage {
public:
    [[nodiscard]] static QImage convert(const QVideoFrame& frame);
    // Whether `convert` handles this frame's format itself.
    [[nodiscard]] static bool convertsDirectly(const QVideoFrame& frame);
};
