// The desktop host: opens the window, registers the platform services and hands over to the App library.

#include "BuildInfo.h"
#include "adapters/BuildPackageInfo.h"
#include "adapters/DecoderThreadLimit.h"
#include "adapters/DpkgPackageTool.h"
#include "adapters/JsonFilePreferenceStore.h"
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
#include "adapters/UpdaterClient.h"
#include "adapters/WebEngineViewEngine.h"
#include "foundation/Log.h"
#include "foundation/ProcessAllocator.h"
#include "kiosk/KioskWindow.h"
#include "kiosk/SystemdNotifier.h"
#include "kiosk/UiStallHook.h"
#include "media/video/MediaVideoPlayerFactory.h"
#include "platform/ClockTimer.h"
#include "shell/AppLauncher.h"
#include "shell/GuardedApplication.h"
#include "update/PackageInstallStep.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <unistd.h>

namespace {

// While a newly installed build may still be on probation, the install helper hears again that it is
// ready: a helper that was restarted in the meantime has not heard it the first time.
constexpr int kReadyRepeatMs = 60 * 1000;
constexpr int kReadyRepeats = 10;

} // namespace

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
    DpkgPackageTool packageTool;
    UpdaterClient updater(qEnvironmentVariableIsSet("VELQUOR_UPDATER_SOCKET")
                              ? qEnvironmentVariable("VELQUOR_UPDATER_SOCKET")
                              : UpdaterClient::kDefaultSocket);
    const qint64 build = QStringLiteral(VELQUOR_BUILD_NUMBER).toLongLong();
    updater.announce(QStringLiteral("started"), build);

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
    platform.packageTool = &packageTool;
    platform.updateInstaller = &updater;

    // The window's frame and style come from the description shipped with the executable; systemd
    // hears from the UI thread while it lives.
    KioskWindow kiosk(WindowDescription::find(QCoreApplication::applicationDirPath()), window, clock);
    const SystemdNotifier::Settings notifySettings = SystemdNotifier::takeFromEnvironment();
    const bool underServiceManager = !notifySettings.socket.isEmpty();
    SystemdNotifier systemd(notifySettings, clock);
    UiStallHook::armFromEnvironment(clock, &app);

    // The launcher outlives the engine: QML views hold on to its screens until the engine is gone.
    AppLauncher launcher(platform);
    QQmlApplicationEngine engine;
    QObject::connect(&launcher, &AppLauncher::failed, &app, [] { QCoreApplication::exit(1); });
    ClockTimer readyRepeat(clock);
    readyRepeat.setInterval(kReadyRepeatMs);
    int readyRepeats = 0;
    QObject::connect(&readyRepeat, &ClockTimer::timeout, &app, [&] {
        updater.announce(QStringLiteral("ready"), build);
        if (++readyRepeats >= kReadyRepeats)
            readyRepeat.stop();
    });
    QObject::connect(&launcher, &AppLauncher::loaded, &app, [&] {
        if (auto* quickWindow = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0)))
            kiosk.attach(quickWindow);
        systemd.notifyReady();
        // The same readiness, for the install helper's probation of a new build.
        updater.announce(QStringLiteral("ready"), build);
        readyRepeat.start();
    });
    launcher.start(engine);

    const int code = QCoreApplication::exec();
    systemd.notifyStopping();
    Log::write(u"Main", QStringLiteral("Player stopped"));
    if (code == PackageInstallStep::kRestartExitCode && !underServiceManager) {
        // A new build was installed and no service manager starts it: this process becomes it.
        Log::write(u"Main", QStringLiteral("Starting the installed build"));
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        ::execv(program.constData(), argv);
    }
    return code;
}
