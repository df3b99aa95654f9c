// The colour conversion of decoded pictures: every pixel of a noisy picture against the standards'
// formulas (BT.601 and BT.709, limited and full range) in each planar layout, at sizes that leave
// pixels after the last vector block and an odd last row; and a part of a picture converted on its own
// (starting on odd rows and columns, as a window's clipped region may) giving the same pixels as the
// whole.
#include "media/video/VideoPicture.h"
#include "media/video/YuvPlanes.h"

#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <algorithm>
#include <cmath>

// Checks a converter in two stages. First, seeded noise frames are converted whole and compared
// pixel by pixel with a slow floating-point formula, which reads its samples from a second, mapped
// handle on the same frame. Then converted parts are compared with a whole conversion made by the
// same code, so that test shows only consistency and relies on the first for correct colours. Both
// judge colour by the largest channel difference against one shared tolerance.
Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)
Q_DECLARE_METATYPE(QVideoFrameFormat::ColorSpace)
Q_DECLARE_METATYPE(QVideoFrameFormat::ColorRange)

namespace {
// A frame whose every sample is noise, so that each pixel's own luma and its pair's chroma matter.
QVideoFrame noisyFrame(QVideoFrameFormat::PixelFormat pixelFormat, QSize size,
                       QVideoFrameFormat::ColorSpace space = QVideoFrameFormat::ColorSpace_BT709,
                       QVideoFrameFormat::ColorRange range = QVideoFrameFormat::ColorRange_Video)
{
    QVideoFrameFormat format(size, pixelFormat);
    // The colour space and range are set before the frame is built from the format. They only
    // label the frame: the noise written below does not depend on them.
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The state runs
    // on from plane to plane instead of restarting, so chroma is not a copy of luma.
    quint32 state = 12345;
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        // Chroma rows are rounded up, so an odd last picture row still has chroma: 35 luma rows go
        // with 18 chroma rows.
        const int rows = plane == 0 ? size.height() : (size.height() + 1) / 2;
        for (int row = 0; row < rows; ++row) {
            uchar* line = frame.bits(plane) + row * frame.bytesPerLine(plane);
            // Runs over the stride, not the width. This fills any padding with noise too, and
            // needs no special case for NV12, whose chroma rows hold two bytes per column.
            for (int i = 0; i < frame.bytesPerLine(plane); ++i) {
                state = state * 1103515245u + 12345u;
                line[i] = static_cast<uchar>(state >> 16);
            }
        }
    }
    frame.unmap();
    return frame;
}

struct Sample {
    int y;
    int cb;
    int cr;
};

// The samples of pixel (x, y) of a mapped frame.
Sample sampleAt(const QVideoFrame& mapped, int x, int y)
{
    const int luma = mapped.bits(0)[y * mapped.bytesPerLine(0) + x];
    // One chroma row serves two picture rows: pixel (5, 3) uses chroma row 1, column 2, which in
    // NV12 is bytes 4 and 5 of that row. The offset comes from plane 1's stride and is used for
    // plane 2 as well, so the two strides must be equal.
    const int row = (y / 2) * mapped.bytesPerLine(1);
    switch (mapped.pixelFormat()) {
    case QVideoFrameFormat::Format_NV12:
        return {luma, mapped.bits(1)[row + (x / 2) * 2], mapped.bits(1)[row + (x / 2) * 2 + 1]};
    case QVideoFrameFormat::Format_YV12:
        // YV12 stores Cr in plane 1 and Cb in plane 2, the reverse of I420 in the default case.
        return {luma, mapped.bits(2)[row + x / 2], mapped.bits(1)[row + x / 2]};
    default:
        return {luma, mapped.bits(1)[row + x / 2], mapped.bits(2)[row + x / 2]};
    }
}

// The standard's formula in floating point.
QRgb reference(const Sample& s, bool bt709, bool full)
{
    const double kr = bt709 ? 0.2126 : 0.299;
    const double kb = bt709 ? 0.0722 : 0.114;
    // Limited range maps luma 16 to 235 onto 0 to 1. Noise also falls outside those limits, giving
    // values below 0 or above 1 that are clamped only at the end.
    const double y = full ? s.y / 255.0 : (s.y - 16) / 219.0;
    const double pb = (s.cb - 128) / (full ? 255.0 : 224.0);
    const double pr = (s.cr - 128) / (full ? 255.0 : 224.0);
    const double r = y + 2 * (1 - kr) * pr;
    const double b = y + 2 * (1 - kb) * pb;
    // Green is solved from the luma equation with red and blue still unclamped; clamping them
    // earlier would shift it. Example, BT.601 limited with Y 81, Cb 90, Cr 240: red is 0.998, or
    // level 254, while blue comes to -0.004 and is clamped to 0.
    const double g = (y - kr * r - kb * b) / (1 - kr - kb);
    const auto level = [](double v) { return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255); };
    return qRgb(level(r), level(g), level(b));
}

// The largest gap of the three colour channels, not their sum. Alpha is ignored, so pixels of
// images in different formats can be compared.
int difference(QRgb a, QRgb b)
{
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// In 8-bit levels per channel: a gap of 3 passes, 4 fails.
constexpr int kTolerance = 3;
} // namespace

