#include "DeploymentSettings.h"
#include "player/BrandWatermark.h"

#include <QTest>

class TestBrandWatermark : public QObject {
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<QSizeF>("space");
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<double>("tickerInset");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<double>("logoSide");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<double>("sideMargin");
        QTest::addColumn<double>("bottomMargin");

        QTest::newRow("full HD landscape: logo capped at 60, text at 13.5")
            << QSizeF(1920, 1080) << QStringLiteral("landscape") << 0.0 << false << 60.0 << 13.5 << 22.0
            << 14.0;
        QTest::newRow("720p landscape scales with the shorter side")
            << QSizeF(1280, 720) << QStringLiteral("landscape") << 0.0 << false << 48.96 << 11.7504 << 22.0
            << 14.0;
        QTest::newRow("a small window keeps the logo at 40 and the text at 10")
            << QSizeF(400, 300) << QStringLiteral("landscape") << 0.0 << false << 40.0 << 10.0 << 22.0
            << 14.0;
        QTest::newRow("portrait configuration on a wide screen")
            << QSizeF(1920, 1080) << QStringLiteral("portrait") << 0.0 << true << 54.0 << 12.96 << 18.0
            << 16.0;
        QTest::newRow("a window taller than wide is portrait whatever the configuration")
            << QSizeF(600, 1000) << QStringLiteral("landscape") << 0.0 << true << 51.0 << 12.24 << 18.0
            << 16.0;
        QTest::newRow("Portrait with a capital is landscape")
            << QSizeF(1920, 1080) << QStringLiteral("Portrait") << 0.0 << false << 60.0 << 13.5 << 22.0
            << 14.0;
        QTest::newRow("a bottom ticker of font 22 lifts it by 46")
            << QSizeF(1920, 1080) << QStringLiteral("landscape") << 46.0 << false << 60.0 << 13.5 << 22.0
            << 60.0;
        QTest::newRow("portrait with a bottom ticker") << QSizeF(1080, 1920) << QStringLiteral("portrait")
                                                       << 46.0 << true << 54.0 << 12.96 << 18.0 << 62.0;
    }
    void placement()
    {
        QFETCH(QSizeF, space);
        QFETCH(QString, orientation);
        QFETCH(double, tickerInset);
        QFETCH(bool, portrait);
        QFETCH(double, logoSide);
        QFETCH(double, fontSize);
        QFETCH(double, sideMargin);
        QFETCH(double, bottomMargin);
        BrandWatermark mark;
        mark.setAvailableSize(space);
        mark.setConfiguration(orientation, tickerInset);
        QCOMPARE(mark.isPortrait(), portrait);
        QCOMPARE(mark.isPlacedLeft(), portrait);
        QVERIFY2(qAbs(mark.logoSide() - logoSide) < 1e-9, qPrintable(QString::number(mark.logoSide())));
        QVERIFY2(qAbs(mark.fontSize() - fontSize) < 1e-9, qPrintable(QString::number(mark.fontSize())));
        QCOMPARE(mark.sideMargin(), sideMargin);
        QCOMPARE(mark.bottomMargin(), bottomMargin);
    }

    void onlineLook()
    {
        BrandWatermark mark;
        QVERIFY(mark.isOnline());
        QCOMPARE(mark.opacity(), 0.85);
        mark.setOnline(false);
        QCOMPARE(mark.opacity(), 0.34);
        QCOMPARE(BrandWatermark::webAddress(), DeploymentSettings::makerWebAddress());
        QCOMPARE(BrandWatermark::placementAnimationMs(), 350);
        QCOMPARE(BrandWatermark::opacityAnimationMs(), 450);
    }

    void haloReachesPastTheSpreadByTheBlur()
    {
        const GlowHalo halo = GlowHalo::around(30, 18, 2);
        QCOMPARE(halo.radius, 50.0);
        QCOMPARE(halo.halfStop, 32.0 / 50.0);
        QCOMPARE(halo.solidStop, 23.0 / 50.0);
    }
};

QTEST_GUILESS_MAIN(TestBrandWatermark)
#include "tst_brand_watermark.moc"
