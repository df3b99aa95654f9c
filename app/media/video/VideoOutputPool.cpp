#include "media/video/VideoOutputPool.h"

#include "foundation/Log.h"
#include "media/video/VideoImageOutput.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QVideoFrame>
#include <QVideoSink>

namespace {
constexpr char kOutputSource[] = "import QtQuick\n"
                                 "import QtMultimedia\n"
                                 "VideoOutput { fillMode: VideoOutput.Stretch }\n";

QVideoSink* sinkOf(QQuickItem* output)
{
    return output->property("videoSink").value<QVideoSink*>();
}
} // namespace

VideoOutputPool::VideoOutputPool(QQuickWindow& window)
    : QObject(&window)
    , m_window(window)
{
}

VideoOutputPool& VideoOutputPool::of(QQuickWindow& window)
{
    if (auto* pool = window.findChild<VideoOutputPool*>(QString(), Qt::FindDirectChildrenOnly))
        return *pool;
    return *new VideoOutputPool(window);
}

QQuickItem* VideoOutputPool::take(QQmlEngine& engine)
{
    while (!m_idle.isEmpty()) {
        QQuickItem* output = m_idle.takeLast();
        if (output && output->window() == &m_window)
            return output;
        if (output)
            output->deleteLater();
    }
    return create(engine);
}

bool VideoOutputPool::drawsInSoftware(const QQuickWindow& window)
{
    if (const QSGRendererInterface* renderer = window.rendererInterface())
        return renderer->graphicsApi() == QSGRendererInterface::Software;
    return QQuickWindow::graphicsApi() == QSGRendererInterface::Software;
}

QQuickItem* VideoOutputPool::create(QQmlEngine& engine)
{
    // The software scene graph draws no VideoOutput: our own output draws the pictures as images.
    if (drawsInSoftware(m_window)) {
        auto* output = new VideoImageOutput;
        output->setParent(&m_window);
        ++m_created;
        return output;
    }
    // The window's items all come from one engine: the first borrower's.
    if (!m_component) {
        m_component = new QQmlComponent(&engine, this);
        m_component->setData(kOutputSource, QUrl());
    }
    QObject* object = m_component->create();
    auto* output = qobject_cast<QQuickItem*>(object);
    if (!output) {
        delete object;
        Log::error(u"SingleMedia",
                   QStringLiteral("Could not make a video output: ") + m_component->errorString());
        return nullptr;
    }
    // Owned by the pool's window from now on, whoever shows it.
    output->setParent(&m_window);
    ++m_created;
    return output;
}

void VideoOutputPool::giveBack(QQuickItem* output)
{
    if (!output)
        return;
    if (output->window() != &m_window || m_idle.size() >= kMaxIdle) {
        output->deleteLater();
        return;
    }
    // The next borrower must not show this output's last picture.
    if (QVideoSink* sink = sinkOf(output))
        sink->setVideoFrame(QVideoFrame());
    output->setVisible(false);
    output->setParentItem(m_window.contentItem());
    m_idle.append(output);
}
