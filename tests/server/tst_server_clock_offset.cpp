#include "server/ServerClockOffset.h"

#include <QTest>

using Estimate = ServerClockOffset::Estimate;

// The server's clock reads this on our monotonic clock's zero (an arbitrary epoch time).
constexpr qint64 kServerAtZero = 1'718'000'000'000;

class TestServerClockOffset : public QObject {
    Q_OBJECT

private slots:
    void oneSample_data()
    {
        QTest::addColumn<qint64>("sentMs");
        QTest::addColumn<qint64>("receivedMs");
        QTest::addColumn<qint64>("serverMs");
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<qint64>("errorMs");
        QTest::newRow("the server wrote its time halfway")
            << qint64(1'000) << qint64(1'020) << kServerAtZero + 1'010 << kServerAtZero << qint64(10);
        QTest::newRow("it wrote it as the request arrived: within the error")
            << qint64(1'000) << qint64(1'020) << kServerAtZero + 1'000 << kServerAtZero - 10 << qint64(10);
        QTest::newRow("an odd round trip rounds the error up")
            << qint64(1'000) << qint64(1'005) << kServerAtZero + 1'002 << kServerAtZero << qint64(3);
        QTest::newRow("an answer within the same millisecond")
            << qint64(500) << qint64(500) << kServerAtZero + 500 << kServerAtZero << qint64(0);
        QTest::newRow("a server 3 s ahead of our clock")
            << qint64(2'000) << qint64(2'040) << kServerAtZero + 5'020 << kServerAtZero + 3'000 << qint64(20);
    }
    void oneSample()
    {
        QFETCH(qint64, sentMs);
        QFETCH(qint64, receivedMs);
        QFETCH(qint64, serverMs);
        QFETCH(qint64, offsetMs);
        QFETCH(qint64, errorMs);
        ServerClockOffset offset;
        QVERIFY(offset.addSample(sentMs, receivedMs, serverMs));
        QCOMPARE(offset.estimateAt(receivedMs), (Estimate{offsetMs, errorMs}));
    }

    void unusableSamplesAreRefused_data()
    {
        QTest::addColumn<qint64>("sentMs");
        QTest::addColumn<qint64>("receivedMs");
        QTest::addColumn<qint64>("serverMs");
        QTest::newRow("no server time") << qint64(0) << qint64(10) << qint64(0);
        QTest::newRow("a negative server time") << qint64(0) << qint64(10) << qint64(-5);
        QTest::newRow("received before it was sent") << qint64(20) << qint64(10) << kServerAtZero;
    }
    void unusableSamplesAreRefused()
    {
        QFETCH(qint64, sentMs);
        QFETCH(qint64, receivedMs);
        QFETCH(qint64, serverMs);
        ServerClockOffset offset;
        QVERIFY(!offset.addSample(sentMs, receivedMs, serverMs));
        QVERIFY(!offset.estimateAt(receivedMs));
    }

    // A sample is kept while it is the best one: its error grows by 100 ppm of its age, and a newer
    // one that is at least as good takes over; one that is worse does not.
    void theBestSampleIsKeptAndAges_data()
    {
        QTest::addColumn<qint64>("secondRoundTripMs");
        QTest::addColumn<qint64>("secondAtMs");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a worse round trip soon after is dropped") << qint64(60) << qint64(10'000) << false;
        QTest::newRow("an equal round trip is taken") << qint64(10) << qint64(10'000) << true;
        QTest::newRow("a worse one once the kept one aged past it: 5 ms in 50 s")
            << qint64(20) << qint64(51'010) << true;
        QTest::newRow("well before it aged that far") << qint64(20) << qint64(41'000) << false;
    }
    void theBestSampleIsKeptAndAges()
    {
        QFETCH(qint64, secondRoundTripMs);
        QFETCH(qint64, secondAtMs);
        QFETCH(bool, taken);
        ServerClockOffset offset;
        QVERIFY(offset.addSample(1'000, 1'010, kServerAtZero + 1'005)); // exact, error 5
        const qint64 sent = secondAtMs - secondRoundTripMs;
        // The second sample says the same offset, but 1 ms off, so which one is kept shows.
        QCOMPARE(offset.addSample(sent, secondAtMs, kServerAtZero + 1 + sent + secondRoundTripMs / 2), taken);
        QCOMPARE(offset.estimateAt(secondAtMs)->offsetMs, taken ? kServerAtZero + 1 : kServerAtZero);
    }

    void errorGrowsWithAge()
    {
        ServerClockOffset offset;
        QVERIFY(offset.addSample(0, 10, kServerAtZero + 5));
        QCOMPARE(offset.estimateAt(10)->errorMs, 5);
        QCOMPARE(offset.estimateAt(10 + 60'000)->errorMs, 5 + 6);      // 100 ppm of a minute
        QCOMPARE(offset.estimateAt(10 + 3'600'000)->errorMs, 5 + 360); // of an hour
    }

    // The server's clock was set (or ours jumped): the new sample cannot agree with the kept one within
    // both errors, so it replaces it even with a worse round trip.
    void aContradictingSampleReplacesTheKeptOne()
    {
        ServerClockOffset offset;
        QVERIFY(offset.addSample(1'000, 1'002, kServerAtZero + 1'001));
        QVERIFY(offset.addSample(5'000, 5'100, kServerAtZero + 2'000 + 5'050));
        QCOMPARE(offset.estimateAt(5'100), (Estimate{kServerAtZero + 2'000, 50}));
    }
};

QTEST_GUILESS_MAIN(TestServerClockOffset)
#include "tst_server_clock_offset.moc"
