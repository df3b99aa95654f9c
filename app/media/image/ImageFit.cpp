#include "media/image/ImageFit.h"

#include <algorithm>

ImageFit ImageFit::place(const QSizeF& picture, const QRectF& box, VideoFitMode::Value mode)
{
    const QRectF whole(QPointF(0, 0), picture);
    if (picture.isEmpty() || box.isEmpty())
        return {QRectF(), whole};
    switch (mode) {
    case VideoFitMode::Fill:
        return {box, whole};
    case VideoFitMode::Cover: {
        const qreal scale = std::max(box.width() / picture.width(), box.height() / picture.height());
        QRectF shown(QPointF(0, 0), box.size() / scale);
        shown.moveCenter(whole.center());
        return {box, shown.intersected(whole)};
    }
    case VideoFitMode::Contain:
        break;
    }
    const qreal scale = std::min(box.width() / picture.width(), box.height() / picture.height());
    QRectF target(QPointF(0, 0), picture * scale);
    target.moveCenter(box.center());
    return {target, whole};
}

QSizeF ImageFit::rasterSize(const QSizeF& naturalSize, const QSizeF& box, VideoFitMode::Value mode)
{
    if (box.isEmpty())
        return {};
    if (naturalSize.isEmpty() || mode == VideoFitMode::Fill)
        return box;
    const qreal sx = box.width() / naturalSize.width();
    const qreal sy = box.height() / naturalSize.height();
    const qreal scale = mode == VideoFitMode::Cover ? std::max(sx, sy) : std::min(sx, sy);
    return naturalSize * scale;
}
