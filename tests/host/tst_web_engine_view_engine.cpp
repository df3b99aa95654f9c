#include "LogCapture.h"
#include "adapters/WebEngineViewEngine.h"

#include <QTest>

class tst_WebEngineViewEngine : public QObject {
    Q_OBJECT

private slots:
    void signageFlagsJoinExistingFlags_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray ours = "--disable-background-timer-throttling --disable-renderer-backgrounding "
                                "--disable-backgrounding-occluded-windows";
        const QByteArray autoplay = "--autoplay-policy=no-user-gesture-required";
        QTest::newRow("no flags set") << QByteArray() << autoplay + ' ' + ours;
        QTest::newRow("only white space") << QByteArray("  ") << autoplay + ' ' + ours;
        QTest::newRow("operator flags are kept in front")
            << QByteArray("--disable-gpu --ignore-gpu-blocklist")
            << QByteArray("--disable-gpu --ignore-gpu-blocklist ") + autoplay + ' ' + ours;
        QTest::newRow("operator's own autoplay policy wins")
            << QByteArray("--autoplay-policy=user-gesture-required --disable-gpu")
            << QByteArray("--autoplay-policy=user-gesture-required --disable-gpu ") + ours;
        QTest::newRow("already present is not doubled") << autoplay + ' ' + ours << autoplay + ' ' + ours;
    }
    void signageFlagsJoinExistingFlags()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, expected);
        QCOMPARE(WebEngineViewEngine::chromiumFlagsForSignage(existing), expected);
    }

    void registeringTooLateFailsWithAReason()
    {
        // This test process already has its application object, so the set-up comes too late.
        LogCapture log;
        WebEngineViewEngine::initializeBeforeApplication();
        WebEngineViewEngine engine;
        QVERIFY(!engine.isRegistered());
        QString error;
        QVERIFY(!engine.registerSystemWebView(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(log.anyContains(QStringLiteral("after the application object")));
    }
};

QTEST_GUILESS_MAIN(tst_WebEngineViewEngine)
#include "tst_web_engine_view_engine.moc"
