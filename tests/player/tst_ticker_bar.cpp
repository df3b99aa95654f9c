// The ticker: its speed, direction and frame rate rules, the motion of a round, and the bar running
// on the manual clock.
#include "ManualClock.h"
#include "player/TickerBar.h"
#include "player/TickerMotion.h"

#include <QSignalSpy>
#include <QTest>

namespace {

OverlayState::Ticker tickerWith(const QString& text, bool movesRight = false, qint64 crossingSeconds = 20)
{
    OverlayState::Ticker style;
    style.text = text;
    style.hasText = !text.trimmed().isEmpty();
    style.movesRight = movesRight;
    style.crossingSeconds = crossingSeconds;
    return style;
}

} // namespace

class TestTickerBar : public QObject {
    Q_OBJECT

private slots:
    void speed_data()
    {
        QTest::addColumn<double>("screenWidth");
        QTest::addColumn<qint64>("crossingSeconds");
        QTest::addColumn<double>("speed");
        QTest::newRow("0 s on 1920 points: 20 s, 96 a second") << 1920.0 << qint64(0) << 96.0;
        QTest::newRow("0 s on 400 points: clamped up to 30") << 400.0 << qint64(0) << 30.0;
        QTest::newRow("negative is 20 s") << 1920.0 << qint64(-7) << 96.0;
        QTest::newRow("portrait 1080 in 20 s") << 1080.0 << qint64(20) << 54.0;
        QTest::newRow("5 s on 1920: clamped down to 150") << 1920.0 << qint64(5) << 150.0;
        QTest::newRow("60 s on 1920: 32") << 1920.0 << qint64(60) << 32.0;
        QTest::newRow("exactly 150") << 3000.0 << qint64(20) << 150.0;
    }
    void speed()
    {
        QFETCH(double, screenWidth);
        QFETCH(qint64, crossingSeconds);
        QFETCH(double, speed);
        QCOMPARE(TickerMotion::speedFor(screenWidth, crossingSeconds), speed);
    }

