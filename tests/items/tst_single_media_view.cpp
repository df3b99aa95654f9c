// The video view drawn for real, with OpenGL on the X display (through Qt's VideoOutput) and, built as
// tst_single_media_view_software, with the software scene graph the player chooses without a GPU
// (through VideoImageOutput, whose pictures must have the size shown): a portrait clip in a wide box, in
// each fit mode, switched while it plays. Screenshots go below VELQUOR_SCREENSHOT_DIR when it is set.
#include "VideoTestRig.h"
#include "media/video/MediaVideoPlayerFactory.h"
#include "media/video/VideoImageOutput.h"
#include "media/video/VideoOutputPool.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickView>
#include <QTest>

namespace {
QString clip(const QString& name)
{
    return QDir(qEnvironmentVariable("VELQUOR_TEST_VIDEOS")).filePath(name);
}

bool isDark(QRgb pixel)
{
    return qRed(pixel) < 24 && qGreen(pixel) < 24 && qBlue(pixel) < 24;
}

// The software scene graph's video output in the item tree (its owner is the window's pool).
VideoImageOutput* outputBelow(QQuickItem* item)
{
    if (auto* output = qobject_cast<VideoImageOutput*>(item))
        return output;
    for (QQuickItem* child : item->childItems()) {
        if (VideoImageOutput* output = outputBelow(child))
            return output;
    }
    return nullptr;
}

// Share of dark pixels in a column of the picture.
double darkShare(const QImage& picture, int x)
{
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        dark += isDark(picture.pixel(x, y)) ? 1 : 0;
    return double(dark) / picture.height();
}
} // namespace

class TestSingleMediaView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFile::exists(clip(QStringLiteral("clip-portrait.mp4"))))
            QSKIP("VELQUOR_TEST_VIDEOS does not name the generated clips (scripts/make-test-videos.sh)");
    }

    void fitModesWhilePlaying()
    {
        MediaVideoPlayerFactory factory(m_clock);
        VideoTestRig rig(&factory);
        const QString url = rig.mediaUrl(QStringLiteral("portrait.mp4"));
        QFile source(clip(QStringLiteral("clip-portrait.mp4")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        rig.placeInCache(url, source.readAll());
        auto media = rig.makeView(url);

        QQuickView window;
        window.setColor(Qt::darkRed); // anything the view fails to cover shows up
        window.setResizeMode(QQuickView::SizeRootObjectToView);
        window.setInitialProperties({{QStringLiteral("view"), QVariant::fromValue<QObject*>(media.get())}});
        window.setSource(media->viewUrl());
        QVERIFY2(window.errors().isEmpty(), qPrintable(window.errors().value(0).toString()));
        window.resize(960, 540);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(media->showsVideo(), 20000);
        VideoPlayer* player = media->currentPlayer();
        QTest::qWait(500);

        const QString dir = qEnvironmentVariable("VELQUOR_SCREENSHOT_DIR");
        QHash<int, QImage> shots;
        const bool software = VideoOutputPool::drawsInSoftware(window);
        VideoImageOutput* output = software ? outputBelow(window.contentItem()) : nullptr;
        QVERIFY(!software || output);
        // The part of the picture each fit shows, in pixels: the clip is 1080x1920.
        const QHash<int, QSize> shown{{VideoFitMode::Contain, QSize(304, 540)},
                                      {VideoFitMode::Fill, QSize(960, 540)},
                                      {VideoFitMode::Cover, QSize(960, 540)}};
        for (VideoFitMode::Value mode : {VideoFitMode::Contain, VideoFitMode::Fill, VideoFitMode::Cover}) {
            rig.fit.setMode(mode);
            QTest::qWait(400);
            if (output)
                QTRY_COMPARE(output->pictureSize(), shown.value(mode));
            const QImage shot = window.grabWindow();
            QCOMPARE(shot.size(), QSize(960, 540));
            shots.insert(mode, shot);
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                shot.save(QDir(dir).filePath(QStringLiteral("%1video-fit-%2.png")
                                                 .arg(software ? QStringLiteral("software-") : QString(),
                                                      VideoFitMode::storedText(mode))));
            }
            // The clip is never restarted: the same player plays on.
            QCOMPARE(media->currentPlayer(), player);
            QVERIFY(player->isPlaying());
        }
        // Contain: a 9:16 picture in a 16:9 box leaves black bars left and right, and the picture between.
        const QImage& contain = shots.value(VideoFitMode::Contain);
        QVERIFY(darkShare(contain, 20) > 0.99);
        QVERIFY(darkShare(contain, 939) > 0.99);
        QVERIFY(darkShare(contain, 480) < 0.5);
        // Fill and cover reach both edges; cover crops (a different picture from the stretched one).
        for (VideoFitMode::Value mode : {VideoFitMode::Fill, VideoFitMode::Cover}) {
            QVERIFY(darkShare(shots.value(mode), 20) < 0.5);
            QVERIFY(darkShare(shots.value(mode), 939) < 0.5);
        }
        QVERIFY(shots.value(VideoFitMode::Fill) != shots.value(VideoFitMode::Cover));
    }

private:
    ManualClock m_clock;
};

int main(int argc, char* argv[])
{
#ifndef VELQUOR_SOFTWARE_SCENE_GRAPH
    // The suite runs views on the software scene graph; this build of the test draws with OpenGL.
    qunsetenv("QT_QUICK_BACKEND");
#else
    qputenv("QT_QUICK_BACKEND", "software");
#endif
    QGuiApplication app(argc, argv);
    TestSingleMediaView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_single_media_view.moc"
