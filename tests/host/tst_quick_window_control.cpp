#include "adapters/QuickWindowControl.h"

#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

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
            control.requestImmersiveFullScreen();
            control.setWindow(&window);
        } else {
            control.setWindow(&window);
            window.show();
            control.requestImmersiveFullScreen();
        }
        QTRY_COMPARE(window.visibility(), QWindow::FullScreen);
    }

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
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        control.closeWindow();
        QTRY_VERIFY(!window.isVisible());
    }

    void destroyedWindowIsForgotten()
    {
        QuickWindowControl control;
        {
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

    void exitEndsTheEventLoopWithTheCode()
    {
        QuickWindowControl control;
        QTimer::singleShot(0, this, [&control] { control.exitProcess(3); });
        QCOMPARE(QCoreApplication::exec(), 3);
    }
};

QTEST_MAIN(tst_QuickWindowControl)
#include "tst_quick_window_control.moc"
