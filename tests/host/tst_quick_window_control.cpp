/*
 * Runs QuickWindowControl against real windows and checks full screen, closing, the quarter turn
 * of the scene and the exit code of the process. Requests may come before or after setWindow, and
 * several tests use both orders because the control has to remember a request until a window
 * arrives. Effects that pass through the window system are waited for with the event loop running,
 * whereas the turn is expected immediately after setWindow or requestOrientation.
 */
#include "adapters/QuickWindowControl.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QWindow>

// A window that, like the player's main QML, declares the property the control turns.
std::unique_ptr<QQuickWindow> playerLikeWindow(QQmlEngine& engine)
{
    // The created window has no parent, so the returned pointer owns it. The engine must outlive
    // it, which callers ensure by declaring the engine first. If the QML cannot be created the
    // pointer is null, hence the QVERIFY(window) in the tests.
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { property int sceneQuarterTurns: 0 }", QUrl());
    return std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow*>(component.create()));
}

class tst_QuickWindowControl : public QObject {
    Q_OBJECT

private slots:
    void fullScreen_data()
    {
        QTest::addColumn<bool>("requestBeforeWindow");
        QTest::newRow("asked before the window exists, applied when it arrives") << true;
        QTest::newRow("asked with the window shown") << false;
    }
    void fullScreen()
    {
        QFETCH(bool, requestBeforeWindow);
        QuickWindowControl control;
        QWindow window;
        window.resize(320, 240);
        if (requestBeforeWindow) {
            // In this branch the test never calls show(). Since a hidden window has the visibility
            // Hidden, the control must show it itself once setWindow hands it over.
            control.requestImmersiveFullScreen();
            control.setWindow(&window);
        } else {
            control.setWindow(&window);
            window.show();
            control.requestImmersiveFullScreen();
        }
        QTRY_COMPARE(window.visibility(), QWindow::FullScreen);
    }

    // Counterpart to the row above where the request comes first: handing over a window without a
    // request must not show it.
    void windowWithoutRequestStaysAsItIs()
    {
        QuickWindowControl control;
        QWindow window;
        control.setWindow(&window);
        QVERIFY(!window.isVisible());
    }

    void closeHidesTheWindow()
    {
        QuickWindowControl control;
        QWindow window;
        control.setWindow(&window);
        window.show();
        // Waits until the window is really on screen, so that its disappearance afterwards is due
        // to closeWindow.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        control.closeWindow();
        QTRY_VERIFY(!window.isVisible());
    }

    void destroyedWindowIsForgotten()
    {
        QuickWindowControl control;
        {
            // The inner scope destroys the window while the control lives on; the control must
            // notice this by itself, as nobody calls setWindow again.
            QWindow window;
            control.setWindow(&window);
        }
        QCOMPARE(control.window(), nullptr);
        control.requestImmersiveFullScreen(); // must not touch the dead window
    }

    void orientationIsRemembered()
    {
        QuickWindowControl control;
        control.requestOrientation(WindowControl::Orientation::Portrait);
        QCOMPARE(control.orientation(), WindowControl::Orientation::Portrait);
    }

    // The window's shape, the request and the turn the scene gets.
    void sceneTurn_data()
    {
        QTest::addColumn<QSize>("windowSize");
        // Passed as a plain int and cast back to the enum in the test body.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("turns");
        using O = WindowControl::Orientation;
        // The one combination that turns: 640 is wider than 360 while portrait is asked for. The
        // rule is not symmetric, as landscape in a 360 by 640 window stays at 0.
        QTest::newRow("portrait behind a landscape output turns") << QSize(640, 360) << int(O::Portrait) << 1;
        QTest::newRow("landscape stays upright") << QSize(640, 360) << int(O::Landscape) << 0;
        QTest::newRow("nothing asked stays upright") << QSize(640, 360) << int(O::Any) << 0;
        QTest::newRow("portrait on a turned output stays upright")
            << QSize(360, 640) << int(O::Portrait) << 0;
        QTest::newRow("landscape on a turned output stays upright")
            << QSize(360, 640) << int(O::Landscape) << 0;
    }
    void sceneTurn()
    {
        QFETCH(QSize, windowSize);
        QFETCH(int, orientation);
        QFETCH(int, turns);
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> window = playerLikeWindow(engine);
        QVERIFY(window);
        window->resize(windowSize);
        // Declared after the window and the engine, so it is destroyed before them.
        QuickWindowControl control;
        control.setWindow(window.get());
        control.requestOrientation(static_cast<WindowControl::Orientation>(orientation));
        QCOMPARE(control.sceneQuarterTurns(), turns);
        QCOMPARE(window->property(QuickWindowControl::kSceneTurnsProperty).toInt(), turns);
    }

    void sceneTurnFollowsTheWindowShape()
    {
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> window = playerLikeWindow(engine);
        QVERIFY(window);
        window->resize(640, 360);
        QuickWindowControl control;
        control.requestOrientation(WindowControl::Orientation::Portrait); // before the window, as at start-up
        control.setWindow(window.get());
        QCOMPARE(window->property(QuickWindowControl::kSceneTurnsProperty).toInt(), 1);
        window->resize(360, 640); // the display server turned the output meanwhile
        QTRY_COMPARE(window->property(QuickWindowControl::kSceneTurnsProperty).toInt(), 0);
        // With a landscape request neither shape needs a turn, so widening the window again must
        // not bring back the 1 seen at the start.
        control.requestOrientation(WindowControl::Orientation::Landscape);
        window->resize(640, 360);
        // Waits for the new width, not for the turn: the turn is already 0 before the resize, so
        // waiting for it would succeed at once and prove nothing.
        QTRY_COMPARE(window->width(), 640);
        QCOMPARE(window->property(QuickWindowControl::kSceneTurnsProperty).toInt(), 0);
    }

    void windowWithoutTheTurnPropertyIsLeftAlone()
    {
        QuickWindowControl control;
        QWindow window;
        window.resize(640, 360);
        control.setWindow(&window);
        control.requestOrientation(WindowControl::Orientation::Portrait);
        // Setting an undeclared property on a QObject silently creates a dynamic one. An invalid
        // value shows that the control added none to this plain QWindow.
        QVERIFY(!window.property(QuickWindowControl::kSceneTurnsProperty).isValid());
    }

    // "إغلاق المشغل": the window goes, then the process ends with 0.
    void closeThenExitEndsWithZero()
    {
        QuickWindowControl control;
        QWindow window;
        control.setWindow(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The zero timer fires once exec() below is running. An exit requested before the loop
        // starts would have no effect and exec() would not return because of it.
        QTimer::singleShot(0, this, [&control] {
            control.closeWindow();
            control.exitProcess(0);
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!window.isVisible());
    }

    void exitEndsTheEventLoopWithTheCode()
    {
        QuickWindowControl control;
        // The code 3 cannot be confused with the 0 of an ordinary quit, so it must have come
        // through exitProcess.
        QTimer::singleShot(0, this, [&control] { control.exitProcess(3); });
        QCOMPARE(QCoreApplication::exec(), 3);
    }
};

// Windows need a GUI application object, so the guiless main used for tests without windows would
// not do here.
QTEST_MAIN(tst_QuickWindowControl)
#include "tst_quick_window_control.moc"