    void direction_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<bool>("movesRight");
        QTest::newRow("rtl") << QStringLiteral("rtl") << true;
        QTest::newRow("RTL") << QStringLiteral("RTL") << true;
        QTest::newRow("ltr") << QStringLiteral("ltr") << false;
        QTest::newRow("blank") << QString() << false;
        QTest::newRow("rtl with a blank is not rtl") << QStringLiteral("rtl ") << false;
    }
    void direction()
    {
        QFETCH(QString, direction);
        QFETCH(bool, movesRight);
        QCOMPARE(TickerMotion::movesRightFor(direction), movesRight);
    }

    void frameInterval_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("pointsPerFrame");
        QTest::newRow("30: one point, 30 frames a second") << 30.0 << 33 << 1;
        QTest::newRow("54: one point, 54 frames") << 54.0 << 19 << 1;
        QTest::newRow("60: one point, 60 frames") << 60.0 << 17 << 1;
        QTest::newRow("96: two points, 48 frames") << 96.0 << 21 << 2;
        QTest::newRow("150: three points, 50 frames") << 150.0 << 20 << 3;
    }
    void frameInterval()
    {
        QFETCH(double, speed);
        QFETCH(int, intervalMs);
        QFETCH(int, pointsPerFrame);
        const int interval = TickerMotion::frameIntervalMs(speed);
        QCOMPARE(interval, intervalMs);
        QCOMPARE(qRound(speed * interval / 1000.0), pointsPerFrame);
        QVERIFY(1000.0 / interval >= TickerMotion::kMinFramesPerSecond - 0.5);
        QVERIFY(1000.0 / interval <= TickerMotion::kMaxFramesPerSecond + 0.5);
    }

    // A round of a 500-point text at 96 points a second: 580 points (text and gap), half a second of
    // linear speed-up from rest, cruise, half a second of ease-out to rest, then the next round.
    void roundMotion_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("distance");
        const TickerMotion motion(500, 96, false);
        const double round = motion.roundMs();
        QTest::newRow("at rest at the start") << 0.0 << 0.0;
        QTest::newRow("a quarter of the speed-up: 1/16 of its 24 points") << 125.0 << 1.5;
        QTest::newRow("half the speed-up: a quarter of it") << 250.0 << 6.0;
        QTest::newRow("end of the speed-up") << 500.0 << 24.0;
        QTest::newRow("one second of cruise later") << 1500.0 << 120.0;
        QTest::newRow("the next round starts from rest") << round << 0.0;
        QTest::newRow("and speeds up the same way") << round + 250.0 << 6.0;
    }
    void roundMotion()
    {
        QFETCH(double, ms);
        QFETCH(double, distance);
        const TickerMotion motion(500, 96, false);
        QCOMPARE(motion.roundLength(), 580.0);
        QVERIFY(qAbs(motion.distanceAt(ms) - distance) < 1e-6);
    }

    void roundIsSmoothAndEndsAtRest()
    {
        const TickerMotion motion(500, 96, false);
        const double round = motion.roundMs();
        // 580 points: 24 speeding up, 27.84 slowing down, the rest at 96 a second.
        QVERIFY(qAbs(round - (1000 + (580 - 24 - 96 * 0.5 * 0.58) / 0.096)) < 1e-6);
        double previous = 0;
        double previousSpeed = 0;
        for (double t = 1; t < round; t += 1) {
            const double d = motion.distanceAt(t);
            const double speed = d - previous; // points per millisecond
            QVERIFY2(speed >= 0, qPrintable(QString::number(t)));
            QVERIFY2(speed <= 0.096 + 1e-3, qPrintable(QString::number(t)));
            // No jolt anywhere: the speed changes a little from one millisecond to the next.
            QVERIFY2(qAbs(speed - previousSpeed) < 0.0025, qPrintable(QString::number(t)));
            previous = d;
            previousSpeed = speed;
        }
        QVERIFY(qAbs(motion.distanceAt(round - 0.001) - 580) < 0.01);
        QVERIFY(previousSpeed < 0.001);
    }

    // Whatever the moment, the area is filled: the first copy enters from the near edge no later
    // than the start offset, and the copy after the last would begin beyond the far edge.
    void copiesFillTheArea_data()
    {
        QTest::addColumn<double>("textWidth");
        QTest::addColumn<double>("areaWidth");
        QTest::addColumn<bool>("movesRight");
        QTest::addColumn<int>("copies");
        QTest::newRow("short text, moving left") << 300.0 << 1800.0 << false << 6;
        QTest::newRow("short text, moving right") << 300.0 << 1800.0 << true << 6;
        QTest::newRow("text longer than the screen, left") << 5000.0 << 1800.0 << false << 2;
        QTest::newRow("text longer than the screen, right") << 5000.0 << 1800.0 << true << 2;
        QTest::newRow("portrait, a text almost as wide as the area") << 900.0 << 960.0 << true << 2;
    }
    void copiesFillTheArea()
    {
        QFETCH(double, textWidth);
        QFETCH(double, areaWidth);
        QFETCH(bool, movesRight);
        QFETCH(int, copies);
        const TickerMotion motion(textWidth, 96, movesRight);
        QCOMPARE(motion.copiesFor(areaWidth), copies);
        const double length = motion.roundLength();
        const double rowWidth = copies * length - TickerMotion::kGap;
        for (double t = 0; t < 3 * motion.roundMs(); t += 37) {
            const double x = motion.rowXAt(t, areaWidth);
            if (!movesRight) {
                QVERIFY(x <= TickerMotion::kStartOffset);
                QVERIFY(x + copies * length >= areaWidth - 1);
            } else {
                QVERIFY(x + rowWidth >= areaWidth - TickerMotion::kStartOffset);
                QVERIFY(x - TickerMotion::kGap <= 1);
            }
        }
    }

    void startsTwentyPointsInsideTheEntryEdge()
    {
        const TickerMotion left(300, 96, false);
        QCOMPARE(left.rowXAt(0, 1800), 20.0);
        const TickerMotion right(300, 96, true);
        const double rowWidth = right.copiesFor(1800) * right.roundLength() - TickerMotion::kGap;
        QCOMPARE(right.rowXAt(0, 1800) + rowWidth, 1780.0);
    }

    void directionOfTravel_data()
    {
        QTest::addColumn<bool>("movesRight");
        QTest::newRow("rtl: towards the right") << true;
        QTest::newRow("ltr: towards the left") << false;
    }
    void directionOfTravel()
    {
        QFETCH(bool, movesRight);
        ManualClock clock;
        TickerBar bar(clock);
        bar.setStyle(tickerWith(QStringLiteral("خبر عاجل"), movesRight), true);
        bar.setScreenWidth(1920);
        bar.setAreaWidth(1800);
        bar.setTextWidth(400);
        bar.setShown(true);
        const double start = bar.rowX();
        clock.advanceBy(50 * 21);
        const double later = bar.rowX();
        // Fifty frames: half a second speeding up (24 points), 0.55 s at 96 a second (52.8 points).
        QCOMPARE(movesRight ? later - start : start - later, 77.0);
    }

    void runsOnTheClockOnlyWhileShownWithText()
    {
        ManualClock clock;
        TickerBar bar(clock);
        bar.setScreenWidth(1920);
        bar.setAreaWidth(1800);
        bar.setTextWidth(400);
        bar.setStyle(tickerWith(QStringLiteral("خبر")), true);
        QVERIFY(!bar.isRunning());

        bar.setShown(true);
        QVERIFY(bar.isRunning());
        QCOMPARE(bar.frameIntervalMs(), 21);
        QSignalSpy moved(&bar, &TickerBar::rowXChanged);
        clock.advanceBy(1000);
        // 47 frames in the second; the first ones of the speed-up move less than a point.
        QVERIFY(moved.size() >= 40 && moved.size() <= 48);

        bar.setShown(false);
        QVERIFY(!bar.isRunning());
        QCOMPARE(clock.activeTimerCount(), 0);

        bar.setShown(true);
        bar.setStyle(tickerWith(QStringLiteral("   ")), true);
        QVERIFY(!bar.isRunning());
        QCOMPARE(bar.copies(), 0);
    }

    // A new colour is drawn at once, where the text stands; a new text starts over.
    void coloursLeaveTheTextWhereItIsTextStartsOver_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("textColor");
        QTest::newRow("text colour alone") << QColor() << QColor(Qt::yellow);
        QTest::newRow("background alone") << QColor(Qt::darkBlue) << QColor();
        QTest::newRow("both colours") << QColor(Qt::darkBlue) << QColor(Qt::yellow);
    }
    void coloursLeaveTheTextWhereItIsTextStartsOver()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, textColor);
        ManualClock clock;
        TickerBar bar(clock);
        bar.setScreenWidth(1920);
        bar.setAreaWidth(1800);
        bar.setTextWidth(400);
        OverlayState::Ticker style = tickerWith(QStringLiteral("خبر"));
        bar.setStyle(style, true);
        bar.setShown(true);
        clock.advanceBy(2000);
        const double x = bar.rowX();
        QVERIFY(x < 0);

        // The copies carry the text colour: the view redraws them when they say they changed.
        QSignalSpy styleChanged(&bar, &TickerBar::styleChanged);
        QSignalSpy copiesChanged(&bar, &TickerBar::copiesChanged);
        if (background.isValid())
            style.backgroundColor = background;
        if (textColor.isValid())
            style.textColor = textColor;
        bar.setStyle(style, true);
        QCOMPARE(bar.rowX(), x);
        QCOMPARE(styleChanged.size(), 1);
        QCOMPARE(bar.backgroundColor(), style.backgroundColor);
        if (textColor.isValid())
            QVERIFY(!copiesChanged.isEmpty());
        QCOMPARE(bar.copyModel().value(0).toMap().value(QStringLiteral("color")).value<QColor>(),
                 style.textColor);

        style.text = QStringLiteral("خبر آخر");
        bar.setStyle(style, true);
        QCOMPARE(bar.rowX(), TickerMotion::kStartOffset);
    }
};

QTEST_GUILESS_MAIN(TestTickerBar)
#include "tst_ticker_bar.moc"
