// The video output that draws through the software scene graph: where a picture lies for each fit,
// that a picture handed to its sink is what the window shows (the planar formats converted by our own
// code, others by Qt's), that only the picture about to be drawn is converted, and that an empty frame
// empties it.
#include "media/video/VideoFrameImage.h"
#include "media/video/VideoImageOutput.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <cstring>
#include <memory>

Q_DECLARE_METATYPE(VideoFitMode::Value)
Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

namespace {
// A frame of one colour, given as limited-range YCbCr for the planar formats and as the matching RGB
// for the packed one.
QVideoFrame solidFrame(QVideoFrameFormat::PixelFormat format, QSize size, int y, int cb, int cr, QRgb rgb)
{
    QVideoFrame frame(QVideoFrameFormat(size, format));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int h = size.height();
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12: {
        const bool yv12 = format == QVideoFrameFormat::Format_YV12;
        std::memset(frame.bits(0), y, static_cast<size_t>(frame.bytesPerLine(0) * h));
        std::memset(frame.bits(yv12 ? 2 : 1), cb, static_cast<size_t>(frame.bytesPerLine(1) * h / 2));
        std::memset(frame.bits(yv12 ? 1 : 2), cr, static_cast<size_t>(frame.bytesPerLine(2) * h / 2));
        break;
    }
    case QVideoFrameFormat::Format_NV12: {
        std::memset(frame.bits(0), y, static_cast<size_t>(frame.bytesPerLine(0) * h));
        uchar* uv = frame.bits(1);
        for (int i = 0; i < frame.bytesPerLine(1) * h / 2; i += 2) {
            uv[i] = static_cast<uchar>(cb);
            uv[i + 1] = static_cast<uchar>(cr);
        }
        break;
    }
    default: {
        for (int row = 0; row < h; ++row) {
            auto* line = frame.bits(0) + row * frame.bytesPerLine(0);
            for (int x = 0; x < size.width(); ++x) {
                line[4 * x] = static_cast<uchar>(qRed(rgb));
                line[4 * x + 1] = static_cast<uchar>(qGreen(rgb));
                line[4 * x + 2] = static_cast<uchar>(qBlue(rgb));
                line[4 * x + 3] = 255;
            }
        }
    }
    }
    frame.unmap();
    return frame;
}

// Red as standard definition writes it (the colours of every untagged picture below 720 lines).
QVideoFrame redFrame(QVideoFrameFormat::PixelFormat format, QSize size = {64, 32})
{
    return solidFrame(format, size, 81, 90, 240, qRgb(255, 0, 0));
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6 &&
           std::abs(qBlue(a) - qBlue(b)) <= 6;
}
} // namespace

