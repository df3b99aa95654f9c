#include "media/image/ImageFit.h"

#include <QTest>

// Where a picture lands in its box: centred, and never outside the box.
class TestImageFit : public QObject {
    Q_OBJECT

private slots:
    void place_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<VideoFitMode::Value>("mode");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QRectF>("source");

        const QRectF square(10, 20, 100, 100);
        QTest::newRow("contain a wide picture leaves bands above and below")
            << QSizeF(200, 100) << square << VideoFitMode::Contain << QRectF(10, 45, 100, 50)
            << QRectF(0, 0, 200, 100);
        QTest::newRow("contain a tall picture leaves bands left and right")
            << QSizeF(50, 100) << square << VideoFitMode::Contain << QRectF(35, 20, 50, 100)
            << QRectF(0, 0, 50, 100);
        QTest::newRow("contain scales a small picture up")
            << QSizeF(10, 10) << square << VideoFitMode::Contain << square << QRectF(0, 0, 10, 10);
        QTest::newRow("fill stretches the whole picture to the box")
            << QSizeF(200, 100) << square << VideoFitMode::Fill << square << QRectF(0, 0, 200, 100);
        QTest::newRow("cover crops the sides of a wide picture")
            << QSizeF(200, 100) << square << VideoFitMode::Cover << square << QRectF(50, 0, 100, 100);
        QTest::newRow("cover crops top and bottom of a tall picture")
            << QSizeF(100, 400) << square << VideoFitMode::Cover << square << QRectF(0, 150, 100, 100);
        QTest::newRow("same proportions: every mode fills")
            << QSizeF(300, 300) << square << VideoFitMode::Cover << square << QRectF(0, 0, 300, 300);
        QTest::newRow("an empty box draws nothing")
            << QSizeF(200, 100) << QRectF(0, 0, 0, 50) << VideoFitMode::Contain << QRectF()
            << QRectF(0, 0, 200, 100);
    }
    void place()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QRectF, box);
        QFETCH(VideoFitMode::Value, mode);
        QFETCH(QRectF, target);
        QFETCH(QRectF, source);
        const ImageFit placed = ImageFit::place(picture, box, mode);
        QCOMPARE(placed.target, target);
        QCOMPARE(placed.source, source);
        if (!box.isEmpty())
            QVERIFY(box.contains(placed.target));
    }

    void rasterSize_data()
    {
        QTest::addColumn<QSizeF>("natural");
        QTest::addColumn<VideoFitMode::Value>("mode");
        QTest::addColumn<QSizeF>("size");

        QTest::newRow("contain: as large as fits")
            << QSizeF(50, 25) << VideoFitMode::Contain << QSizeF(200, 100);
        QTest::newRow("cover: as large as covers")
            << QSizeF(50, 25) << VideoFitMode::Cover << QSizeF(400, 200);
        QTest::newRow("fill: the box") << QSizeF(50, 25) << VideoFitMode::Fill << QSizeF(200, 200);
        QTest::newRow("no natural size: the box") << QSizeF() << VideoFitMode::Contain << QSizeF(200, 200);
    }
    void rasterSize()
    {
        QFETCH(QSizeF, natural);
        QFETCH(VideoFitMode::Value, mode);
        QFETCH(QSizeF, size);
        QCOMPARE(ImageFit::rasterSize(natural, QSizeF(200, 200), mode), size);
    }
};

QTEST_GUILESS_MAIN(TestImageFit)
#include "tst_image_fit.moc"