class TestYuvPlanes : public QObject {
    Q_OBJECT

private slots:
    void everyPixelFollowsTheStandard_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QVideoFrameFormat::ColorSpace>("space");
        QTest::addColumn<QVideoFrameFormat::ColorRange>("range");
        using F = QVideoFrameFormat;
        QTest::newRow("I420 BT.709 limited, 1080p")
            << F::Format_YUV420P << QSize(1920, 1080) << F::ColorSpace_BT709 << F::ColorRange_Video;
        QTest::newRow("I420 BT.601 limited, odd width and height")
            << F::Format_YUV420P << QSize(97, 35) << F::ColorSpace_BT601 << F::ColorRange_Video;
        QTest::newRow("YV12 BT.709 full")
            << F::Format_YV12 << QSize(130, 20) << F::ColorSpace_BT709 << F::ColorRange_Full;
        QTest::newRow("NV12 BT.709 limited, 720p")
            << F::Format_NV12 << QSize(1280, 720) << F::ColorSpace_BT709 << F::ColorRange_Video;
        QTest::newRow("NV12 BT.601 full, odd")
            << F::Format_NV12 << QSize(33, 33) << F::ColorSpace_BT601 << F::ColorRange_Full;
        QTest::newRow("I420 narrower than a vector block")
            << F::Format_YUV420P << QSize(7, 5) << F::ColorSpace_BT601 << F::ColorRange_Video;
    }
    void everyPixelFollowsTheStandard()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        QFETCH(QSize, size);
        QFETCH(QVideoFrameFormat::ColorSpace, space);
        QFETCH(QVideoFrameFormat::ColorRange, range);
        const QVideoFrame frame = noisyFrame(format, size, space, range);
        const VideoPicture picture = VideoPicture::ofFrame(frame);
        QVERIFY(picture.isPlanar());
        QCOMPARE(picture.size(), size);
        QImage out(size, QImage::Format_RGB32);
        // A pixel the conversion misses stays magenta and so shows up as a large difference,
        // instead of as leftover memory.
        out.fill(Qt::magenta);
        picture.planes().convertInto(out.rect(), out.bits(), out.bytesPerLine());

        QVideoFrame mapped(frame);
        QVERIFY(mapped.map(QVideoFrame::ReadOnly));
        const bool bt709 = space == QVideoFrameFormat::ColorSpace_BT709;
        const bool full = range == QVideoFrameFormat::ColorRange_Full;
        // The whole picture is scanned before judging, so the message names the worst pixel and
        // not just the first bad one. Among equals the first in row order is kept.
        int worst = 0;
        QPoint worstAt;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int d = difference(out.pixel(x, y), reference(sampleAt(mapped, x, y), bt709, full));
                if (d > worst) {
                    worst = d;
                    worstAt = QPoint(x, y);
                }
                QCOMPARE(qAlpha(out.pixel(x, y)), 255);
            }
        }
        mapped.unmap();
        QVERIFY2(worst <= kTolerance,
                 qPrintable(
                     QStringLiteral("%1 levels off at %2,%3").arg(worst).arg(worstAt.x()).arg(worstAt.y())));
    }

    void aPartGivesThePixelsOfTheWhole_data()
    {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::addColumn<QRect>("part");
        using F = QVideoFrameFormat;
        QTest::newRow("I420 odd row and column") << F::Format_YUV420P << QRect(1, 1, 50, 3);
        QTest::newRow("I420 odd column, every row") << F::Format_YUV420P << QRect(3, 0, 70, 67);
        QTest::newRow("I420 one odd row") << F::Format_YUV420P << QRect(0, 1, 101, 1);
        QTest::newRow("I420 one pixel") << F::Format_YUV420P << QRect(17, 13, 1, 1);
        QTest::newRow("NV12 odd row, even column, to the corner") << F::Format_NV12 << QRect(64, 33, 37, 34);
        // Only columns 90 to 100 and rows 60 to 66 exist in the 101 by 67 picture, so 11 by 7
        // pixels are expected of the 40 by 40 asked for.
        QTest::newRow("NV12 running past the picture") << F::Format_NV12 << QRect(90, 60, 40, 40);
    }
    void aPartGivesThePixelsOfTheWhole()
    {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        QFETCH(QRect, part);
        const QSize size(101, 67);
        const VideoPicture picture = VideoPicture::ofFrame(noisyFrame(format, size));
        QImage whole(size, QImage::Format_RGB32);
        picture.convertInto(whole.rect(), whole, QPoint(0, 0));

        // Into a larger picture, elsewhere: nothing outside the part is touched.
        QImage target(200, 150, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::magenta);
        const QPoint at(40, 30);
        picture.convertInto(part, target, at);
        // The part is cut to the picture, so target pixels matching the cut-off area must stay
        // magenta as well.
        const QRect written = part & QRect(QPoint(0, 0), size);
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                // Undoes the placement: the part's top left corner lands on `at`. For the
                // one-pixel part at (17, 13), target (40, 30) maps back to (17, 13), and target
                // (0, 0) to (-23, -17), which is outside.
                const QPoint source = QPoint(x, y) - at + part.topLeft();
                if (written.contains(source))
                    QVERIFY2(difference(target.pixel(x, y), whole.pixel(source)) <= kTolerance,
                             qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
                else
                    QCOMPARE(target.pixel(x, y), QColor(Qt::magenta).rgb());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestYuvPlanes)
#include "tst_yuv_planes.moc"
