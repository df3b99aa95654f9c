// The waits between attempts to open a live stream again.
#include "media/video/ReopenBackoff.h"

#include <QTest>

class TestReopenBackoff : public QObject {
    Q_OBJECT

private slots:
    void waits_data()
    {
        // Each step: the time of a death, whether the stream played again just before it (at that time
        // minus `playedMs`), and the wait expected.
        QTest::addColumn<QList<qint64>>("playedMs");
        QTest::addColumn<QList<int>>("expectedMs");
        QTest::newRow("never plays: doubles up to a minute")
            << QList<qint64>{-1, -1, -1, -1, -1, -1, -1, -1}
            << QList<int>{2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000};
        QTest::newRow("short plays in between keep growing")
            << QList<qint64>{-1, 5000, 29999, 1000} << QList<int>{2000, 4000, 8000, 16000};
        QTest::newRow("half a minute of play starts over")
            << QList<qint64>{-1, -1, -1, 30000, -1} << QList<int>{2000, 4000, 8000, 2000, 4000};
        QTest::newRow("hundreds of failures stay at a minute") << QList<qint64>(300, -1) << [] {
            QList<int> waits(300, 60000);
            for (int i = 0; i < 5; ++i)
                waits[i] = 2000 << i;
            return waits;
        }();
    }
    void waits()
    {
        QFETCH(QList<qint64>, playedMs);
        QFETCH(QList<int>, expectedMs);
        ReopenBackoff backoff;
        qint64 now = 1000;
        QList<int> got;
        for (qint64 played : playedMs) {
            if (played >= 0) {
                backoff.notePlaying(now);
                now += played;
            }
            got.append(backoff.nextDelayMs(now));
            now += got.last();
        }
        QCOMPARE(got, expectedMs);
    }

    void spreadWaits_data()
    {
        QTest::addColumn<double>("draw");
        QTest::addColumn<QList<int>>("expectedMs");
        // The doubling runs on the figures themselves; only each wait is spread, a quarter either way.
        QTest::newRow("lowest draw: a quarter early, up to 45 s")
            << 0.0 << QList<int>{1500, 3000, 6000, 12000, 24000, 45000, 45000};
        QTest::newRow("middle draw: the figures themselves")
            << 0.5 << QList<int>{2000, 4000, 8000, 16000, 32000, 60000, 60000};
        QTest::newRow("highest draw: a quarter late, up to 75 s")
            << 0.999999 << QList<int>{2500, 5000, 10000, 20000, 40000, 75000, 75000};
    }
    // Every display showing a stream loses it together when its source goes away; spread waits keep
    // them from knocking again in the same instant.
    void spreadWaits()
    {
        QFETCH(double, draw);
        QFETCH(QList<int>, expectedMs);
        ReopenBackoff backoff(RetrySpread([draw] { return draw; }));
        QList<int> got;
        for (qsizetype i = 0; i < expectedMs.size(); ++i)
            got.append(backoff.nextDelayMs(0));
        QCOMPARE(got, expectedMs);
    }

    void resetStartsOver()
    {
        ReopenBackoff backoff;
        (void)backoff.nextDelayMs(0);
        (void)backoff.nextDelayMs(0);
        backoff.reset();
        QCOMPARE(backoff.nextDelayMs(0), ReopenBackoff::kFirstDelayMs);
    }
};

QTEST_APPLESS_MAIN(TestReopenBackoff)
#include "tst_reopen_backoff.moc"
