#include "media/video/VideoFitLayout.h"

#include <algorithm>

QSizeF VideoFitLayout::effectiveNaturalSize(const QSize& reported)
{
    if (reported.width() <= 0 || reported.height() <= 0)
        return QSizeF(kFallbackNaturalSize);
    return QSizeF(reported);
}

QRectF VideoFitLayout::videoRect(const QSize& naturalSize, const QSizeF& box, VideoFitMode::Value mode)
{
    if (box.width() <= 0 || box.height() <= 0)
        return {};
    if (mode == VideoFitMode::Fill)
        return {QPointF(0, 0), box};
    const QSizeF natural = effectiveNaturalSize(naturalSize);
    const double sx = box.width() / natural.width();
    const double sy = box.height() / natural.height();
    const double scale = mode == VideoFitMode::Cover ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF size = natural * scale;
    return {QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size};
}
