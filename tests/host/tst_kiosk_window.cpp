// The player's window on this host: frame and style from the description, the pointer hidden while it
// rests over the content, and closing the window ends the application.
#include "LogCapture.h"
#include "ManualClock.h"
#include "adapters/QuickWindowControl.h"
#include "kiosk/KioskWindow.h"
#include "kiosk/PointerHider.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

WindowDescription described(const char* json)
{
    return WindowDescription::fromJson(QByteArray(json));
}

bool pointerBlank()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor;
}

void moveMouse(QWindow& window, QPoint at = QPoint(10, 10))
{
    QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
}

} // namespace

class TestKioskWindow : public QObject {
    Q_OBJECT

private slots:
    void opensAsDescribed_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("visibility");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("frameless");
        QTest::newRow("framed window at its frame")
            << QByteArray(R"({"style":"framed","frame":{"x":40,"y":30,"width":640,"height":360}})")
            << int(QWindow::Windowed) << QRect(40, 30, 640, 360) << false;
        QTest::newRow("frameless panel")
            << QByteArray(R"({"style":"frameless","frame":{"x":0,"y":0,"width":800,"height":200}})")
            << int(QWindow::Windowed) << QRect(0, 0, 800, 200) << true;
        QTest::newRow("full screen by default")
            << QByteArray("{}") << int(QWindow::FullScreen) << QRect() << false;
    }
    void opensAsDescribed()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, visibility);
        QFETCH(QRect, geometry);
        QFETCH(bool, frameless);
        ManualClock clock;
        QuickWindowControl control;
        KioskWindow kiosk(WindowDescription::fromJson(json), control, clock);
        QWindow window;
        window.resize(100, 100);
        window.show();
        kiosk.attach(&window);
        QTRY_COMPARE(int(window.visibility()), visibility);
        QCOMPARE(window.geometry(), geometry.isNull() ? window.screen()->geometry() : geometry);
        QCOMPARE(window.flags().testFlag(Qt::FramelessWindowHint), frameless);
        QCOMPARE(control.window(), &window);
    }

    // The line an operator reads says the size the window got, not the frame of the description.
    void theWindowLineReportsTheRealSize()
    {
        LogCapture log;
        ManualClock clock;
        QuickWindowControl control;
        KioskWindow kiosk(
            described(R"({"style":"fullscreen","frame":{"x":0,"y":0,"width":1280,"height":720}})"), control,
            clock);
        QWindow window;
        window.resize(100, 100);
        window.show();
        kiosk.attach(&window);
        QTRY_COMPARE(int(window.visibility()), int(QWindow::FullScreen));
        QTRY_COMPARE(window.size(), window.screen()->geometry().size());
        clock.advanceBy(KioskWindow::kSettleMs);
        const QSize screen = window.screen()->geometry().size();
        QCOMPARE(kiosk.reportedSize(), screen);
        const QString expected = QStringLiteral("[Window] full screen, %1x%2 at 0,0 on screen ")
                                     .arg(screen.width())
                                     .arg(screen.height());
        QVERIFY2(log.anyContains(expected), qPrintable(log.lines().join(u'\n')));
        QVERIFY(!log.anyContains(QStringLiteral("full screen, 1280x720")));
    }

    void framedWindowKeepsItsFrameWhenTheApplicationAsksForFullScreen()
    {
        ManualClock clock;
        QuickWindowControl control;
        KioskWindow kiosk(described(R"({"style":"framed","frame":{"x":10,"y":10,"width":300,"height":200}})"),
                          control, clock);
        QWindow window;
        window.show();
        kiosk.attach(&window);
        control.requestImmersiveFullScreen();
        QCoreApplication::processEvents();
        QCOMPARE(window.visibility(), QWindow::Windowed);
        QCOMPARE(window.geometry(), QRect(10, 10, 300, 200));
    }

    void pointerHidesAfterRestingOverTheContent()
    {
        ManualClock clock;
        QuickWindowControl control;
        KioskWindow kiosk(described(R"({"style":"framed","frame":{"x":0,"y":0,"width":400,"height":300}})"),
                          control, clock);
        QWindow window;
        window.show();
        kiosk.attach(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        moveMouse(window);
        clock.advanceBy(2999);
        QVERIFY(!pointerBlank());
        clock.advanceBy(1);
        QVERIFY(pointerBlank());
        QVERIFY(kiosk.pointerHider()->isHidden());

        // A move brings it back at once and starts the wait again.
        moveMouse(window, QPoint(20, 20));
        QVERIFY(!pointerBlank());
        clock.advanceBy(2000);
        moveMouse(window, QPoint(30, 20));
        clock.advanceBy(2999);
        QVERIFY(!pointerBlank());
        clock.advanceBy(1);
        QVERIFY(pointerBlank());

        // Off the window it is the desktop's pointer again, and stays so.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&window, &leave);
        QVERIFY(!pointerBlank());
        clock.advanceBy(60000);
        QVERIFY(!pointerBlank());
    }

    // After a restart the pointer sits where the last session left it, over the screen, and nobody
    // touches the display again: it hides all the same.
    void pointerLeftOverTheWindowAtStartHides_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("framed") << QByteArray(
            R"({"style":"framed","frame":{"x":0,"y":0,"width":400,"height":300}})");
        QTest::newRow("full screen") << QByteArray("{}");
    }
    void pointerLeftOverTheWindowAtStartHides()
    {
        QFETCH(QByteArray, json);
        ManualClock clock;
        QuickWindowControl control;
        KioskWindow kiosk(WindowDescription::fromJson(json), control, clock);
        QCursor::setPos(200, 150);
        QWindow window;
        window.show();
        kiosk.attach(&window);
        clock.advanceBy(2999);
        QVERIFY(!pointerBlank());
        clock.advanceBy(1);
        QVERIFY(pointerBlank());
    }

    // Over the desktop the pointer must show: hiding the window gives it back, and it stays.
    void hidingTheWindowShowsThePointer()
    {
        ManualClock clock;
        QuickWindowControl control;
        KioskWindow kiosk(described(R"({"style":"framed"})"), control, clock);
        QWindow window;
        window.show();
        kiosk.attach(&window);
        moveMouse(window);
        clock.advanceBy(3000);
        QVERIFY(pointerBlank());
        window.hide();
        QVERIFY(!pointerBlank());
        QVERIFY(!kiosk.pointerHider()->isHidden());
        clock.advanceBy(60000);
        QVERIFY(!pointerBlank());
    }

    void pointerTimeOfZeroNeverHides()
    {
        ManualClock clock;
        QuickWindowControl control;
        KioskWindow kiosk(described(R"({"style":"framed","hide_pointer_after_ms":0})"), control, clock);
        QWindow window;
        window.show();
        kiosk.attach(&window);
        moveMouse(window);
        clock.advanceBy(60000);
        QVERIFY(!pointerBlank());
    }

    void hiddenPointerIsGivenBackWhenTheWindowGoes()
    {
        ManualClock clock;
        QuickWindowControl control;
        {
            KioskWindow kiosk(described(R"({"style":"framed"})"), control, clock);
            QWindow window;
            window.show();
            kiosk.attach(&window);
            moveMouse(window);
            clock.advanceBy(3000);
            QVERIFY(pointerBlank());
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void closingTheWindowQuits()
    {
        ManualClock clock;
        QuickWindowControl control;
        KioskWindow kiosk(described(R"({"style":"framed"})"), control, clock);
        QWindow window;
        QWindow other; // a second visible window must not keep the player alive
        window.show();
        other.show();
        kiosk.attach(&window);
        QTimer::singleShot(0, &window, &QWindow::close);
        QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestKioskWindow)
#include "tst_kiosk_window.moc"
