#include "media/video/VideoImageOutput.h"

#include "media/video/VideoFitLayout.h"
#include "media/video/VideoFrameImage.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QVideoSink>
#include <algorithm>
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

VideoImageOutput::VideoImageOutput(QQuickItem* parent)
    : QQuickItem(parent)
    , m_sink(new QVideoSink(this))
{
    setFlag(ItemHasContents);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &VideoImageOutput::takeFrame);
}

VideoImageOutput::~VideoImageOutput() = default;

void VideoImageOutput::setFit(VideoFitMode::Value fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    m_placementChanged = true;
    emit fitChanged();
    update();
}

void VideoImageOutput::takeFrame(const QVideoFrame& frame)
{
    // Kept as decoded (a reference, no copy); converted in the next sync if still the latest.
    m_pending = frame;
    if (frame.size() != m_frameSize) {
        m_frameSize = frame.isValid() ? frame.size() : QSize();
        m_placementChanged = true;
    }
    m_frameChanged = true;
    update();
}

void VideoImageOutput::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_placementChanged = true;
        update();
    }
}

void VideoImageOutput::releaseResources()
{
    // The window's scene graph goes (or the item leaves it): the next node starts from the frame.
    m_frameChanged = m_pending.isValid();
}

namespace {
// The picture's image node and the texture it shows: the texture is replaced with every picture, and
// QSGImageNode's own ownership of it differs between Qt versions, so it is held here.
struct FrameNode : QSGNode {
    QSGImageNode* image = nullptr;
    std::unique_ptr<QSGTexture> texture;
};
} // namespace

QSGNode* VideoImageOutput::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<FrameNode*>(oldNode);
    if (!m_pending.isValid() || m_frameSize.isEmpty() || width() <= 0 || height() <= 0) {
        delete node;
        m_frameChanged = m_placementChanged = false;
        return nullptr;
    }
    if (!node) {
        node = new FrameNode;
        node->image = window()->createImageNode();
        node->image->setOwnsTexture(false);
        node->image->setFiltering(QSGTexture::Linear);
        node->appendChildNode(node->image);
        m_frameChanged = m_placementChanged = true;
    }
    if (m_frameChanged) {
        const QImage image = m_pictures.convertReusing(m_pending);
        if (!image.isNull()) {
            std::unique_ptr<QSGTexture> texture(window()->createTextureFromImage(image));
            node->image->setTexture(texture.get());
            node->texture = std::move(texture);
            ++m_converted;
        }
        m_frameChanged = false;
    }
    if (m_placementChanged) {
        const Placement placement = place(m_frameSize, size(), m_fit);
        node->image->setSourceRect(placement.source);
        node->image->setRect(placement.target);
        m_placementChanged = false;
    }
    if (!node->texture) {
        delete node;
        return nullptr;
    }
    return node;
}
