// Video surfaces and their window's pool of video outputs, on a real OpenGL window (a video output
// that enters a window sets up the media backend's graphics context for it, which is what the pool
// saves): outputs handed back in the window are taken again, never with the last picture; outputs
// torn down with their view are not; a discarded video view lets go of its player's output first.
#include "VideoTestRig.h"
#include "media/video/VideoOutputPool.h"
#include "media/video/VideoSurface.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

namespace {
QVideoSink* sinkOf(VideoSurface* surface)
{
    return qobject_cast<QVideoSink*>(surface->videoSink());
}

QVideoFrame somePicture()
{
    return QVideoFrame(QVideoFrameFormat(QSize(64, 36), QVideoFrameFormat::Format_RGBA8888));
}
} // namespace

class TestVideoSurface : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QQuickView>();
        m_window->setResizeMode(QQuickView::SizeRootObjectToView);
        m_root = std::make_unique<QQmlComponent>(m_window->engine());
        m_root->setData("import QtQuick\nItem {}", QUrl());
        m_window->setContent(QUrl(), m_root.get(), m_root->create());
        m_window->resize(320, 180);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_root.reset();
    }

    void handedBackOutputIsTakenAgain()
    {
        VideoSurface* first = addSurface();
        QVERIFY(sinkOf(first));
        QObject* firstSink = first->videoSink();
        QCOMPARE(pool().createdCount(), 1);

        QSignalSpy sinkChanges(first, &VideoSurface::videoSinkChanged);
        first->setActive(false);
        QCOMPARE(sinkChanges.size(), 1);
        QVERIFY(!first->videoSink());
        QCOMPARE(pool().idleCount(), 1);

        VideoSurface* second = addSurface();
        QCOMPARE(second->videoSink(), firstSink);
        QCOMPARE(pool().createdCount(), 1);
        QCOMPARE(pool().idleCount(), 0);
    }

    void handedBackOutputShowsNoPicture()
    {
        VideoSurface* surface = addSurface();
        sinkOf(surface)->setVideoFrame(somePicture());
        QVERIFY(sinkOf(surface)->videoFrame().isValid());
        surface->setActive(false);

        VideoSurface* next = addSurface();
        QVERIFY(!sinkOf(next)->videoFrame().isValid());
    }

    void surfacesShownTogetherHoldTheirOwnOutputs()
    {
        VideoSurface* a = addSurface();
        VideoSurface* b = addSurface();
        QVERIFY(a->videoSink() && b->videoSink());
        QVERIFY(a->videoSink() != b->videoSink());
        QCOMPARE(pool().createdCount(), 2);
    }

    void outputFollowsTheSurfaceSize()
    {
        VideoSurface* surface = addSurface();
        surface->setSize({200, 90});
        const auto outputs = surface->childItems();
        QCOMPARE(outputs.size(), 1);
        QCOMPARE(outputs.first()->size(), QSizeF(200, 90));
        QVERIFY(outputs.first()->isVisible());
    }

    void outputTornDownWithItsViewIsNotReused()
    {
        auto* view = new QQuickItem(m_window->rootObject());
        VideoSurface* surface = addSurface(view);
        QPointer<QQuickItem> output = surface->childItems().value(0);
        QVERIFY(output);
        delete view;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!output);
        QCOMPARE(pool().idleCount(), 0);

        VideoSurface* next = addSurface();
        QVERIFY(next->videoSink());
        QCOMPARE(pool().createdCount(), 2);
    }

    void surfaceOutOfTheWindowHandsItsOutputBack()
    {
        VideoSurface* surface = addSurface();
        QPointer<QQuickItem> output = surface->childItems().value(0);
        surface->setParentItem(nullptr);
        QVERIFY(!surface->videoSink());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // It left the window inside the surface, so the pool does not take it back.
        QVERIFY(!output);
        surface->setParentItem(m_window->rootObject());
        QVERIFY(surface->videoSink());
    }

    void discardedVideoViewLetsGoOfItsPlayersOutput()
    {
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("clip.mp4"));
        rig.placeInCache(url);
        auto media = rig.makeView(url);
        QQmlComponent component(m_window->engine(), media->viewUrl());
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{QStringLiteral("view"), QVariant::fromValue<QObject*>(media.get())}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        item->setParentItem(m_window->rootObject());
        FakeVideoPlayer* player = rig.fakePlayers.last();
        player->finishInitialize();
        QVERIFY(player->output);
        QCOMPARE(pool().idleCount(), 0);

        media->markDiscarded();
        QVERIFY(!player->output);
        QCOMPARE(pool().idleCount(), 1);
        object.reset();
        QCOMPARE(pool().idleCount(), 1);
    }

private:
    VideoSurface* addSurface(QQuickItem* parent = nullptr)
    {
        QQmlComponent component(m_window->engine());
        component.setData("import Velquor\nVideoSurface { width: 160; height: 90 }", QUrl());
        auto* surface = qobject_cast<VideoSurface*>(component.beginCreate(m_window->engine()->rootContext()));
        if (!surface)
            qFatal("%s", qPrintable(component.errorString()));
        // Owned by the window's content, as a declared item is, so it goes with the window at the end
        // of the test whatever item it is shown in.
        surface->setParent(m_window->rootObject());
        surface->setParentItem(parent ? parent : m_window->rootObject());
        component.completeCreate();
        return surface;
    }
    VideoOutputPool& pool() { return VideoOutputPool::of(*m_window); }

    std::unique_ptr<QQuickView> m_window;
    std::unique_ptr<QQmlComponent> m_root;
};

int main(int argc, char* argv[])
{
    // Video outputs draw only on OpenGL, not on the software scene graph the suite uses elsewhere.
    qunsetenv("QT_QUICK_BACKEND");
    QGuiApplication app(argc, argv);
    TestVideoSurface test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_video_surface.moc"
