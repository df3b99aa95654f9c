#pragma once

#include "state/VideoFitSetting.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>

// Where a video's picture lies in its view's box: scaled from its natural size, centred, and for cover
// larger than the box (the view clips what overflows). Contain fits it entirely (bars may remain), fill
// stretches it to the box.
class VideoFitLayout {
public:
    // Used when the player reports no usable size (some streams never do).
    static constexpr QSize kFallbackNaturalSize{1920, 1080};

    [[nodiscard]] static QSizeF effectiveNaturalSize(const QSize& reported);
    [[nodiscard]] static QRectF videoRect(const QSize& naturalSize, const QSizeF& box,
                                          VideoFitMode::Value mode);
};
