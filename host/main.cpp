// The desktop host: opens the window, registers the platform services and hands over to the App library.

#include "BuildInfo.h"
#include "adapters/BuildPackageInfo.h"
#include "adapters/DecoderThreadLimit.h"
#include "adapters/JsonFilePreferenceStore.h"
#include "adapters/KernelTimeStatus.h"
#include "adapters/LinuxConnectivityMonitor.h"
#include "adapters/LinuxDeviceInfo.h"
#include "adapters/LinuxNetworkInfo.h"
#include "adapters/MultimediaAudioPlayerFactory.h"
#include "adapters/QuickWindowControl.h"
#include "adapters/SceneGraphChoice.h"
#include "adapters/ScreenSaverWakeLock.h"
#include "adapters/SecureStoreSelector.h"
#include "adapters/StorageDiskSpace.h"
#include "adapters/SystemClock.h"
#include "adapters/WebEngineViewEngine.h"
#include "foundation/Log.h"
#include "foundation/ProcessAllocator.h"
#include "kiosk/KioskWindow.h"
#include "kiosk/SystemdNotifier.h"
#include "kiosk/UiStallHook.h"
#include "media/video/MediaVideoPlayerFactory.h"
#include "shell/AppLauncher.h"
#include "shell/GuardedApplication.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char* argv[])
{
    // Before any thread exists: video frames and page buffers must go back to the system when freed.
    ProcessAllocator::tuneForLongPlayback();
    // The web engine must be set up before the application object exists.
    WebEngineViewEngine::initializeBeforeApplication();
    QCoreApplication::setOrganizationName(QStringLiteral("Velquor"));
    QCoreApplication::setApplicationName(QStringLiteral("velquor"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Show Quvex"));
    GuardedApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(VELQUOR_VERSION_NAME));
    // Before the first window: without a GPU the scene graph draws in software (changed regions only).
    SceneGraphChoice::apply();
    // Before the first video: each decoder's threads hold pictures of their own.
    DecoderThreadLimit::apply();

    // The platform services, in the order the application expects them registered.
    SystemClock clock;
    MultimediaAudioPlayerFactory audio;
    LinuxConnectivityMonitor connectivity(clock);
    LinuxDeviceInfo deviceInfo;
    std::unique_ptr<SecureStore> secureStore = SecureStoreSelector::create();
    LinuxNetworkInfo networkInfo;
    BuildPackageInfo packageInfo;
    JsonFilePreferenceStore preferences;
    MediaVideoPlayerFactory video(clock);
    ScreenSaverWakeLock wakeLock(clock);
    WebEngineViewEngine webView;
    StorageDiskSpace diskSpace;
    QuickWindowControl window;
    KernelTimeStatus timeStatus(clock.testOffsetMs() != 0);

    PlatformServices platform;
    platform.audio = &audio;
    platform.connectivity = &connectivity;
    platform.deviceInfo = &deviceInfo;
    platform.secureStore = secureStore.get();
    platform.networkInfo = &networkInfo;
    platform.packageInfo = &packageInfo;
    platform.preferences = &preferences;
    platform.video = &video;
    platform.wakeLock = &wakeLock;
    platform.webView = &webView;
    platform.diskSpace = &diskSpace;
    platform.window = &window;
    platform.clock = &clock;
    platform.timeStatus = &timeStatus;

    // The window's frame and style come from the description shipped with the executable; systemd
    // hears from the UI thread while it lives.
    KioskWindow kiosk(WindowDescription::find(QCoreApplication::applicationDirPath()), window, clock);
    SystemdNotifier systemd(SystemdNotifier::takeFromEnvironment(), clock);
    UiStallHook::armFromEnvironment(clock, &app);

    // The launcher outlives the engine: QML views hold on to its screens until the engine is gone.
    AppLauncher launcher(platform);
    QQmlApplicationEngine engine;
    QObject::connect(&launcher, &AppLauncher::failed, &app, [] { QCoreApplication::exit(1); });
    QObject::connect(&launcher, &AppLauncher::loaded, &app, [&engine, &kiosk, &systemd] {
        if (auto* quickWindow = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0)))
            kiosk.attach(quickWindow);
        systemd.notifyReady();
    });
    launcher.start(engine);

    const int code = QCoreApplication::exec();
    systemd.notifyStopping();
    Log::write(u"Main", QStringLiteral("Player stopped"));
    return code;
}
