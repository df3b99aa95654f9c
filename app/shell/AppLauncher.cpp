/*
 * Builds the long-lived parts of the application and runs its start. The constructor makes the
 * context, page stack, snack bar, screen factory and start-up, each from parts made before it.
 * start() prepares the QML engine and hands start-up its callbacks; the last one receives the
 * first screen, puts the splash on the page stack, creates the root and loads the main QML. Once
 * the splash hands over, provisioning reaches the first screen and the storage warning gets its
 * turn.
 */
#include "shell/AppLauncher.h"

#include "cache/MediaCache.h"
#include "foundation/HttpClientDefaults.h"
#include "foundation/Log.h"
#include "screens/ErrorDetailsDialog.h"
#include "screens/SplashScreen.h"
#include "server/ApiService.h"
#include "shell/AppContext.h"
#include "shell/ErrorContainment.h"
#include "shell/ProvisionedStart.h"
#include "shell/RootApplication.h"
#include "shell/ScreenFactory.h"
#include "shell/Startup.h"
#include "shell/StorageWarning.h"
#include "state/SettingChangeLog.h"
#include "ui/AppSnackBar.h"
#include "ui/MaskedFieldAccessible.h"
#include "ui/ModuleUrl.h"
#include "ui/PageStack.h"

#include <QPointer>
#include <QQmlApplicationEngine>

namespace {
const QUrl kMainQml = moduleUrl(QStringLiteral("shell/Main.qml"));
}

// The initializers run in the order the members are declared in the header, and later ones
// dereference earlier ones, so reordering those declarations would hand out pointers that are not
// set yet. An empty provisioning stands in until setProvisioning() replaces it.
AppLauncher::AppLauncher(const PlatformServices& platform, QObject* parent)
    : QObject(parent)
    , m_context(std::make_unique<AppContext>(platform))
    , m_pages(new PageStack(this))
    , m_snackBar(new AppSnackBar(*m_pages, *platform.clock, this))
    , m_screens(std::make_unique<ScreenFactory>(*m_context, *m_pages, *m_snackBar))
    , m_startup(new Startup(*m_context, *m_screens, this))
    , m_provisioned(std::make_unique<ProvisionedStart>(Provisioning{}))
{
    // Before any window: a screen reader must never be handed the settings PIN.
    MaskedFieldAccessible::install();
}

AppLauncher::~AppLauncher()
{
    // The root has no parent and holds references to the page stack and snack bar, so it goes
    // first. The page stack is deleted by hand because QObject would delete it only after the
    // context and screen factory members are gone.
    delete m_root;
    delete m_pages;
}

void AppLauncher::installErrorHandlers(QQmlApplicationEngine& engine)
{
    ErrorContainment::Hooks hooks;
    // An error can arrive while the context has no API yet; there is no connection pool to reset
    // then.
    hooks.resetConnectionPool = [this] {
        if (m_context->hasApi())
            m_context->api().resetConnectionPool();
    };
    hooks.hasCurrentScreen = [this] { return m_pages->currentScreen() != nullptr; };
    hooks.isErrorDialogOpen = [] { return ErrorDetailsDialog::isErrorDialogOpen(); };
    hooks.showErrorDetails = [this](const QString& title, const QString& message, const QString& details) {
        // The dialog needs a screen to open over; without one nothing is shown.
        if (const Screen* over = m_pages->currentScreen())
            showErrorDetailsDialog(*m_pages, *m_snackBar, *over, ErrorDetails(details), message, {}, title);
    };
    auto containment = std::make_unique<ErrorContainment>(std::move(hooks));
    containment->installMessageHandler();
    containment->watchEngine(engine);
    m_context->setErrorContainment(std::move(containment));
}

void AppLauncher::stop()
{
    m_pages->closeAll();
    m_context->mediaCache().cancelDownloads();
}

void AppLauncher::setProvisioning(const Provisioning& provisioning)
{
    // Replaces the whole object, including the paired flag it remembers from beforeFirstScreen().
    // A call after that point would lose the flag.
    m_provisioned = std::make_unique<ProvisionedStart>(provisioning);
}

void AppLauncher::start(QQmlApplicationEngine& engine)
{
    // Qt 6.4 does not look below qrc:/qt/qml by itself; our module's qmldir lives there.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_networkFactory = std::make_unique<DefaultNetworkAccessManagerFactory>();
    engine.setNetworkAccessManagerFactory(m_networkFactory.get());
    // The callbacks keep a reference to the engine, so it must live until start-up has run them.
    // They are set before run(), which is what makes use of them.
    m_startup->setErrorHandlerInstaller([this, &engine] { installErrorHandlers(engine); });
    m_startup->setBeforeFirstScreen(
        [this](bool hasToken) { m_provisioned->beforeFirstScreen(m_context->api(), hasToken); });
    m_startup->run([this, &engine](Screen* first) {
        // The stored settings are loaded: from now on a change is the technician's.
        m_context->settingChanges().arm();
        m_storageWarning = std::make_unique<StorageWarning>(m_context->mediaCache().storageLocations());
        SplashScreen* splash = m_screens->createSplash(first);
        // The first screen may be destroyed before the splash hands over. The QPointer is null
        // then and provisioning is skipped, while the storage warning still gets its turn.
        connect(splash, &SplashScreen::handedOver, this, [this, shown = QPointer<Screen>(first)] {
            if (shown)
                m_provisioned->firstScreenShown(shown);
            m_storageWarning->showOnce(*m_pages, *m_snackBar);
        });
        m_pages->push(splash);
        // Must exist before the engine loads: QML fetches this singleton through
        // RootApplication::create(), which returns the instance registered here.
        m_root = new RootApplication(*m_context, *m_pages, *m_snackBar);

        // Connected before load(), since creation can fail inside that call. The single-shot
        // connection reports one failure and is then gone.
        connect(
            &engine, &QQmlApplicationEngine::objectCreationFailed, this,
            [this](const QUrl& url) {
                Log::error(u"Main",
                           QStringLiteral("Could not create the user interface from ") + url.toString());
                emit failed();
            },
            Qt::SingleShotConnection);
        engine.load(kMainQml);
        // No root object means the load failed. The splash stays unstarted and loaded() is not
        // emitted.
        if (engine.rootObjects().isEmpty())
            return;
        splash->start();
        emit loaded();
    });
}
