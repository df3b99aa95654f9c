// Frames made ready at the size they are drawn at: a frame of four coloured quarters scaled to zones,
// to a larger screen, stretched and cropped keeps each quarter where it belongs (I420 and NV12, whose
// chroma is read apart); a frame drawn at its own size is used as it is, with nothing copied; the
// memory of scaled planes is reused once nothing holds it, never while something does.
#include "TestVideoFrames.h"
#include "media/video/VideoFrameImage.h"
#include "media/video/VideoPicture.h"

#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

using namespace TestVideoFrames;

namespace {
QImage rgbOf(const VideoPicture& picture)
{
    QImage image(picture.size(), QImage::Format_RGB32);
    picture.convertInto(image.rect(), image, QPoint(0, 0));
    return image;
}
} // namespace

class TestVideoFrameImage : public QObject {
    Q_OBJECT

private slots:
    void quartersStayInPlace_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("drawn");
        const QList<std::pair<const char*, QVideoFrameFormat::PixelFormat>> formats = {
            {"I420", QVideoFrameFormat::Format_YUV420P}, {"NV12", QVideoFrameFormat::Format_NV12}};
        for (const auto& [name, format] : formats) {
            const QByteArray n(name);
            QTest::newRow(n + " 720p in a quarter of 1080p") << format << QSize(1280, 720) << QSize(958, 539);
            QTest::newRow(n + " 1080p at half size") << format << QSize(1920, 1080) << QSize(960, 540);
            QTest::newRow(n + " 1080p in a small zone") << format << QSize(1920, 1080) << QSize(384, 216);
            QTest::newRow(n + " 720p on a 1080p screen") << format << QSize(1280, 720) << QSize(1920, 1080);
            QTest::newRow(n + " stretched to a tall box") << format << QSize(1280, 720) << QSize(300, 500);
            QTest::newRow(n + " odd sizes") << format << QSize(1279, 719) << QSize(97, 55);
            QTest::newRow(n + " its own size") << format << QSize(640, 360) << QSize(640, 360);
        }
    }
    void quartersStayInPlace()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        QFETCH(QSize, frame);
        QFETCH(QSize, drawn);
        VideoFrameImage pictures;
        const VideoPicture picture = pictures.picture(quarterFrame(format, frame), {}, drawn);
        QCOMPARE(picture.size(), drawn);
        const QImage image = rgbOf(picture);
        const int w = drawn.width();
        const int h = drawn.height();
        const QPoint centres[4] = {
            {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int i = 0; i < 4; ++i) {
            const QRgb seen = image.pixel(centres[i]);
            QVERIFY2(near(seen, kQuarters[i].rgb),
                     qPrintable(QStringLiteral("quarter %1 shows %2").arg(i).arg(rgbText(seen))));
        }
        // The corners too: the edges are sampled, not run past.
        QVERIFY(near(image.pixel(0, 0), kQuarters[0].rgb));
        QVERIFY(near(image.pixel(w - 1, h - 1), kQuarters[3].rgb));
    }

    void aCroppedSourceShowsOnlyItsPart()
    {
        // The right half (cover in a box taller than the picture): green above, white below, nothing else.
        VideoFrameImage pictures;
        const VideoPicture picture =
            pictures.picture(quarterFrame(QVideoFrameFormat::Format_YUV420P, {1280, 720}),
                             QRectF(640, 0, 640, 720), {300, 400});
        QCOMPARE(picture.size(), QSize(300, 400));
        const QImage image = rgbOf(picture);
        for (int x : {0, 150, 299}) {
            QVERIFY2(near(image.pixel(x, 20), kQuarters[1].rgb), qPrintable(rgbText(image.pixel(x, 20))));
            QVERIFY2(near(image.pixel(x, 380), kQuarters[3].rgb), qPrintable(rgbText(image.pixel(x, 380))));
        }
    }

    void aFrameAtItsOwnSizeIsNotCopied()
    {
        const QVideoFrame frame = quarterFrame(QVideoFrameFormat::Format_NV12, {320, 180});
        VideoFrameImage pictures;
        const VideoPicture picture = pictures.picture(frame, {}, {320, 180});
        QVideoFrame mapped(frame);
        QVERIFY(mapped.map(QVideoFrame::ReadOnly));
        QCOMPARE(picture.planes().luma, mapped.bits(0));
        QCOMPARE(picture.planes().cb, mapped.bits(1));
        mapped.unmap();
    }

    void scaledPlanesAreReusedOnlyWhenNobodyHoldsThem()
    {
        const QVideoFrame frame = quarterFrame(QVideoFrameFormat::Format_YUV420P, {1280, 720});
        VideoFrameImage pictures;
        VideoPicture shown = pictures.picture(frame, {}, {640, 360});
        const std::uint8_t* first = shown.planes().luma;
        shown = VideoPicture();
        shown = pictures.picture(frame, {}, {640, 360});
        QCOMPARE(shown.planes().luma, first);
        // Held (on screen) while the next is made: other memory, and the held one stays as it was.
        const VideoPicture held = shown;
        const VideoPicture next =
            pictures.picture(quarterFrame(QVideoFrameFormat::Format_YUV420P, {1280, 720}),
                             QRectF(640, 360, 640, 360), {640, 360});
        QVERIFY(next.planes().luma != held.planes().luma);
        QVERIFY(near(rgbOf(held).pixel(10, 10), kQuarters[0].rgb));
        QVERIFY(near(rgbOf(next).pixel(10, 10), kQuarters[3].rgb));
    }
};

QTEST_GUILESS_MAIN(TestVideoFrameImage)
#include "tst_video_frame_image.moc"
