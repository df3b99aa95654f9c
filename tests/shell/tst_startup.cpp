#include "EventLoopIdle.h"
#include "FakePlatform.h"
#include "LogCapture.h"
#include "TestProfile.h"
#include "cache/MediaCache.h"
#include "media/image/ImageServices.h"
#include "player/PlayerScreen.h"
#include "player/PlayerWaiting.h"
#include "screens/PairingScreen.h"
#include "server/ApiService.h"
#include "server/DeviceSyncService.h"
#include "shell/AppContext.h"
#include "shell/ScreenFactory.h"
#include "shell/Startup.h"
#include "state/AudioSettings.h"
#include "state/DeviceIdentity.h"
#include "state/PreferenceKeys.h"
#include "state/VideoFitSetting.h"
#include "ui/AppSnackBar.h"
#include "ui/PageStack.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <stdexcept>

namespace {

class ThrowingWakeLock : public WakeLock {
public:
    bool acquire() override { throw std::runtime_error("no wake lock here"); }
};

// Everything start-up needs, built on fakes.
struct Harness {
    TestProfile profile; // the media cache opens in the profile's data folder
    FakePlatform platform;
    std::unique_ptr<AppContext> context;
    PageStack pages;
    std::unique_ptr<AppSnackBar> snackBar;
    std::unique_ptr<ScreenFactory> screens;
    std::unique_ptr<Startup> startup;
    Screen* firstScreen = nullptr;
    bool handlersInstalled = false;
    WakeLock* wakeLock = nullptr; // replaces the fake's when set

    void build()
    {
        PlatformServices services = platform.services();
        if (wakeLock)
            services.wakeLock = wakeLock;
        context = std::make_unique<AppContext>(services);
        snackBar = std::make_unique<AppSnackBar>(pages, platform.clock);
        screens = std::make_unique<ScreenFactory>(*context, pages, *snackBar);
        startup = std::make_unique<Startup>(*context, *screens);
        startup->setErrorHandlerInstaller([this] { handlersInstalled = true; });
    }

    bool run()
    {
        if (!startup)
            build();
        bool done = false;
        startup->run([this, &done](Screen* first) {
            firstScreen = first;
            done = true;
        });
        return QTest::qWaitFor([&done] { return done; }, 2000);
    }
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void firstScreenFollowsTheStoredToken_data()
    {
        QTest::addColumn<QVariant>("secureToken");
        QTest::addColumn<QVariant>("preferenceToken");
        QTest::addColumn<bool>("secureFails");
        QTest::addColumn<bool>("player");

        QTest::newRow("no token means pairing") << QVariant() << QVariant() << false << false;
        QTest::newRow("empty token means pairing") << QVariant(QString()) << QVariant() << false << false;
        QTest::newRow("stored token means player")
            << QVariant(QStringLiteral("tok")) << QVariant() << false << true;
        QTest::newRow("failing secure store with a preference token means player")
            << QVariant(QStringLiteral("tok")) << QVariant(QStringLiteral("legacy")) << true << true;
        QTest::newRow("failing secure store and nothing else means pairing")
            << QVariant(QStringLiteral("tok")) << QVariant() << true << false;
    }
    void firstScreenFollowsTheStoredToken()
    {
        QFETCH(QVariant, secureToken);
        QFETCH(QVariant, preferenceToken);
        QFETCH(bool, secureFails);
        QFETCH(bool, player);

        Harness h;
        if (secureToken.isValid())
            h.platform.secureStore.put(PreferenceKeys::deviceToken, secureToken.toString());
        if (preferenceToken.isValid())
            h.platform.preferences.setValue(PreferenceKeys::deviceToken, preferenceToken);
        h.platform.secureStore.failReads = secureFails;
        QVERIFY(h.run());
        QVERIFY(h.firstScreen);
        QCOMPARE(qobject_cast<PlayerScreen*>(h.firstScreen) != nullptr, player);
        QCOMPARE(qobject_cast<PairingScreen*>(h.firstScreen) != nullptr, !player);
        delete h.firstScreen;
    }

    void stepsRunInTheirOrder()
    {
        Harness h;
        h.platform.preferences.setValue(PreferenceKeys::volumeLevel, 0.5);
        h.platform.preferences.setValue(PreferenceKeys::videoFitMode, QStringLiteral("cover"));
        QVERIFY(h.run());
        const QStringList expected = {
            QStringLiteral("http-defaults"),   QStringLiteral("locale-data"),
            QStringLiteral("audio-settings"),  QStringLiteral("media-cache"),
            QStringLiteral("video-fit"),       QStringLiteral("web-view"),
            QStringLiteral("fonts"),           QStringLiteral("error-handlers"),
            QStringLiteral("wake-lock"),       QStringLiteral("immersive"),
            QStringLiteral("app-version"),     QStringLiteral("api-service"),
            QStringLiteral("server-base-url"), QStringLiteral("device-token"),
            QStringLiteral("first-screen"),
        };
        QCOMPARE(h.startup->completedSteps(), expected);
        QVERIFY(h.handlersInstalled);
        QCOMPARE(h.context->audio().volume(), 0.5);
        QCOMPARE(h.context->videoFit().mode(), VideoFitMode::Cover);
        QCOMPARE(h.context->identity().appVersionText(), QStringLiteral("2.4.1+57"));
        QCOMPARE(h.platform.wakeLock.acquireCount, 1);
        QCOMPARE(h.platform.window.immersiveRequests, 1);
        QVERIFY(h.platform.webView.registered);
        QVERIFY(h.context->mediaCache().isReady());
        QVERIFY(QFileInfo(h.context->mediaCache().directory()).isDir());
        delete h.firstScreen;
    }

