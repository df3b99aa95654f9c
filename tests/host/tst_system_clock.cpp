#include "EventLoopIdle.h"
#include "adapters/KernelTimeStatus.h"
#include "adapters/SystemClock.h"
#include "platform/ClockTimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Production timers run on real Qt timers; these cases check the wiring between ClockTimer and the
// backend, with intervals short enough to keep the test fast.
class tst_SystemClock : public QObject {
    Q_OBJECT

private slots:
    void monotonicTimeAdvancesWithRealTime()
    {
        SystemClock clock;
        const qint64 before = clock.monotonicMs();
        QTest::qSleep(20);
        const qint64 after = clock.monotonicMs();
        QVERIFY(after - before >= 15);
        QVERIFY(qAbs(clock.currentDateTime().msecsTo(QDateTime::currentDateTime())) < 1000);
    }

    // The test hook of bench/sync: this process's wall clock set off by hand, nothing else moved.
    void wallClockHook_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("offsetMs");
        QTest::newRow("unset") << QByteArray() << qint64(0);
        QTest::newRow("3 s ahead") << QByteArray("3000") << qint64(3000);
        QTest::newRow("behind") << QByteArray("-1500") << qint64(-1500);
        QTest::newRow("not a number") << QByteArray("soon") << qint64(0);
    }
    void wallClockHook()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, offsetMs);
        if (value.isEmpty())
            qunsetenv(SystemClock::kOffsetVariable);
        else
            qputenv(SystemClock::kOffsetVariable, value);
        const SystemClock clock;
        qunsetenv(SystemClock::kOffsetVariable);
        QCOMPARE(clock.testOffsetMs(), offsetMs);
        const qint64 apart =
            clock.currentDateTime().toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(qAbs(apart - offsetMs) < 500, qPrintable(QString::number(apart)));
        const qint64 before = clock.monotonicMs();
        QVERIFY(clock.monotonicMs() - before < 500);
    }

    void kernelTimeStatus()
    {
        // Whatever this machine's daemon does, the kernel answers and gives a bound.
        const SystemTimeStatus::Reading reading = KernelTimeStatus().read();
        QVERIFY(reading.maxErrorMs >= 0);
        // A clock set off by the hook is one no daemon keeps.
        const SystemTimeStatus::Reading setOff = KernelTimeStatus(true).read();
        QVERIFY(!setOff.synchronized);
    }

    void timerModes_data()
    {
        QTest::addColumn<bool>("singleShot");
        QTest::addColumn<bool>("activeAfterFirstTimeout");
        QTest::newRow("single shot fires once and stops") << true << false;
        QTest::newRow("repeating timer keeps running") << false << true;
    }
    void timerModes()
    {
        QFETCH(bool, singleShot);
        QFETCH(bool, activeAfterFirstTimeout);
        SystemClock clock;
        ClockTimer timer(clock);
        timer.setSingleShot(singleShot);
        QSignalSpy timeouts(&timer, &ClockTimer::timeout);
        timer.start(10);
        QVERIFY(timer.isActive());
        QVERIFY(timeouts.wait(2000));
        QCOMPARE(timer.isActive(), activeAfterFirstTimeout);
        if (!singleShot)
            QTRY_VERIFY(timeouts.count() >= 3);
    }

    void stoppedTimerStaysSilent()
    {
        SystemClock clock;
        ClockTimer timer(clock);
        QSignalSpy timeouts(&timer, &ClockTimer::timeout);
        timer.start(10);
        timer.stop();
        QVERIFY(!timer.isActive());
        // A longer timer started afterwards comes due only once the stopped one would have fired.
        ClockTimer later(clock);
        later.setSingleShot(true);
        QSignalSpy laterTimeouts(&later, &ClockTimer::timeout);
        later.start(50);
        QVERIFY(laterTimeouts.wait(2000));
        processEventsUntilIdle();
        QVERIFY(timeouts.isEmpty());
    }

    void timerMayDeleteItselfFromItsTimeout()
    {
        SystemClock clock;
        auto* timer = new ClockTimer(clock);
        QPointer<ClockTimer> guard(timer);
        connect(timer, &ClockTimer::timeout, timer, [timer] { delete timer; });
        timer->start(5);
        QTRY_VERIFY(guard.isNull());
    }

    void singleShotIsDroppedWithItsContext()
    {
        SystemClock clock;
        bool fired = false;
        bool laterFired = false;
        auto context = std::make_unique<QObject>();
        ClockTimer::singleShot(clock, 10, context.get(), [&] { fired = true; });
        ClockTimer::singleShot(clock, 30, this, [&] { laterFired = true; });
        context.reset();
        QTRY_VERIFY(laterFired);
        QVERIFY(!fired);
    }
};

QTEST_GUILESS_MAIN(tst_SystemClock)
#include "tst_system_clock.moc"
