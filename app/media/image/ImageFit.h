#pragma once

#include "state/VideoFitSetting.h"

#include <QRectF>
#include <QSizeF>

// Where a picture lands in its box for a fit mode, always centred: `target` in the box's coordinates,
// `source` the part of the picture (in its pixels) that is shown. Contain shows the whole picture
// inside the box, fill stretches it to the box, cover fills the box and crops what overflows, so
// nothing is ever drawn outside the box.
struct ImageFit {
    QRectF target;
    QRectF source;

    [[nodiscard]] static ImageFit place(const QSizeF& picture, const QRectF& box, VideoFitMode::Value mode);
    // The pixel size at which to rasterise a scalable picture of `naturalSize` so that it is drawn 1:1.
    [[nodiscard]] static QSizeF rasterSize(const QSizeF& naturalSize, const QSizeF& box,
                                           VideoFitMode::Value mode);
};