    void unopenableMediaCacheDoesNotStopStartUp()
    {
        LogCapture log;
        Harness h;
        h.build();
        // A file where the data folder should be: the cache folder cannot be made below it.
        const QString blocker = h.profile.path() + QStringLiteral("/not-a-folder");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        h.context->mediaCache().setStorageLocations({blocker, {}});
        QVERIFY(h.run());
        QVERIFY(h.firstScreen);
        QVERIFY(h.startup->completedSteps().contains(QStringLiteral("media-cache")));
        QVERIFY(!h.context->mediaCache().isReady());
        QCOMPARE(log.linesContaining(QStringLiteral("[MediaCache V2] Init error: ")).size(), 1);
        delete h.firstScreen;
    }

    void failingStepsDoNotStopStartUp()
    {
        LogCapture log;
        Harness h;
        h.platform.wakeLock.fail = true;
        h.platform.packageInfo.fail = true;
        h.platform.webView.failure = QStringLiteral("no engine here");
        h.platform.preferences.setValue(PreferenceKeys::volumeLevel, QStringLiteral("loud"));
        QVERIFY(h.run());
        QVERIFY(h.firstScreen);
        QCOMPARE(h.startup->completedSteps().last(), QStringLiteral("first-screen"));
        QVERIFY(h.context->identity().appVersionText().isEmpty());
        QCOMPARE(h.context->audio().volume(), 1.0);
        QCOMPARE(
            log.linesContaining(QStringLiteral("[Main] WebView platform registration note: no engine here"))
                .size(),
            1);
        delete h.firstScreen;
    }

    void throwingStepIsContainedOnlyWhereItMayFail_data()
    {
        QTest::addColumn<bool>("wakeLockThrows");
        QTest::addColumn<bool>("installerThrows");
        QTest::addColumn<QString>("lastStep");

        QTest::newRow("throwing wake lock is passed over and start-up reaches its screen")
            << true << false << QStringLiteral("first-screen");
        QTest::newRow("throwing error handler installer reaches the caller after the fonts")
            << false << true << QStringLiteral("fonts");
    }
    void throwingStepIsContainedOnlyWhereItMayFail()
    {
        QFETCH(bool, wakeLockThrows);
        QFETCH(bool, installerThrows);
        QFETCH(QString, lastStep);

        ThrowingWakeLock throwingWakeLock;
        Harness h;
        if (wakeLockThrows)
            h.wakeLock = &throwingWakeLock;
        h.build();
        if (installerThrows)
            h.startup->setErrorHandlerInstaller([] { throw std::runtime_error("no handlers here"); });

        if (installerThrows) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, h.run());
            QVERIFY(!h.firstScreen);
        } else {
            QVERIFY(h.run());
            QVERIFY(h.firstScreen);
            QVERIFY(h.startup->completedSteps().contains(QStringLiteral("wake-lock")));
        }
        QCOMPARE(h.startup->completedSteps().last(), lastStep);
        delete h.firstScreen;
    }

    void alreadyRegisteredWebViewIsLeftAlone()
    {
        Harness h;
        h.platform.webView.registered = true;
        QVERIFY(h.run());
        QCOMPARE(h.platform.webView.registerCalls, 0);
        delete h.firstScreen;
    }

    void noRequestReachesTheServerDuringStartUp()
    {
        // A server that would see any connection the player opened.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&connections] { ++connections; });

        Harness h;
        h.platform.secureStore.put(PreferenceKeys::deviceToken, QStringLiteral("tok"));
        h.platform.preferences.setValue(PreferenceKeys::serverBaseUrl,
                                        QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
        QVERIFY(h.run());
        QVERIFY(qobject_cast<PlayerScreen*>(h.firstScreen));
        QCOMPARE(h.context->api().currentServerBaseUrl(),
                 QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
        processEventsUntilIdle();
        QCOMPARE(h.context->api().requestsInFlight(), 0);
        QCOMPARE(connections, 0);
        delete h.firstScreen;
    }

    // --- The spread of repeated waits reaches every part that repeats a request

    void aHostThatGivesNoSpreadGetsOneDrawnFromTheSystem()
    {
        Harness h;
        PlatformServices services = h.platform.services();
        services.retrySpread.reset();
        const AppContext context(services);
        QVERIFY(!context.retrySpread().isExact());
        QVERIFY(!context.imageServices().retrySpread().isExact());
    }

    void thePlayerTakesTheContextsSpread()
    {
        Harness h;
        // The highest draw: each first moment at the end of its period.
        h.platform.retrySpread = RetrySpread([] { return 0.999999; });
        h.platform.connectivity.setLinkType(ConnectivityMonitor::LinkType::None); // beats stay home
        h.build();
        QVERIFY(!h.context->imageServices().retrySpread().isExact());
        std::unique_ptr<PlayerScreen> player(h.screens->createPlayerScreen());

        DeviceSyncService* sync = player->syncService();
        QSignalSpy beats(sync, &DeviceSyncService::heartbeatFinished);
        sync->start();
        h.platform.clock.advanceBy(4998);
        QCOMPARE(beats.size(), 0);
        h.platform.clock.advanceBy(1);
        QCOMPARE(beats.size(), 1);
        sync->stop();

        // With a configuration on screen, the first request waits for its moment.
        player->waiting()->finish();
        player->waiting()->start();
        QVERIFY(player->waiting()->isFirstRequestPending());
        player->waiting()->stop();
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
