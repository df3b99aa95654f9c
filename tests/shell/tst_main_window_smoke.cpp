#include "DeploymentSettings.h"
#include "FakePlatform.h"
#include "LogCapture.h"
#include "TestProfile.h"
#include "screens/PairingScreen.h"
#include "screens/SplashScreen.h"
#include "shell/AppLauncher.h"
#include "state/PreferenceKeys.h"
#include "ui/PageStack.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// Boots the real main QML on fakes and walks from the splash to the first screen.
class TestMainWindowSmoke : public QObject {
    Q_OBJECT

private slots:
    void bootsAndHandsOverToTheFirstScreen()
    {
        TestProfile profile; // start-up opens the media cache in the profile's data folder
        LogCapture log;
        FakePlatform platform;
        AppLauncher launcher(platform.services());
        QQmlApplicationEngine engine;
        QSignalSpy loaded(&launcher, &AppLauncher::loaded);
        QSignalSpy failed(&launcher, &AppLauncher::failed);
        launcher.start(engine);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count() + failed.count(), 1, 5000);
        QVERIFY2(failed.isEmpty(), qPrintable(log.lines().join(u'\n')));

        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        QVERIFY(window);
        QCOMPARE(window->title(), DeploymentSettings::applicationTitle());
        QVERIFY(qobject_cast<SplashScreen*>(launcher.pages().currentPage()));

        platform.clock.advanceBy(3199);
        QVERIFY(qobject_cast<SplashScreen*>(launcher.pages().currentPage()));
        platform.clock.advanceBy(1);
        QVERIFY(qobject_cast<PairingScreen*>(launcher.pages().currentPage()));
        QCOMPARE(launcher.pages().depth(), 1);

        // Let the fade run and the splash's view go; no QML error may surface on the way.
        QTest::qWait(1200);
        QVERIFY2(log.linesContaining(QStringLiteral("[UiError]")).isEmpty(),
                 qPrintable(log.lines().join(u'\n')));
    }
};

QTEST_MAIN(TestMainWindowSmoke)
#include "tst_main_window_smoke.moc"
