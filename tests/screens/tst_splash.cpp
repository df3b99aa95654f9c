#include "ManualClock.h"
#include "screens/SplashAnimation.h"
#include "screens/SplashLayout.h"
#include "screens/SplashScreen.h"
#include "ui/CubicBezier.h"
#include "ui/PageStack.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// A stand-in for the first screen the splash hands over to.
class StubScreen : public Screen {
public:
    using Screen::Screen;
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
};

} // namespace

class TestSplash : public QObject {
    Q_OBJECT

private slots:
    void curvesMatchTheirControlPoints_data()
    {
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("y1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("y2");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("expected");

        QTest::newRow("ease-in-out is symmetric at the middle") << 0.42 << 0.0 << 0.58 << 1.0 << 0.5 << 0.5;
        QTest::newRow("ease-out is ahead at the middle") << 0.0 << 0.0 << 0.58 << 1.0 << 0.5 << 0.684643;
        QTest::newRow("cubic ease-out at the middle") << 0.215 << 0.61 << 0.355 << 1.0 << 0.5 << 0.875094;
        QTest::newRow("overshooting ease-out passes the end")
            << 0.175 << 0.885 << 0.32 << 1.275 << 0.5 << 1.067553;
        QTest::newRow("before the start holds 0") << 0.175 << 0.885 << 0.32 << 1.275 << -0.2 << 0.0;
        QTest::newRow("past the end holds 1") << 0.175 << 0.885 << 0.32 << 1.275 << 1.3 << 1.0;
        QTest::newRow("linear is the identity") << 0.0 << 0.0 << 1.0 << 1.0 << 0.3 << 0.3;
    }
    void curvesMatchTheirControlPoints()
    {
        QFETCH(double, x1);
        QFETCH(double, y1);
        QFETCH(double, x2);
        QFETCH(double, y2);
        QFETCH(double, progress);
        QFETCH(double, expected);
        QVERIFY2(qAbs(CubicBezier(x1, y1, x2, y2).valueAt(progress) - expected) < 1e-5,
                 qPrintable(QString::number(CubicBezier(x1, y1, x2, y2).valueAt(progress), 'f', 6)));
    }

    void derivedValuesFollowTheirIntervals_data()
    {
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("expected");

        QTest::newRow("logo starts small") << 0 << "logoScale" << 0.45;
        QTest::newRow("logo starts transparent") << 0 << "logoOpacity" << 0.0;
        QTest::newRow("logo overshoots at 0.8 s, with the ambient pulse")
            << 800 << "logoScale" << 1.047602 * (1.0 + 0.035 / 3.0);
        QTest::newRow("logo settles at 1.3 s, pulsing only")
            << 1300 << "logoScale" << 1.0 + 0.035 * 1300 / 2400;
        QTest::newRow("logo fully opaque from 0.9 s") << 900 << "logoOpacity" << 1.0;
        QTest::newRow("glow halfway at 0.8 s") << 800 << "glowStrength" << 0.5;
        QTest::newRow("glow absent before 0.2 s") << 200 << "glowStrength" << 0.0;
        QTest::newRow("brand word waits below until 0.7 s") << 600 << "brandOffset" << 30.0;
        QTest::newRow("brand word invisible until 0.7 s") << 700 << "brandOpacity" << 0.0;
        QTest::newRow("brand word rising at 1.1 s") << 1100 << "brandOffset" << 30.0 * (1 - 0.875094);
        QTest::newRow("brand word half-way opaque at 1.05 s") << 1050 << "brandOpacity" << 0.684643;
        QTest::newRow("brand word in place at 1.5 s") << 1500 << "brandOffset" << 0.0;
        QTest::newRow("subtitle waits below at 1.0 s") << 1000 << "subtitleOffset" << 25.0;
        QTest::newRow("subtitle in place at 1.7 s") << 1700 << "subtitleOffset" << 0.0;
        QTest::newRow("subtitle opaque at 1.64 s") << 1640 << "subtitleOpacity" << 1.0;
        QTest::newRow("footer waits below at 1.3 s") << 1300 << "footerOffset" << 20.0;
        QTest::newRow("footer in place at 1.9 s") << 1900 << "footerOffset" << 0.0;
        QTest::newRow("footer opaque at 1.9 s") << 1900 << "footerOpacity" << 1.0;
        QTest::newRow("progress empty at 0.4 s") << 400 << "progress" << 0.0;
        QTest::newRow("progress a little past half at 1.2 s") << 1200 << "progress" << 0.516875;
        QTest::newRow("progress full at 2.0 s") << 2000 << "progress" << 1.0;
        QTest::newRow("timeline stays at its end") << 3000 << "timeline" << 1.0;
        QTest::newRow("ambient rises for 2.4 s") << 1200 << "ambient" << 0.5;
        QTest::newRow("ambient peaks at 2.4 s") << 2400 << "ambient" << 1.0;
        QTest::newRow("ambient falls back") << 3600 << "ambient" << 0.5;
        QTest::newRow("ambient back to 0 at 4.8 s") << 4800 << "ambient" << 0.0;
        QTest::newRow("ambient repeats") << 6000 << "ambient" << 0.5;
        QTest::newRow("glow opacity at full strength and peak ambient") << 2400 << "glowOpacity" << 0.53;
        QTest::newRow("glow opacity at full strength, ambient 7/12")
            << 1400 << "glowOpacity" << 0.35 + 0.18 * 1400 / 2400;
        QTest::newRow("glow grows 30 points at peak ambient") << 2400 << "glowGrowth" << 30.0;
    }
    void derivedValuesFollowTheirIntervals()
    {
        QFETCH(int, elapsedMs);
        QFETCH(QString, value);
        QFETCH(double, expected);

        const SplashAnimation::Frame f = SplashAnimation::frameAt(elapsedMs);
        const QHash<QString, double> values{
            {QStringLiteral("timeline"), f.timeline},
            {QStringLiteral("ambient"), f.ambient},
            {QStringLiteral("logoScale"), f.logoScale},
            {QStringLiteral("logoOpacity"), f.logoOpacity},
            {QStringLiteral("glowStrength"), f.glowStrength},
            {QStringLiteral("glowOpacity"), f.glowOpacity},
            {QStringLiteral("glowGrowth"), f.glowGrowth},
            {QStringLiteral("brandOffset"), f.brandOffset},
            {QStringLiteral("brandOpacity"), f.brandOpacity},
            {QStringLiteral("subtitleOffset"), f.subtitleOffset},
            {QStringLiteral("subtitleOpacity"), f.subtitleOpacity},
            {QStringLiteral("footerOffset"), f.footerOffset},
            {QStringLiteral("footerOpacity"), f.footerOpacity},
            {QStringLiteral("progress"), f.progress},
        };
        QVERIFY(values.contains(value));
        QVERIFY2(qAbs(values.value(value) - expected) < 1e-4,
                 qPrintable(QString::number(values.value(value), 'f', 6)));
    }

    void sizeTableFollowsTheWindow_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<double>("logo");
        QTest::addColumn<double>("brand");
        QTest::addColumn<double>("subtitle");
        QTest::addColumn<double>("footer");
        QTest::addColumn<double>("unit");

        QTest::newRow("full hd landscape clamps every text at its maximum")
            << 1920.0 << 1080.0 << false << 320.0 << 72.0 << 26.0 << 20.0 << 19.44;
        QTest::newRow("400 by 800 portrait")
            << 400.0 << 800.0 << true << 152.0 << 38.0 << 16.0 << 13.6 << 14.4;
        QTest::newRow("full hd portrait clamps the unit at 24")
            << 1080.0 << 1920.0 << true << 320.0 << 72.0 << 26.0 << 20.0 << 24.0;
        QTest::newRow("tiny window clamps every measure at its minimum")
            << 320.0 << 200.0 << false << 140.0 << 36.0 << 15.0 << 13.0 << 8.0;
        QTest::newRow("square window counts as landscape")
            << 800.0 << 800.0 << false << 240.0 << 64.0 << 25.6 << 20.0 << 14.4;
    }
    void sizeTableFollowsTheWindow()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, portrait);
        QFETCH(double, logo);
        QFETCH(double, brand);
        QFETCH(double, subtitle);
        QFETCH(double, footer);
        QFETCH(double, unit);

        SplashLayout layout;
        QSignalSpy changed(&layout, &SplashLayout::changed);
        layout.setAvailableSize(width, height);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(layout.isPortrait(), portrait);
        QCOMPARE(layout.logoDiameter(), logo);
        QCOMPARE(layout.brandSize(), brand);
        QCOMPARE(layout.subtitleSize(), subtitle);
        QCOMPARE(layout.footerTextSize(), footer);
        QCOMPARE(layout.unit(), unit);
        QCOMPARE(layout.glowBaseDiameter(), 1.5 * logo);
        QCOMPARE(layout.glowRise(), 2.5 * unit);

        layout.setAvailableSize(width, height);
        QCOMPARE(changed.count(), 1);
    }

    void secondaryMeasuresClamp_data()
    {
        QTest::addColumn<double>("shortSide");
        QTest::addColumn<double>("separator");
        QTest::addColumn<double>("paddingX");
        QTest::addColumn<double>("paddingY");

        QTest::newRow("small screen uses the minimums") << 200.0 << 80.0 << 16.0 << 8.0;
        QTest::newRow("middle screen scales") << 500.0 << 140.0 << 20.0 << 8.0;
        QTest::newRow("large screen uses the maximums") << 1080.0 << 160.0 << 32.0 << 14.0;
    }
    void secondaryMeasuresClamp()
    {
        QFETCH(double, shortSide);
        QFETCH(double, separator);
        QFETCH(double, paddingX);
        QFETCH(double, paddingY);

        SplashLayout layout;
        layout.setAvailableSize(shortSide * 2, shortSide);
        QCOMPARE(layout.separatorWidth(), separator);
        QCOMPARE(layout.footerPaddingX(), paddingX);
        QCOMPARE(layout.footerPaddingY(), paddingY);
    }

    void animationFollowsTheClock()
    {
        ManualClock clock;
        SplashAnimation animation(clock);
        animation.start();
        QVERIFY(animation.isRunning());
        QCOMPARE(animation.timeline(), 0.0);

        clock.advanceBy(1000);
        // Frames come every 16 ms, so the last one is at most a frame old.
        QVERIFY(animation.timeline() > 0.5 - 0.01 && animation.timeline() <= 0.5);
        clock.advanceBy(5000);
        QCOMPARE(animation.timeline(), 1.0);
        QCOMPARE(animation.progress(), 1.0);

        animation.stop();
        QVERIFY(!animation.isRunning());
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    void handsOverAfterItsDuration()
    {
        ManualClock clock;
        PageStack pages;
        auto* first = new StubScreen;
        QPointer<StubScreen> firstGuard(first);
        auto* splash = new SplashScreen(pages, first, clock);
        QPointer<SplashScreen> splashGuard(splash);
        QSignalSpy replaced(&pages, &PageStack::pageReplaced);
        pages.push(splash);
        splash->start();

        clock.advanceBy(SplashScreen::kDurationMs - 1);
        QCOMPARE(pages.currentPage(), splash);
        QCOMPARE(replaced.count(), 0);

        clock.advanceBy(1);
        QCOMPARE(pages.currentPage(), first);
        QCOMPARE(pages.depth(), 1);
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(replaced.at(0).at(1).toBool(), true); // faded in
        // Both animation clocks and the countdown stopped with the splash.
        QCOMPARE(clock.activeTimerCount(), 0);
        QTRY_VERIFY(!splashGuard);
        QVERIFY(firstGuard);
    }

    void doesNothingWhenRemovedEarly()
    {
        ManualClock clock;
        PageStack pages;
        auto* first = new StubScreen;
        QPointer<StubScreen> firstGuard(first);
        auto* splash = new SplashScreen(pages, first, clock);
        pages.push(splash);
        splash->start();

        auto* other = new StubScreen;
        pages.replace(other);
        clock.advanceBy(SplashScreen::kDurationMs * 2);

        QCOMPARE(pages.currentPage(), other);
        QCOMPARE(pages.depth(), 1);
        QVERIFY(!pages.contains(first));
        QCOMPARE(clock.activeTimerCount(), 0);
        // The first screen that never showed goes with the splash.
        QTRY_VERIFY(!firstGuard);
    }

    void doesNotReplaceAPagePushedOverIt()
    {
        ManualClock clock;
        PageStack pages;
        auto* splash = new SplashScreen(pages, new StubScreen, clock);
        pages.push(splash);
        splash->start();
        auto* over = new StubScreen;
        pages.push(over);

        clock.advanceBy(SplashScreen::kDurationMs);
        QCOMPARE(pages.currentPage(), over);
        QCOMPARE(pages.depth(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSplash)
#include "tst_splash.moc"
