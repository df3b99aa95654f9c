#include "media/video/VideoPictureNode.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cmath>

VideoPictureNode::VideoPictureNode(QQuickWindow& window)
    : m_window(window)
{
}

void VideoPictureNode::setPicture(const VideoPicture& picture, const QRectF& rect)
{
    m_picture = picture;
    m_rect = rect;
    m_rgbIsCurrent = false;
    markDirty(QSGNode::DirtyMaterial);
}

QSGRenderNode::RenderingFlags VideoPictureNode::flags() const
{
    // Opaque: what lies under the picture is not drawn (the renderer drops that when the node fades).
    return BoundedRectRendering | OpaqueRendering;
}

void VideoPictureNode::render(const RenderState* state)
{
    auto* painter = static_cast<QPainter*>(
        m_window.rendererInterface()->getResource(&m_window, QSGRendererInterface::PainterResource));
    if (!painter || m_picture.isNull())
        return;
    if (writeStraight(*painter, *state))
        return;
    // The renderer has clipped the painter to the node's bounds and restores it afterwards.
    if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty())
        painter->setClipRegion(*clip, Qt::IntersectClip);
    painter->setTransform(matrix() ? matrix()->toTransform() : QTransform());
    painter->setOpacity(inheritedOpacity());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(m_rect, rgbPicture());
}

const QImage& VideoPictureNode::rgbPicture()
{
    if (m_rgbIsCurrent)
        return m_rgb;
    if (m_picture.isPlanar()) {
        if (m_rgb.size() != m_picture.size())
            m_rgb = QImage(m_picture.size(), QImage::Format_RGB32);
        // Detaches first should the painter still hold the last one.
        m_picture.convertInto(m_rgb.rect(), m_rgb, {0, 0});
    } else {
        m_rgb = m_picture.image();
    }
    m_rgbIsCurrent = true;
    return m_rgb;
}

bool VideoPictureNode::writeStraight(QPainter& painter, const RenderState& state) const
{
    if (inheritedOpacity() < 1.0)
        return false;
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto* screen = static_cast<QImage*>(device);
    const QImage::Format format = screen->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    // Written in place: the painter's own picture, never a copy made by detaching it.
    if (screen->devicePixelRatio() != 1.0 || !screen->isDetached())
        return false;
    const QTransform transform = matrix() ? matrix()->toTransform() : QTransform();
    if (transform.type() > QTransform::TxTranslate || m_rect.size() != QSizeF(m_picture.size()))
        return false;
    // On whole pixels: a zone's picture may lie half a pixel off them, which nobody sees.
    const QPointF origin = transform.map(m_rect.topLeft());
    const QPoint at(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y())));

    QRegion region(QRect(at, m_picture.size()));
    if (painter.hasClipping())
        region &= painter.clipRegion();
    if (const QRegion* clip = state.clipRegion(); clip && !clip->isEmpty())
        region &= *clip;
    region &= screen->rect();
    for (const QRect& part : region)
        m_picture.convertInto(part.translated(-at), *screen, part.topLeft());
    return true;
}
