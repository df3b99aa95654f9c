// The video output that draws through the software scene graph: where a picture lies for each fit;
// that a frame handed to its sink is what the window shows, at the size it is drawn at (the planar
// formats by our own code, others by Qt's), written straight into the window or, while it fades or is
// turned, painted through the painter; that only what can be seen is made; that a paused frame follows
// a new size; that the last of frames handed in quickly is shown; and that an empty frame empties it.
#include "TestVideoFrames.h"
#include "media/video/VideoImageOutput.h"
#include "media/video/VideoPicture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

Q_DECLARE_METATYPE(VideoFitMode::Value)
Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

using namespace TestVideoFrames;

namespace {
// The screen positions of the centres of a quarter picture drawn in `rect`.
QList<QPoint> quarterCentres(const QRectF& rect)
{
    const QPointF o = rect.topLeft();
    const double w = rect.width();
    const double h = rect.height();
    return {(o + QPointF(w / 4, h / 4)).toPoint(), (o + QPointF(3 * w / 4, h / 4)).toPoint(),
            (o + QPointF(w / 4, 3 * h / 4)).toPoint(), (o + QPointF(3 * w / 4, 3 * h / 4)).toPoint()};
}
} // namespace

class TestVideoImageOutput : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->setColor(Qt::black);
        m_window->resize(400, 300);
        m_output = new VideoImageOutput(m_window->contentItem());
        m_output->setSize({200, 200});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void place_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<VideoFitMode::Value>("fit");
        QTest::addColumn<QRectF>("source");
        QTest::addColumn<QRectF>("target");

        const QSize hd(1920, 1080);
        QTest::newRow("contain wide in square: bars above and below")
            << hd << QSizeF(1000, 1000) << VideoFitMode::Contain << QRectF(0, 0, 1920, 1080)
            << QRectF(0, 218.75, 1000, 562.5);
        QTest::newRow("contain tall in wide: bars at the sides")
            << QSize(1080, 1920) << QSizeF(1920, 1080) << VideoFitMode::Contain << QRectF(0, 0, 1080, 1920)
            << QRectF(656.25, 0, 607.5, 1080);
        QTest::newRow("cover wide in square: sides cropped")
            << hd << QSizeF(1000, 1000) << VideoFitMode::Cover << QRectF(420, 0, 1080, 1080)
            << QRectF(0, 0, 1000, 1000);
        QTest::newRow("cover tall in wide: top and bottom cropped")
            << QSize(1080, 1920) << QSizeF(1920, 1080) << VideoFitMode::Cover
            << QRectF(0, 656.25, 1080, 607.5) << QRectF(0, 0, 1920, 1080);
        QTest::newRow("fill stretches") << hd << QSizeF(1000, 1000) << VideoFitMode::Fill
                                        << QRectF(0, 0, 1920, 1080) << QRectF(0, 0, 1000, 1000);
        QTest::newRow("same proportions: whole picture, whole box")
            << QSize(1280, 720) << QSizeF(1920, 1080) << VideoFitMode::Cover << QRectF(0, 0, 1280, 720)
            << QRectF(0, 0, 1920, 1080);
        QTest::newRow("empty box places nothing")
            << hd << QSizeF(0, 500) << VideoFitMode::Contain << QRectF() << QRectF();
        QTest::newRow("no picture yet places nothing")
            << QSize() << QSizeF(500, 500) << VideoFitMode::Cover << QRectF() << QRectF();
    }
    void place()
    {
        QFETCH(QSize, frame);
        QFETCH(QSizeF, box);
        QFETCH(VideoFitMode::Value, fit);
        QFETCH(QRectF, source);
        QFETCH(QRectF, target);
        const VideoImageOutput::Placement placement = VideoImageOutput::place(frame, box, fit);
        QCOMPARE(placement.source, source);
        QCOMPARE(placement.target, target);
    }

    void pictureInTheSinkIsDrawn_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::newRow("I420") << QVideoFrameFormat::Format_YUV420P;
        QTest::newRow("YV12") << QVideoFrameFormat::Format_YV12;
        QTest::newRow("NV12") << QVideoFrameFormat::Format_NV12;
        QTest::newRow("RGBA") << QVideoFrameFormat::Format_RGBA8888;
        QTest::newRow("UYVY through Qt") << QVideoFrameFormat::Format_UYVY;
    }
    void pictureInTheSinkIsDrawn()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        QVideoFrame frame = format == QVideoFrameFormat::Format_UYVY ? uyvyRed() : redFrame(format);
        m_output->videoSink()->setVideoFrame(frame);
        QTRY_VERIFY(m_output->convertedCount() == 1);
        const QImage shot = m_window->grabWindow();
        QVERIFY2(near(shot.pixel(100, 100), qRgb(255, 0, 0)), qPrintable(rgbText(shot.pixel(100, 100))));
        QVERIFY(near(shot.pixel(2, 2), qRgb(255, 0, 0)));
        QVERIFY(near(shot.pixel(250, 100), qRgb(0, 0, 0)));
    }

    void aFramePushedInIsWhatTheScreenShowsAtTheDrawnSize_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRectF>("output");
        QTest::addColumn<VideoFitMode::Value>("fit");
        QTest::addColumn<QRectF>("drawn");
        QTest::newRow("720p in a zone of 320x180")
            << QVideoFrameFormat::Format_YUV420P << QSize(1280, 720) << QRectF(20, 30, 320, 180)
            << VideoFitMode::Fill << QRectF(20, 30, 320, 180);
        QTest::newRow("1080p contained in a square")
            << QVideoFrameFormat::Format_NV12 << QSize(1920, 1080) << QRectF(0, 0, 240, 240)
            << VideoFitMode::Contain << QRectF(0, 52.5, 240, 135);
        QTest::newRow("its own size, at an odd place")
            << QVideoFrameFormat::Format_YUV420P << QSize(160, 90) << QRectF(33, 17, 160, 90)
            << VideoFitMode::Fill << QRectF(33, 17, 160, 90);
        QTest::newRow("a small clip on a larger output")
            << QVideoFrameFormat::Format_NV12 << QSize(96, 54) << QRectF(0, 0, 384, 216) << VideoFitMode::Fill
            << QRectF(0, 0, 384, 216);
    }
    void aFramePushedInIsWhatTheScreenShowsAtTheDrawnSize()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        QFETCH(QSize, frame);
        QFETCH(QRectF, output);
        QFETCH(VideoFitMode::Value, fit);
        QFETCH(QRectF, drawn);
        m_output->setPosition(output.topLeft());
        m_output->setSize(output.size());
        m_output->setFit(fit);
        m_output->videoSink()->setVideoFrame(quarterFrame(format, frame));
        QTRY_COMPARE(m_output->pictureSize(), drawn.size().toSize());
        const QImage shot = m_window->grabWindow();
        const QList<QPoint> centres = quarterCentres(drawn);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(
                near(shot.pixel(centres.at(i)), kQuarters[i].rgb),
                qPrintable(QStringLiteral("quarter %1: %2").arg(i).arg(rgbText(shot.pixel(centres.at(i))))));
        // Nothing drawn around it.
        QVERIFY(near(shot.pixel(drawn.right() + 3, drawn.center().y()), qRgb(0, 0, 0)));
        QVERIFY(near(shot.pixel(drawn.center().x(), drawn.bottom() + 3), qRgb(0, 0, 0)));
    }

    void whileItFadesThePictureIsPaintedThrough()
    {
        m_window->setColor(Qt::white);
        m_output->setOpacity(0.5);
        m_output->videoSink()->setVideoFrame(redFrame(QVideoFrameFormat::Format_YUV420P));
        QTRY_VERIFY(m_output->convertedCount() == 1);
        const QImage shot = m_window->grabWindow();
        QVERIFY2(near(shot.pixel(100, 100), qRgb(255, 128, 128)), qPrintable(rgbText(shot.pixel(100, 100))));
        QVERIFY(near(shot.pixel(300, 100), qRgb(255, 255, 255)));
    }

    void aTurnedOutputIsPaintedTurned()
    {
        m_output->setTransformOrigin(QQuickItem::Center);
        m_output->setRotation(180);
        m_output->videoSink()->setVideoFrame(quarterFrame(QVideoFrameFormat::Format_YUV420P, {640, 360}));
        QTRY_VERIFY(m_output->convertedCount() == 1);
        const QImage shot = m_window->grabWindow();
        // Red, top left in the frame, lies bottom right; white top left.
        QVERIFY2(near(shot.pixel(150, 150), kQuarters[0].rgb), qPrintable(rgbText(shot.pixel(150, 150))));
        QVERIFY2(near(shot.pixel(50, 50), kQuarters[3].rgb), qPrintable(rgbText(shot.pixel(50, 50))));
    }

    void onlyWhatCanBeSeenIsMade()
    {
        // Twice as wide as the clipping box it lies in: only the left half shows, and only it is made.
        auto* box = new QQuickItem(m_window->contentItem());
        box->setClip(true);
        box->setSize({200, 200});
        m_output->setParentItem(box);
        m_output->setSize({400, 200});
        m_output->videoSink()->setVideoFrame(quarterFrame(QVideoFrameFormat::Format_YUV420P, {800, 400}));
        QTRY_COMPARE(m_output->pictureSize(), QSize(200, 200));
        const QImage shot = m_window->grabWindow();
        QVERIFY2(near(shot.pixel(100, 50), kQuarters[0].rgb), qPrintable(rgbText(shot.pixel(100, 50))));
        QVERIFY2(near(shot.pixel(100, 150), kQuarters[2].rgb), qPrintable(rgbText(shot.pixel(100, 150))));
        QVERIFY(near(shot.pixel(300, 50), qRgb(0, 0, 0)));
    }

    // Streams that do not name their colours: up to 719 lines they are taken as standard definition,
    // from 720 lines on as high definition, each red as that standard writes it.
    void untaggedColoursFollowThePictureHeight_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("cb");
        QTest::addColumn<int>("cr");
        QTest::newRow("64x32: standard definition") << QSize(64, 32) << 81 << 90 << 240;
        QTest::newRow("1280x718: standard definition") << QSize(1280, 718) << 81 << 90 << 240;
        QTest::newRow("1280x720: high definition") << QSize(1280, 720) << 63 << 102 << 240;
        QTest::newRow("1920x1080: high definition") << QSize(1920, 1080) << 63 << 102 << 240;
    }
    void untaggedColoursFollowThePictureHeight()
    {
        QFETCH(QSize, size);
        QFETCH(int, y);
        QFETCH(int, cb);
        QFETCH(int, cr);
        const QImage image =
            VideoPicture::ofFrame(solidFrame(QVideoFrameFormat::Format_YUV420P, size, y, cb, cr, 0)).image();
        QCOMPARE(image.size(), size);
        const QRgb middle = image.pixel(size.width() / 2, size.height() / 2);
        QVERIFY2(near(middle, qRgb(255, 0, 0)), qPrintable(rgbText(middle)));
    }

    void containLeavesBarsAndCoverFills()
    {
        // A 2:1 picture in the square item: contain leaves a quarter above and below, cover none.
        m_output->videoSink()->setVideoFrame(redFrame(QVideoFrameFormat::Format_YUV420P));
        m_output->setFit(VideoFitMode::Contain);
        QTRY_COMPARE(m_output->pictureSize(), QSize(200, 100));
        QImage shot = m_window->grabWindow();
        QVERIFY(near(shot.pixel(100, 20), qRgb(0, 0, 0)));
        QVERIFY(near(shot.pixel(100, 100), qRgb(255, 0, 0)));
        // A new placement makes the same frame again, at the size it now covers.
        m_output->setFit(VideoFitMode::Cover);
        QTRY_COMPARE(m_output->pictureSize(), QSize(200, 200));
        QVERIFY(near(m_window->grabWindow().pixel(100, 20), qRgb(255, 0, 0)));
    }

    void aPausedFrameFollowsANewSize()
    {
        m_output->videoSink()->setVideoFrame(quarterFrame(QVideoFrameFormat::Format_NV12, {640, 360}));
        QTRY_COMPARE(m_output->pictureSize(), QSize(200, 200));
        // No frame follows (a paused player): the one there is made again at the new size.
        m_output->setSize({320, 180});
        QTRY_COMPARE(m_output->pictureSize(), QSize(320, 180));
        const QImage shot = m_window->grabWindow();
        const QList<QPoint> centres = quarterCentres(QRectF(0, 0, 320, 180));
        for (int i = 0; i < 4; ++i)
            QVERIFY(near(shot.pixel(centres.at(i)), kQuarters[i].rgb));
    }

    // A stream whose picture changes shape (adaptive streaming switches renditions) is placed anew.
    void pictureOfANewShapeIsPlacedAgain()
    {
        m_output->setFit(VideoFitMode::Contain);
        m_output->videoSink()->setVideoFrame(redFrame(QVideoFrameFormat::Format_YUV420P, {64, 32}));
        QTRY_VERIFY(m_output->convertedCount() == 1);
        QImage shot = m_window->grabWindow();
        QVERIFY(near(shot.pixel(100, 20), qRgb(0, 0, 0)));
        QVERIFY(near(shot.pixel(20, 100), qRgb(255, 0, 0)));

        // Now tall: bars at the sides instead of above and below.
        m_output->videoSink()->setVideoFrame(redFrame(QVideoFrameFormat::Format_YUV420P, {32, 64}));
        QTRY_VERIFY(m_output->convertedCount() == 2);
        shot = m_window->grabWindow();
        QVERIFY2(near(shot.pixel(20, 100), qRgb(0, 0, 0)), qPrintable(rgbText(shot.pixel(20, 100))));
        QVERIFY2(near(shot.pixel(100, 20), qRgb(255, 0, 0)), qPrintable(rgbText(shot.pixel(100, 20))));
        QVERIFY(near(shot.pixel(100, 100), qRgb(255, 0, 0)));
    }

    void theLastOfQuickFramesIsShown()
    {
        QVideoSink* sink = m_output->videoSink();
        // Frames that follow each other before the next one is drawn, scaled away from this thread.
        sink->setVideoFrame(redFrame(QVideoFrameFormat::Format_YUV420P));
        sink->setVideoFrame(redFrame(QVideoFrameFormat::Format_NV12));
        sink->setVideoFrame(solidFrame(QVideoFrameFormat::Format_YUV420P, {64, 32}, 145, 54, 34, 0));
        QVERIFY(m_output->waitForPictures(5000));
        QTRY_VERIFY(near(m_window->grabWindow().pixel(100, 100), qRgb(0, 255, 0)));
    }

    void emptyFrameEmptiesTheOutput()
    {
        m_output->videoSink()->setVideoFrame(redFrame(QVideoFrameFormat::Format_YUV420P));
        QTRY_VERIFY(m_output->convertedCount() == 1);
        m_output->videoSink()->setVideoFrame(QVideoFrame());
        QTRY_VERIFY(near(m_window->grabWindow().pixel(100, 100), qRgb(0, 0, 0)));
    }

private:
    // A packed YUV frame only Qt converts.
    static QVideoFrame uyvyRed()
    {
        QVideoFrame frame(QVideoFrameFormat(QSize(64, 32), QVideoFrameFormat::Format_UYVY));
        if (!frame.map(QVideoFrame::WriteOnly))
            return {};
        for (int row = 0; row < 32; ++row) {
            uchar* line = frame.bits(0) + row * frame.bytesPerLine(0);
            for (int pair = 0; pair < 32; ++pair) {
                line[4 * pair] = 90;
                line[4 * pair + 1] = 81;
                line[4 * pair + 2] = 240;
                line[4 * pair + 3] = 81;
            }
        }
        frame.unmap();
        return frame;
    }

    std::unique_ptr<QQuickWindow> m_window;
    VideoImageOutput* m_output = nullptr;
};

QTEST_MAIN(TestVideoImageOutput)
#include "tst_video_image_output.moc"
