// The player as a process of its own, for tst_player_crash_safety to kill: the App library booted
// through its launcher and main QML (offscreen), with the real preference file, credential file and
// free-space query in the given folders, and a clock that runs 25 times faster than the wall clock.
// Every log line goes to stdout.
//
//   player_crash_helper CONFIG DATA CACHE
#include "FakeAudioPlayer.h"
#include "FakeConnectivityMonitor.h"
#include "FakeDeviceInfoSource.h"
#include "FakeNetworkInfo.h"
#include "FakePackageInfo.h"
#include "FakeVideoPlayer.h"
#include "FakeWakeLock.h"
#include "FakeWebViewEngine.h"
#include "FakeWindowControl.h"
#include "ManualClock.h"
#include "adapters/CredentialFileStore.h"
#include "adapters/JsonFilePreferenceStore.h"
#include "adapters/StorageDiskSpace.h"
#include "cache/MediaCache.h"
#include "foundation/Log.h"
#include "shell/AppContext.h"
#include "shell/AppLauncher.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    Log::setSink([](const QString& line) {
        std::fputs(qPrintable(line + u'\n'), stdout);
        std::fflush(stdout);
    });

    ManualClock clock;
    FakeAudioPlayerFactory audio;
    FakeConnectivityMonitor connectivity;
    FakeDeviceInfoSource deviceInfo;
    FakeNetworkInfo networkInfo;
    FakePackageInfo packageInfo;
    FakeVideoPlayerFactory video;
    FakeWakeLock wakeLock;
    FakeWebViewEngine webView;
    FakeWindowControl window;
    JsonFilePreferenceStore preferences(args.at(1) + QStringLiteral("/preferences.json"));
    CredentialFileStore credentials(args.at(1) + QStringLiteral("/credentials"));
    StorageDiskSpace disk(args.at(2));

    PlatformServices platform;
    platform.audio = &audio;
    platform.connectivity = &connectivity;
    platform.deviceInfo = &deviceInfo;
    platform.secureStore = &credentials;
    platform.networkInfo = &networkInfo;
    platform.packageInfo = &packageInfo;
    platform.preferences = &preferences;
    platform.video = &video;
    platform.wakeLock = &wakeLock;
    platform.webView = &webView;
    platform.diskSpace = &disk;
    platform.window = &window;
    platform.clock = &clock;

    AppLauncher launcher(platform);
    launcher.context().mediaCache().setStorageLocations({args.at(2), args.at(3)});
    launcher.context().mediaCache().setDownloadLimits({64 * 1024 * 1024, 0});
    QQmlApplicationEngine engine;
    QObject::connect(&launcher, &AppLauncher::failed, &app, [] { QCoreApplication::exit(3); });
    launcher.start(engine);

    // A quarter second of the player's time every 10 ms: the splash, heartbeats and the pauses between
    // downloads pass quickly; time-outs stay far above what loopback needs.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, [&clock] { clock.advanceBy(250); });
    tick.start(10);
    return QCoreApplication::exec();
}
