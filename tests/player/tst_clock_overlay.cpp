// The clock overlay: its texts, its date fallbacks and its one timer on the manual clock.
#include "ManualClock.h"
#include "player/ClockOverlay.h"
#include "player/ClockText.h"

#include <QSignalSpy>
#include <QTest>

namespace {
QDateTime at(int hour, int minute, int second, int ms = 0, QDate date = QDate(2026, 3, 5))
{
    return QDateTime(date, QTime(hour, minute, second, ms), Qt::UTC);
}
} // namespace

class TestClockOverlay : public QObject {
    Q_OBJECT

private slots:
    void time_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("twentyFourHour");
        QTest::addColumn<QString>("text");
        QTest::newRow("24h afternoon") << QTime(15, 7, 9) << true << QStringLiteral("15:07:09");
        QTest::newRow("12h afternoon: 03:07:09 PM")
            << QTime(15, 7, 9) << false << QStringLiteral("03:07:09 PM");
        QTest::newRow("12h midnight is 12 AM") << QTime(0, 0, 0) << false << QStringLiteral("12:00:00 AM");
        QTest::newRow("12h noon is 12 PM") << QTime(12, 30, 0) << false << QStringLiteral("12:30:00 PM");
        QTest::newRow("24h morning keeps the leading zero")
            << QTime(9, 5, 3) << true << QStringLiteral("09:05:03");
    }
    void time()
    {
        QFETCH(QTime, time);
        QFETCH(bool, twentyFourHour);
        QFETCH(QString, text);
        QCOMPARE(ClockText::time(time, twentyFourHour), text);
    }

    // Qt has every locale built in; a locale it lacked would stand in as the C locale, which is how
    // the fallbacks are reached here.
    void date_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QLocale>("arabic");
        QTest::addColumn<QLocale>("fallback");
        QTest::addColumn<QString>("text");

        const QLocale saudi(QLocale::Arabic, QLocale::SaudiArabia);
        const QLocale american(QLocale::English, QLocale::UnitedStates);
        const QLocale missing = QLocale::c();
        QTest::newRow("Arabic names and digits")
            << QDate(2026, 3, 5) << saudi << american << QStringLiteral("الخميس، ٥ مارس ٢٠٢٦");
        QTest::newRow("no Arabic data: numeric date in the default locale")
            << QDate(2026, 3, 5) << missing << american << QStringLiteral("2026-03-05");
        QTest::newRow("no Arabic data, Egyptian default: its own digits")
            << QDate(2026, 3, 5) << missing << QLocale(QLocale::Arabic, QLocale::Egypt)
            << QStringLiteral("٢٠٢٦-٠٣-٠٥");
        QTest::newRow("neither: year, two-digit month and day in Latin digits")
            << QDate(2026, 11, 9) << missing << missing << QStringLiteral("2026-11-09");
    }
    void date()
    {
        QFETCH(QDate, date);
        QFETCH(QLocale, arabic);
        QFETCH(QLocale, fallback);
        QFETCH(QString, text);
        QCOMPARE(ClockText::date(date, arabic, fallback), text);
    }

    void plainDate()
    {
        QCOMPARE(ClockText::plainDate(QDate(987, 1, 2)), QStringLiteral("987-01-02"));
        QCOMPARE(ClockText::plainDate(QDate(2026, 12, 31)), QStringLiteral("2026-12-31"));
    }

    // Shown at any point within a second, the clock shows that second at once and then every later
    // one exactly once, each within a few milliseconds of its turn.
    void everySecondOnceFromAnyStart_data()
    {
        QTest::addColumn<int>("startMs");
        QTest::newRow("on the turn of the second") << 0;
        QTest::newRow("just after") << 1;
        QTest::newRow("mid-second") << 500;
        QTest::newRow("just before the next") << 999;
    }
    void everySecondOnceFromAnyStart()
    {
        QFETCH(int, startMs);
        ManualClock clock(at(23, 58, 30, startMs));
        ClockOverlay overlay(clock);
        QStringList shown;
        QList<int> lateness;
        connect(&overlay, &ClockOverlay::textChanged, this, [&] {
            shown << overlay.timeText();
            lateness << clock.currentDateTime().time().msec();
        });
        overlay.setShown(true);
        QCOMPARE(shown, QStringList{QStringLiteral("23:58:30")});

        for (int step = 0; step < 120 * 10; ++step)
            clock.advanceBy(100);

        // Every second that began at least kPastTheSecondMs before now, and none twice.
        const int secondsPassed = (startMs + 120'000 - ClockOverlay::kPastTheSecondMs) / 1000;
        QCOMPARE(shown.size(), secondsPassed + 1);
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown.at(i), ClockText::time(QTime(23, 58, 30).addSecs(i), true));
        for (int i = 1; i < lateness.size(); ++i)
            QVERIFY2(lateness.at(i) <= ClockOverlay::kPastTheSecondMs, qPrintable(shown.at(i)));
        QCOMPARE(clock.activeTimerCount(), 1);
    }

    void dateTurnsAtMidnight()
    {
        ManualClock clock(at(23, 59, 59, 0, QDate(2026, 3, 4)));
        ClockOverlay overlay(clock);
        overlay.setShown(true);
        QCOMPARE(overlay.dateText(), QStringLiteral("الأربعاء، ٤ مارس ٢٠٢٦"));
        clock.advanceBy(1000 + ClockOverlay::kPastTheSecondMs);
        QCOMPARE(overlay.timeText(), QStringLiteral("00:00:00"));
        QCOMPARE(overlay.dateText(), QStringLiteral("الخميس، ٥ مارس ٢٠٢٦"));
    }

    void timerRunsOnlyWhileShown()
    {
        ManualClock clock(at(10, 0, 0));
        ClockOverlay overlay(clock);
        QVERIFY(!overlay.isTicking());
        QVERIFY(overlay.timeText().isEmpty());

        overlay.setShown(true);
        QVERIFY(overlay.isTicking());
        overlay.setShown(false);
        QVERIFY(!overlay.isTicking());
        QSignalSpy changed(&overlay, &ClockOverlay::textChanged);
        clock.advanceBy(5000);
        QCOMPARE(changed.size(), 0);

        // Shown again, it catches up at once.
        overlay.setShown(true);
        QCOMPARE(overlay.timeText(), QStringLiteral("10:00:05"));
    }

    void formatChangeRedrawsAtOnce()
    {
        ManualClock clock(at(15, 7, 9));
        ClockOverlay overlay(clock);
        overlay.setShown(true);
        OverlayState::Clock style;
        style.twentyFourHour = false;
        overlay.setStyle(style);
        QCOMPARE(overlay.timeText(), QStringLiteral("03:07:09 PM"));
    }
};

QTEST_GUILESS_MAIN(TestClockOverlay)
#include "tst_clock_overlay.moc"