class TestVideoImageOutput : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->setColor(Qt::black);
        m_window->resize(200, 200);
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
        QTest::newRow("RGBA through Qt") << QVideoFrameFormat::Format_RGBA8888;
    }
    void pictureInTheSinkIsDrawn()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        m_output->videoSink()->setVideoFrame(redFrame(format));
        QTRY_VERIFY(m_output->convertedCount() == 1);
        const QImage shot = m_window->grabWindow();
        QVERIFY2(near(shot.pixel(100, 100), qRgb(255, 0, 0)),
                 qPrintable(QString::number(shot.pixel(100, 100), 16)));
        QVERIFY(near(shot.pixel(2, 2), qRgb(255, 0, 0)));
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
            VideoFrameImage::convert(solidFrame(QVideoFrameFormat::Format_YUV420P, size, y, cb, cr, 0));
        QCOMPARE(image.size(), size);
        const QRgb middle = image.pixel(size.width() / 2, size.height() / 2);
        QVERIFY2(near(middle, qRgb(255, 0, 0)), qPrintable(QColor(middle).name()));
    }

    void containLeavesBarsAndCoverFills()
    {
        // A 2:1 picture in the square item: contain leaves a quarter above and below, cover none.
        m_output->videoSink()->setVideoFrame(redFrame(QVideoFrameFormat::Format_YUV420P));
        m_output->setFit(VideoFitMode::Contain);
        QTRY_VERIFY(m_output->convertedCount() == 1);
        QImage shot = m_window->grabWindow();
        QVERIFY(near(shot.pixel(100, 20), qRgb(0, 0, 0)));
        QVERIFY(near(shot.pixel(100, 100), qRgb(255, 0, 0)));
        m_output->setFit(VideoFitMode::Cover);
        QTRY_VERIFY(near(m_window->grabWindow().pixel(100, 20), qRgb(255, 0, 0)));
        // A new placement draws the same picture: nothing is converted again.
        QCOMPARE(m_output->convertedCount(), 1);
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
        QVERIFY2(near(shot.pixel(20, 100), qRgb(0, 0, 0)), qPrintable(QColor(shot.pixel(20, 100)).name()));
        QVERIFY2(near(shot.pixel(100, 20), qRgb(255, 0, 0)), qPrintable(QColor(shot.pixel(100, 20)).name()));
        QVERIFY(near(shot.pixel(100, 100), qRgb(255, 0, 0)));
    }

    void onlyThePictureDrawnIsConverted()
    {
        QVideoSink* sink = m_output->videoSink();
        // Pictures that follow each other before the next frame is drawn: the last one is shown.
        sink->setVideoFrame(redFrame(QVideoFrameFormat::Format_YUV420P));
        sink->setVideoFrame(redFrame(QVideoFrameFormat::Format_NV12));
        sink->setVideoFrame(solidFrame(QVideoFrameFormat::Format_YUV420P, {64, 32}, 145, 54, 34, 0));
        QTRY_VERIFY(m_output->convertedCount() >= 1);
        QTRY_VERIFY(near(m_window->grabWindow().pixel(100, 100), qRgb(0, 255, 0)));
        QCOMPARE(m_output->convertedCount(), 1);
    }

    // The converter writes into its own pictures again once nobody holds them, and never into one a
    // texture still shows.
    void picturesAreReusedOnlyWhenNobodyHoldsThem()
    {
        const QVideoFrame green = solidFrame(QVideoFrameFormat::Format_YUV420P, {64, 32}, 145, 54, 34, 0);
        const QVideoFrame blue = solidFrame(QVideoFrameFormat::Format_YUV420P, {64, 32}, 41, 240, 110, 0);
        VideoFrameImage pictures;
        QImage shown = pictures.convertReusing(redFrame(QVideoFrameFormat::Format_YUV420P));
        const uchar* redMemory = shown.constBits();
        shown = pictures.convertReusing(green);
        QVERIFY(near(shown.pixel(0, 0), qRgb(0, 255, 0)));
        shown = pictures.convertReusing(blue);
        QCOMPARE(shown.constBits(), redMemory);
        QVERIFY(near(shown.pixel(0, 0), qRgb(0, 0, 255)));
        const QImage held = shown;
        shown = pictures.convertReusing(redFrame(QVideoFrameFormat::Format_YUV420P));
        shown = pictures.convertReusing(green);
        QVERIFY(shown.constBits() != held.constBits());
        QVERIFY(near(held.pixel(0, 0), qRgb(0, 0, 255)));
        QVERIFY(near(shown.pixel(0, 0), qRgb(0, 255, 0)));
    }

    void emptyFrameEmptiesTheOutput()
    {
        m_output->videoSink()->setVideoFrame(redFrame(QVideoFrameFormat::Format_YUV420P));
        QTRY_VERIFY(m_output->convertedCount() == 1);
        m_output->videoSink()->setVideoFrame(QVideoFrame());
        QTRY_VERIFY(near(m_window->grabWindow().pixel(100, 100), qRgb(0, 0, 0)));
    }

private:
    std::unique_ptr<QQuickWindow> m_window;
    VideoImageOutput* m_output = nullptr;
};

QTEST_MAIN(TestVideoImageOutput)
#include "tst_video_image_output.moc"
