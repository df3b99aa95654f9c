#include "media/video/VideoSurface.h"

#include "media/video/VideoOutputPool.h"

#include <QQmlEngine>
#include <QQuickWindow>

VideoSurface::VideoSurface(QQuickItem* parent)
    : QQuickItem(parent)
{
}

VideoSurface::~VideoSurface()
{
    // Torn down without being deactivated first: whoever draws into the sink may not have let go of
    // it yet, so the output is not handed on.
    delete m_output;
}

void VideoSurface::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    refresh();
}

QObject* VideoSurface::videoSink() const
{
    return m_output ? m_output->property("videoSink").value<QObject*>() : nullptr;
}

void VideoSurface::componentComplete()
{
    QQuickItem::componentComplete();
    refresh();
}

void VideoSurface::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        refresh();
}

void VideoSurface::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_output)
        m_output->setSize(newGeometry.size());
}

void VideoSurface::refresh()
{
    const bool wanted = m_active && window() && isComponentComplete();
    if (m_output && (!wanted || window() != m_poolWindow))
        giveBack();
    if (wanted && !m_output)
        borrow();
}

void VideoSurface::borrow()
{
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return;
    m_poolWindow = window();
    m_output = VideoOutputPool::of(*m_poolWindow).take(*engine);
    if (!m_output)
        return;
    m_output->setParentItem(this);
    m_output->setPosition({0, 0});
    m_output->setSize(size());
    m_output->setVisible(true);
    emit videoSinkChanged();
}

void VideoSurface::giveBack()
{
    QPointer<QQuickItem> output = m_output;
    m_output = nullptr;
    // Whoever draws into the sink lets go of it before the output can go to another surface.
    emit videoSinkChanged();
    if (output && m_poolWindow)
        VideoOutputPool::of(*m_poolWindow).giveBack(output);
    m_poolWindow = nullptr;
}
