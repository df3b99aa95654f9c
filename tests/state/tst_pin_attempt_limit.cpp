#include "FakePreferenceStore.h"
#include "ManualClock.h"
#include "state/PinAttemptLimit.h"
#include "state/PreferenceKeys.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QDateTime kLastFailure(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

} // namespace

class TestPinAttemptLimit : public QObject {
    Q_OBJECT

private slots:
    void waitGrowsWithEachWrongPin_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("waitSeconds");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("four are slips") << 4 << 0;
        QTest::newRow("the fifth waits half a minute") << 5 << 30;
        QTest::newRow("the sixth a minute") << 6 << 60;
        QTest::newRow("the ninth eight minutes") << 9 << 480;
        QTest::newRow("the tenth reaches the cap") << 10 << 900;
        QTest::newRow("thousands stay at the cap") << 5000 << 900;
    }
    void waitGrowsWithEachWrongPin()
    {
        QFETCH(int, failures);
        QFETCH(int, waitSeconds);
        ManualClock clock;
        FakePreferenceStore preferences;
        PinAttemptLimit attempts(clock, preferences);
        // Each wrong PIN typed once the wait before it is over.
        for (int i = 0; i < failures; ++i) {
            clock.advanceBy(attempts.remainingMs());
            attempts.recordFailure();
        }
        QCOMPARE(attempts.remainingSeconds(), waitSeconds);
        QCOMPARE(attempts.isWaiting(), waitSeconds > 0);
    }

    // A restart finds the count and the time of the last wrong PIN. Only the wall clock spans a restart,
    // and it may have been changed: it can end one wait early, never lift the limit or lock for longer
    // than the wait itself.
    void restartKeepsTheWait_data()
    {
        QTest::addColumn<QVariant>("failures");
        QTest::addColumn<QVariant>("lastFailure");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("remainingSeconds");
        QTest::addColumn<int>("waitAfterTheNextWrongPin");

        const QVariant at = kLastFailure.toMSecsSinceEpoch();
        QTest::newRow("restart during a wait keeps what is left")
            << QVariant(5) << at << kLastFailure.addSecs(10) << 20 << 60;
        QTest::newRow("restart after the wait is free, the count stays")
            << QVariant(6) << at << kLastFailure.addSecs(61) << 0 << 120;
        QTest::newRow("clock set back serves the whole wait, no more")
            << QVariant(7) << at << kLastFailure.addYears(-1) << 120 << 240;
        QTest::newRow("box without a clock battery starts in 1970")
            << QVariant(10) << at << QDateTime::fromMSecsSinceEpoch(0, Qt::UTC) << 900 << 900;
        QTest::newRow("clock set forward ends this wait only")
            << QVariant(8) << at << kLastFailure.addYears(1) << 0 << 480;
        QTest::newRow("a count without its time waits in full")
            << QVariant(5) << QVariant() << kLastFailure << 30 << 60;
        QTest::newRow("slips only: no wait") << QVariant(3) << at << kLastFailure << 0 << 0;
        QTest::newRow("a count that is no number counts nothing")
            << QVariant(QStringLiteral("many")) << at << kLastFailure << 0 << 0;
    }
    void restartKeepsTheWait()
    {
        QFETCH(QVariant, failures);
        QFETCH(QVariant, lastFailure);
        QFETCH(QDateTime, now);
        QFETCH(int, remainingSeconds);
        QFETCH(int, waitAfterTheNextWrongPin);

        FakePreferenceStore preferences;
        preferences.setValue(PreferenceKeys::pinFailures, failures);
        if (lastFailure.isValid())
            preferences.setValue(PreferenceKeys::pinLastFailureAt, lastFailure);
        ManualClock clock(now);
        PinAttemptLimit attempts(clock, preferences);
        QCOMPARE(attempts.remainingSeconds(), remainingSeconds);
        QCOMPARE(attempts.isWaiting(), remainingSeconds > 0);

        QSignalSpy changed(&attempts, &PinAttemptLimit::remainingChanged);
        clock.advanceBy(remainingSeconds * 1000LL);
        QVERIFY(!attempts.isWaiting());
        QCOMPARE(changed.count(), remainingSeconds); // once a second, the last one at the end
        attempts.recordFailure();
        QCOMPARE(attempts.remainingSeconds(), waitAfterTheNextWrongPin);
    }

    void rightPinForgetsTheCount()
    {
        ManualClock clock;
        FakePreferenceStore preferences;
        {
            PinAttemptLimit attempts(clock, preferences);
            for (int i = 0; i < 6; ++i)
                attempts.recordFailure();
            QCOMPARE(preferences.value(PreferenceKeys::pinFailures)->toInt(), 6);
            QCOMPARE(preferences.value(PreferenceKeys::pinLastFailureAt)->toLongLong(),
                     clock.currentDateTime().toMSecsSinceEpoch());
            clock.advanceBy(attempts.remainingMs());
            attempts.recordSuccess();
            QCOMPARE(attempts.failures(), 0);
            attempts.recordFailure();
            QVERIFY(!attempts.isWaiting());
            attempts.recordSuccess();
        }
        QVERIFY(!preferences.value(PreferenceKeys::pinFailures));
        QVERIFY(!preferences.value(PreferenceKeys::pinLastFailureAt));
        PinAttemptLimit restarted(clock, preferences);
        QCOMPARE(restarted.failures(), 0);
    }

    void failedWritesStillHoldTheWaitForThisRun()
    {
        ManualClock clock;
        FakePreferenceStore preferences;
        preferences.failWrites = true;
        PinAttemptLimit attempts(clock, preferences);
        for (int i = 0; i < PinAttemptLimit::kFreeAttempts; ++i)
            attempts.recordFailure();
        QCOMPARE(attempts.remainingSeconds(), 30);
    }

    void waitIsToldInWords_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("words");
        QTest::newRow("half a minute") << 5 << 0LL << QStringLiteral("30 ثانية");
        QTest::newRow("a part of a second counts as one") << 5 << 29001LL << QStringLiteral("ثانية واحدة");
        QTest::newRow("two seconds") << 5 << 28000LL << QStringLiteral("ثانيتين");
        QTest::newRow("ten seconds") << 5 << 20000LL << QStringLiteral("10 ثوانٍ");
        QTest::newRow("a minute") << 6 << 0LL << QStringLiteral("دقيقة واحدة");
        QTest::newRow("a minute and a second are two minutes") << 7 << 59000LL << QStringLiteral("دقيقتين");
        QTest::newRow("eight minutes") << 9 << 0LL << QStringLiteral("8 دقائق");
        QTest::newRow("fifteen minutes") << 10 << 0LL << QStringLiteral("15 دقيقة");
    }
    void waitIsToldInWords()
    {
        QFETCH(int, failures);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, words);
        FakePreferenceStore preferences;
        preferences.setValue(PreferenceKeys::pinFailures, failures);
        ManualClock clock;
        PinAttemptLimit attempts(clock, preferences);
        clock.advanceBy(elapsedMs);
        QCOMPARE(attempts.waitMessage(),
                 QStringLiteral("محاولات خاطئة كثيرة. حاول مرة أخرى بعد %1.").arg(words));
    }
};

QTEST_GUILESS_MAIN(TestPinAttemptLimit)
#include "tst_pin_attempt_limit.moc"
