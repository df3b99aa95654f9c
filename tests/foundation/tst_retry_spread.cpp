// The spread of the player's repeated waits: bounded, symmetric, and on average the wait it replaces.
#include "foundation/RetrySpread.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

class TestRetrySpread : public QObject {
    Q_OBJECT

private slots:
    void around_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<double>("fraction");

        QTest::newRow("heartbeat of 5 s, periodic") << 5000 << RetrySpread::kPeriodic;
        QTest::newRow("heartbeat of 3 s, periodic") << 3000 << RetrySpread::kPeriodic;
        QTest::newRow("first-request retry of 10 s") << 10000 << RetrySpread::kRetry;
        QTest::newRow("first picture retry of 2 s") << 2000 << RetrySpread::kRetry;
        QTest::newRow("second picture retry of 4 s") << 4000 << RetrySpread::kRetry;
        QTest::newRow("stream reopen at its minute") << 60000 << RetrySpread::kRetry;
    }
    // Many draws from a seeded source: every wait inside its bounds, the bounds nearly reached on both
    // sides (the spread is as wide as it says, and symmetric), and the mean the wait itself.
    void around()
    {
        QFETCH(int, ms);
        QFETCH(double, fraction);
        QRandomGenerator generator(24);
        const RetrySpread spread = RetrySpread::from(generator);

        const int low = qRound(ms * (1 - fraction));
        const int high = qRound(ms * (1 + fraction));
        constexpr int draws = 20000;
        qint64 sum = 0;
        int lowest = high;
        int highest = low;
        for (int i = 0; i < draws; ++i) {
            const int wait = spread.around(ms, fraction);
            QVERIFY2(wait >= low && wait <= high, qPrintable(QString::number(wait)));
            sum += wait;
            lowest = std::min(lowest, wait);
            highest = std::max(highest, wait);
        }
        const double margin = ms * fraction * 0.01;
        QVERIFY2(lowest <= low + margin, qPrintable(QString::number(lowest)));
        QVERIFY2(highest >= high - margin, qPrintable(QString::number(highest)));
        const double mean = double(sum) / draws;
        // The standard error of the mean is below 0.2 % of the wait here; 0.5 % leaves room.
        QVERIFY2(qAbs(mean - ms) <= ms * 0.005, qPrintable(QString::number(mean)));
    }

    void within_data()
    {
        QTest::addColumn<int>("ms");
        QTest::newRow("a heartbeat period of 5 s") << 5000;
        QTest::newRow("a retry period of 10 s") << 10000;
        QTest::newRow("one millisecond") << 1;
    }
    // A first tick anywhere in the period, never at its end, half a period on average.
    void within()
    {
        QFETCH(int, ms);
        QRandomGenerator generator(7);
        const RetrySpread spread = RetrySpread::from(generator);
        constexpr int draws = 20000;
        qint64 sum = 0;
        int highest = 0;
        for (int i = 0; i < draws; ++i) {
            const int wait = spread.within(ms);
            QVERIFY(wait >= 0 && wait < ms);
            sum += wait;
            highest = std::max(highest, wait);
        }
        QVERIFY(highest >= ms - 1 - ms / 100);
        QVERIFY(qAbs(double(sum) / draws - (ms - 1) / 2.0) <= ms * 0.01);
    }

    void edges_data()
    {
        QTest::addColumn<double>("draw");
        QTest::addColumn<int>("around");
        QTest::addColumn<int>("within");

        // 10 s at ±25 %: the lowest draw gives 7.5 s, the middle one the wait itself.
        QTest::newRow("lowest draw") << 0.0 << 7500 << 0;
        QTest::newRow("middle draw") << 0.5 << 10000 << 5000;
        QTest::newRow("a draw of one stays inside") << 1.0 << 12500 << 9999;
    }
    void edges()
    {
        QFETCH(double, draw);
        QFETCH(int, around);
        QFETCH(int, within);
        const RetrySpread spread([draw] { return draw; });
        QCOMPARE(spread.around(10000, RetrySpread::kRetry), around);
        QCOMPARE(spread.within(10000), within);
    }

    void withoutSourceEveryWaitIsExact()
    {
        const RetrySpread exact;
        QVERIFY(exact.isExact());
        QCOMPARE(exact.around(5000, RetrySpread::kPeriodic), 5000);
        QCOMPARE(exact.around(10000, RetrySpread::kRetry), 10000);
        QCOMPARE(exact.within(5000), 0);
    }
};

QTEST_APPLESS_MAIN(TestRetrySpread)
#include "tst_retry_spread.moc"
