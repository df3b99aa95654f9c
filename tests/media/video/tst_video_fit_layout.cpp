// Where the picture of a video lies in its box for each fit mode.
#include "media/video/VideoFitLayout.h"

#include <QTest>

class TestVideoFitLayout : public QObject {
    Q_OBJECT

private slots:
    void videoRect_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<VideoFitMode::Value>("mode");
        QTest::addColumn<QRectF>("expected");
        const QSizeF screen(1920, 1080);
        QTest::newRow("same shape contains exactly")
            << QSize(1280, 720) << screen << VideoFitMode::Contain << QRectF(0, 0, 1920, 1080);
        QTest::newRow("four by three contains with side bars")
            << QSize(640, 480) << screen << VideoFitMode::Contain << QRectF(240, 0, 1440, 1080);
        QTest::newRow("four by three covers cropping top and bottom")
            << QSize(640, 480) << screen << VideoFitMode::Cover << QRectF(0, -180, 1920, 1440);
        QTest::newRow("four by three fills stretched")
            << QSize(640, 480) << screen << VideoFitMode::Fill << QRectF(0, 0, 1920, 1080);
        QTest::newRow("wide video in a portrait box contains with bars above and below")
            << QSize(1920, 1080) << QSizeF(1080, 1920) << VideoFitMode::Contain
            << QRectF(0, 656.25, 1080, 607.5);
        QTest::newRow("wide video in a portrait box covers cropping the sides")
            << QSize(1920, 1080) << QSizeF(1080, 1920) << VideoFitMode::Cover
            << QRectF(1080 / 2.0 - 1920.0 * 1920 / 1080 / 2, 0, 1920.0 * 1920 / 1080, 1920);
        QTest::newRow("no reported size counts as 1920 by 1080")
            << QSize() << QSizeF(960, 960) << VideoFitMode::Contain << QRectF(0, 210, 960, 540);
        QTest::newRow("zero width counts as 1920 by 1080")
            << QSize(0, 480) << QSizeF(960, 960) << VideoFitMode::Cover
            << QRectF(480 - 960.0 * 1920 / 1080 / 2, 0, 960.0 * 1920 / 1080, 960);
        QTest::newRow("empty box places nothing")
            << QSize(640, 480) << QSizeF(0, 0) << VideoFitMode::Contain << QRectF();
    }
    void videoRect()
    {
        QFETCH(QSize, natural);
        QFETCH(QSizeF, box);
        QFETCH(VideoFitMode::Value, mode);
        QFETCH(QRectF, expected);
        QCOMPARE(VideoFitLayout::videoRect(natural, box, mode), expected);
    }
};

QTEST_APPLESS_MAIN(TestVideoFitLayout)
#include "tst_video_fit_layout.moc"
