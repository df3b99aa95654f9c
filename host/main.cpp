// The desktop host: opens the window, registers the platform services and hands over to the App library.

#include "BuildInfo.h"
#include "DeploymentSettings.h"
#include "adapters/BuildPackageInfo.h"
#include "adapters/DecoderThreadLimit.h"
#include "adapters/DpkgPackageTool.h"
#include "adapters/GstVideoDecoderRegistry.h"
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
#include "adapters/SoundOutputCheck.h"
#include "adapters/StorageDiskSpace.h"
#include "adapters/SystemClock.h"
#include "adapters/UpdaterClient.h"
#include "adapters/VideoDecoderChoice.h"
#include "adapters/WebEngineViewEngine.h"
#include "command/CommandLine.h"
#include "command/NoDisplayGuard.h"
#include "foundation/Log.h"
#include "foundation/ProcessAllocator.h"
#include "kiosk/KioskWindow.h"
#include "kiosk/SystemdNotifier.h"
#include "kiosk/TerminationSignals.h"
#include "kiosk/UiStallHook.h"
#include "media/video/MediaVideoPlayerFactory.h"
#include "platform/ClockTimer.h"
#include "shell/AppLauncher.h"
#include "shell/GuardedApplication.h"
#include "state/ProvisioningSources.h"
#include "update/PackageInstallStep.h"

#include <QFile>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// While a newly installed build may still be on probation, the install helper hears again that it is
// ready: a helper that was restarted in the meantime has not heard it the first time.
constexpr int kReadyRepeatMs = 60 * 1000;
constexpr int kReadyRepeats = 10;
static_assert(PackageInstallStep::kRestartExitCode == code(ExitStatus::Updated));

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The toolkit keeps the count and the strings it was given for the life of the application object.
struct ToolkitArguments {
    explicit ToolkitArguments(const QStringList& arguments)
    {
        for (const QString& argument : arguments)
            storage.push_back(argument.toLocal8Bit());
        for (QByteArray& argument : storage)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        count = int(storage.size());
    }
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;
    int count = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    // Before anything starts: --help needs no display, and a wrong option is refused at once.
    const CommandLine::Request request = CommandLine::parse(argumentsOf(argc, argv));
    if (request.action == CommandLine::Request::Action::Exit) {
        std::fputs(request.text.toLocal8Bit().constData(), request.toStandardError ? stderr : stdout);
        return code(request.exitStatus);
    }
    ToolkitArguments toolkit(request.toolkitArguments);

    // Before any thread exists: video frames and page buffers must go back to the system when freed.
    ProcessAllocator::tuneForLongPlayback();
    // The web engine must be set up before the application object exists.
    WebEngineViewEngine::initializeBeforeApplication();
    QCoreApplication::setOrganizationName(QStringLiteral("Velquor"));
    QCoreApplication::setApplicationName(QStringLiteral("velquor"));
    QGuiApplication::setApplicationDisplayName(DeploymentSettings::applicationTitle());
    NoDisplayGuard::install(request.platform);
    GuardedApplication app(toolkit.count, toolkit.pointers.data());
    NoDisplayGuard::release();
    QCoreApplication::setApplicationVersion(QString::fromLatin1(VELQUOR_VERSION_NAME));
    // The window list and the task switcher show the icon the package installs, the built-in logo
    // where no icon theme has it (a build run from its tree).
    QGuiApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("velquor"), QIcon(QStringLiteral(":/velquor/images/quvex_logo.png"))));
    // Before the first window: without a GPU the scene graph draws in software (changed regions only).
    SceneGraphChoice::apply();
    // Before GStreamer is set up (the decoder limit does it): a machine without sound plays silent.
    SoundOutputCheck::apply();
    // Before the first video: each decoder's threads hold pictures of their own, and a hardware decoder
    // where there is one leaves the processor the rest.
    DecoderThreadLimit::apply();
    GstVideoDecoderRegistry decoderRegistry;
    VideoDecoderChoice::apply(decoderRegistry);
    VideoDecoderChoice::logDecodersInUse();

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
    platform.packageTool = &packageTool;
    platform.updateInstaller = &updater;
    platform.timeStatus = &timeStatus;

    // The window's frame and style come from the description shipped with the executable; systemd
    // hears from the UI thread while it lives.
    KioskWindow kiosk(WindowDescription::find(QCoreApplication::applicationDirPath()), window, clock);
    const SystemdNotifier::Settings notifySettings = SystemdNotifier::takeFromEnvironment();
    const bool underServiceManager = !notifySettings.socket.isEmpty();
    SystemdNotifier systemd(notifySettings, clock);
    UiStallHook::armFromEnvironment(clock, &app);

    // The launcher outlives the engine: QML views hold on to its screens until the engine is gone.
    AppLauncher launcher(platform);
    launcher.setProvisioning(
        ProvisioningSources::load({ProvisioningSources::kSystemPath,
                                   ProvisioningSources::standardPaths().user, request.provisioningFile},
                                  request.provisioning));
    QQmlApplicationEngine engine;
    QObject::connect(&launcher, &AppLauncher::failed, &app,
                     [] { QCoreApplication::exit(code(ExitStatus::Failure)); });

    // systemctl stop and Ctrl-C: the player stops in order and ends with status 0.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app,
                     [&launcher, &systemd, stopping = false](int signalNumber) mutable {
                         if (std::exchange(stopping, true))
                             return;
                         Log::write(u"Main", QStringLiteral("Stopping on ") +
                                                 TerminationSignals::nameOf(signalNumber));
                         systemd.notifyStopping();
                         launcher.stop();
                         QCoreApplication::exit(code(ExitStatus::Stopped));
                     });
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

    const int status = QCoreApplication::exec();
    systemd.notifyStopping();
    Log::write(u"Main", QStringLiteral("Player stopped"));
    if (status == code(ExitStatus::Updated) && !underServiceManager) {
        // A new build was installed and no service manager starts it: this process becomes it.
        Log::write(u"Main", QStringLiteral("Starting the installed build"));
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        ::execv(program.constData(), argv);
    }
    return status;
}
