#include "media/video/VideoImageOutput.h"

#include "media/video/VideoFitLayout.h"
#include "media/video/VideoFrameImage.h"
#include "media/video/VideoOutputPool.h"
#include "media/video/VideoPictureNode.h"
#include "media/video/VideoPictureWorker.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QVideoSink>
#include <algorithm>
#include <cmath>
#include <memory>

VideoImageOutput::Placement VideoImageOutput::place(const QSize& frameSize, const QSizeF& box,
                                                    VideoFitMode::Value fit)
{
    if (frameSize.isEmpty() || box.isEmpty())
        return {};
    const QRectF whole(QPointF(0, 0), QSizeF(frameSize));
    const QRectF laid = VideoFitLayout::videoRect(frameSize, box, fit);
    const QRectF boxRect(QPointF(0, 0), box);
    const QRectF target = laid.intersected(boxRect);
    if (target == laid)
        return {whole, target};
    // Cover: only the part of the picture that falls inside the box is drawn.
    const double sx = whole.width() / laid.width();
    const double sy = whole.height() / laid.height();
    const QRectF source((target.x() - laid.x()) * sx, (target.y() - laid.y()) * sy, target.width() * sx,
                        target.height() * sy);
    return {source, target};
}

VideoImageOutput::Placement VideoImageOutput::crop(const Placement& placement, const QRectF& visible)
{
    const QRectF target = placement.target.intersected(visible);
    if (target.isEmpty())
        return {};
    if (target == placement.target)
        return placement;
    const double sx = placement.source.width() / placement.target.width();
    const double sy = placement.source.height() / placement.target.height();
    return {QRectF(placement.source.x() + (target.x() - placement.target.x()) * sx,
                   placement.source.y() + (target.y() - placement.target.y()) * sy, target.width() * sx,
                   target.height() * sy),
            target};
}

VideoImageOutput::VideoImageOutput(QQuickItem* parent)
    : QQuickItem(parent)
    , m_sink(new QVideoSink(this))
    , m_worker(new VideoPictureWorker(this))
{
    setFlag(ItemHasContents);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &VideoImageOutput::takeFrame);
    connect(m_worker, &VideoPictureWorker::pictureReady, this, &VideoImageOutput::takePicture);
}

VideoImageOutput::~VideoImageOutput() = default;

void VideoImageOutput::setFit(VideoFitMode::Value fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    emit fitChanged();
    requestPicture();
}

bool VideoImageOutput::waitForPictures(int timeoutMs) const
{
    return m_worker->waitUntilIdle(timeoutMs);
}

void VideoImageOutput::takeFrame(const QVideoFrame& frame)
{
    // Kept as decoded (a reference, no copy) and converted away from this thread.
    m_frame = frame;
    if (!frame.isValid()) {
        m_worker->cancel();
        m_picture = VideoPicture();
        m_pictureChanged = true;
        update();
        return;
    }
    requestPicture();
}

void VideoImageOutput::requestPicture()
{
    if (!m_frame.isValid())
        return;
    // Only what can be seen is made: a cover placement runs past its view's clipped box.
    const Placement placement = crop(place(m_frame.size(), size(), m_fit), visibleRect());
    if (placement.target.isEmpty())
        return;
    // The picture is made at the size it covers on the screen, so the paint copies it unscaled.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(std::max(1, static_cast<int>(std::lround(placement.target.width() * ratio))),
                       std::max(1, static_cast<int>(std::lround(placement.target.height() * ratio))));
    const QRectF target(placement.target.topLeft(), QSizeF(pixels) / ratio);
    // Drawn at its own size: the decoder's frame itself, nothing to do away from here.
    if (placement.source == QRectF(QPointF(0, 0), QSizeF(m_frame.size())) && pixels == m_frame.size()) {
        if (const VideoPicture own = VideoPicture::ofFrame(m_frame); !own.isNull()) {
            m_worker->cancel();
            takePicture(own, target);
            return;
        }
    }
    VideoPictureWorker::Request request;
    if (VideoFrameImage::convertsDirectly(m_frame))
        request.frame = m_frame;
    else
        request.image = m_frame.toImage(); // formats only Qt converts, through its own graphics context
    request.source = placement.source;
    request.size = pixels;
    request.target = target;
    m_worker->submit(std::move(request));
}

QRectF VideoImageOutput::visibleRect() const
{
    QRectF visible(QPointF(0, 0), size());
    if (window())
        visible &= mapRectFromScene(QRectF(QPointF(0, 0), QSizeF(window()->size())));
    for (const QQuickItem* item = parentItem(); item; item = item->parentItem()) {
        if (item->clip())
            visible &= mapRectFromItem(item, QRectF(QPointF(0, 0), item->size()));
    }
    return visible;
}

void VideoImageOutput::takePicture(const VideoPicture& picture, const QRectF& target)
{
    // An empty frame since: the output stays empty.
    if (!m_frame.isValid())
        return;
    m_picture = picture;
    m_pictureTarget = target;
    m_pictureChanged = true;
    update();
}

void VideoImageOutput::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move changes what of it can be seen.
    if (newGeometry != oldGeometry)
        requestPicture();
}

void VideoImageOutput::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // Another screen may have another pixel ratio, another parent other clipping.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemParentHasChanged)
        requestPicture();
}

void VideoImageOutput::releaseResources()
{
    // The window's scene graph goes (or the item leaves it): the next node starts from the picture.
    m_pictureChanged = !m_picture.isNull();
}

namespace {
// Outside the software scene graph: the picture's image node and the texture it shows. The texture is
// replaced with every picture, and QSGImageNode's own ownership of it differs between Qt versions, so
// it is held here.
struct TextureNode : QSGNode {
    QSGImageNode* image = nullptr;
    std::unique_ptr<QSGTexture> texture;
};
} // namespace

QSGNode* VideoImageOutput::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0) {
        delete oldNode;
        m_pictureChanged = false;
        return nullptr;
    }
    const bool software = VideoOutputPool::drawsInSoftware(*window());
    if (!oldNode)
        m_pictureChanged = true;
    if (!m_pictureChanged)
        return oldNode;
    m_pictureChanged = false;
    ++m_converted;
    m_shownSize = m_picture.size();
    if (software) {
        auto* node = oldNode ? static_cast<VideoPictureNode*>(oldNode) : new VideoPictureNode(*window());
        node->setPicture(m_picture, m_pictureTarget);
        return node;
    }
    auto* node = static_cast<TextureNode*>(oldNode);
    if (!node) {
        node = new TextureNode;
        node->image = window()->createImageNode();
        node->image->setOwnsTexture(false);
        node->image->setFiltering(QSGTexture::Linear);
        node->appendChildNode(node->image);
    }
    std::unique_ptr<QSGTexture> texture(window()->createTextureFromImage(m_picture.image()));
    node->image->setTexture(texture.get());
    node->texture = std::move(texture);
    node->image->setSourceRect(QRectF(QPointF(0, 0), QSizeF(m_picture.size())));
    node->image->setRect(m_pictureTarget);
    return node;
}
