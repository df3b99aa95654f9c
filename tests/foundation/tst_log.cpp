#include "LogCapture.h"
#include "foundation/Log.h"
#include "foundation/UrlForLog.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestLog : public QObject {
    Q_OBJECT

private slots:
    void linesShowAddressesWithoutCredentialsOrQuery_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain address unchanged")
            << u"Starting download: http://127.0.0.1:8080/media/a b.mp4"_s
            << u"[Tag] Starting download: http://127.0.0.1:8080/media/a b.mp4"_s;
        QTest::newRow("user and password go")
            << u"Starting download: https://ann:s3cret@cdn.test/media/a.mp4"_s
            << u"[Tag] Starting download: https://cdn.test/media/a.mp4"_s;
        QTest::newRow("signed query goes")
            << u"Cache miss. Streaming via network temporarily: https://cdn.test/v.mp4?X-Amz-Signature=abc&e=9"_s
            << u"[Tag] Cache miss. Streaming via network temporarily: https://cdn.test/v.mp4"_s;
        QTest::newRow("fragment goes") << u"Error loading image (https://cdn.test/p.png#k=1): 404"_s
                                       << u"[Tag] Error loading image (https://cdn.test/p.png): 404"_s;
        QTest::newRow("sentence punctuation after the address stays")
            << u"Download failed for https://u:p@cdn.test/a.mp4?sig=1: HTTP status 404"_s
            << u"[Tag] Download failed for https://cdn.test/a.mp4: HTTP status 404"_s;
        QTest::newRow("every address of the line") << u"from http://a.test/x?t=1 to http://b:c@b.test/y"_s
                                                   << u"[Tag] from http://a.test/x to http://b.test/y"_s;
        QTest::newRow("a file path is no address")
            << u"Playing video locally from cache: /data/media_1.mp4"_s
            << u"[Tag] Playing video locally from cache: /data/media_1.mp4"_s;
    }

    void linesShowAddressesWithoutCredentialsOrQuery()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        LogCapture log;
        Log::write(u"Tag", message);
        QCOMPARE(log.lines(), QStringList{expected});
    }

    void secretsAreMaskedWhereverTheyStand()
    {
        LogCapture log;
        Log::addSecret(u"device-token-123456"_s);
        Log::addSecret(u"4639"_s);
        Log::write(u"Tag",
                   u"Bearer device-token-123456 sent to http://h.test:8080/a?token=device-token-123456"_s);
        Log::write(u"Tag", u"PIN 4639 accepted; port 46390 kept"_s);
        Log::forgetSecret(u"device-token-123456"_s);
        Log::forgetSecret(u"4639"_s);
        QCOMPARE(log.lines(), (QStringList{u"[Tag] Bearer *** sent to http://h.test:8080/a"_s,
                                           u"[Tag] PIN *** accepted; port 46390 kept"_s}));
    }

    void urlForLogLeavesNonAddressesAlone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("path") << u"/var/cache/a.png"_s;
        QTest::newRow("relative with query") << u"media/a.png?v=2"_s;
    }

    void urlForLogLeavesNonAddressesAlone()
    {
        QFETCH(QString, text);
        QCOMPARE(urlForLog(text), text);
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
