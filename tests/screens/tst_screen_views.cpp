#include "ScreenViewHarness.h"
#include "screens/PairingScreen.h"
#include "screens/SplashScreen.h"
#include "shell/PageStack.h"
#include "shell/ScreenFactory.h"

#include <QQuickWindow>
#include <QTest>

namespace {

struct WindowSize {
    const char* tag;
    int width;
    int height;
};
constexpr WindowSize kSizes[] = {{"landscape", 1920, 1080}, {"portrait", 1080, 1920}};

void addSizes()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    for (const WindowSize& size : kSizes)
        QTest::newRow(size.tag) << size.width << size.height;
}

QString shotName(const char* what, int width, int height)
{
    return QStringLiteral("%1-%2x%3.png").arg(QString::fromLatin1(what)).arg(width).arg(height);
}

} // namespace

// Renders each operator view at both window shapes, checks that it draws and keeps the pictures when
// VELQUOR_SCREENSHOT_DIR is set (they are looked at by eye).
class TestScreenViews : public QObject {
    Q_OBJECT

private slots:
    void splashAnimates_data() { addSizes(); }
    void splashAnimates()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ScreenViewHarness ui;
        SplashScreen* splash = ui.screens->createSplash(ui.screens->createPairingScreen());
        ui.pages->push(splash);
        QVERIFY(ui.load(width, height));
        splash->start();

        ui.platform.clock.advanceBy(1000);
        QCOMPARE(ui.grab(shotName("splash-1.0s", width, height)), QSize(width, height));
        ui.platform.clock.advanceBy(1000);
        QCOMPARE(ui.grab(shotName("splash-2.0s", width, height)), QSize(width, height));

        ui.platform.clock.advanceBy(1200);
        QVERIFY(ui.pages->currentPage() != splash);
        ui.settle(1200);
        QCOMPARE(ui.grab(shotName("splash-handed-over", width, height)), QSize(width, height));
    }
};

QTEST_MAIN(TestScreenViews)
#include "tst_screen_views.moc"
