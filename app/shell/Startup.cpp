#include "shell/Startup.h"

#include "cache/MediaCache.h"
#include "platform/PackageInfo.h"
#include "platform/WakeLock.h"
#include "platform/WebViewEngine.h"
#include "platform/WindowControl.h"
#include "playback/PlayerScreen.h"
#include "screens/PairingScreen.h"
#include "server/ApiService.h"
#include "shell/AppContext.h"
#include "shell/FontSetup.h"
#include "shell/Log.h"
#include "shell/ScreenFactory.h"
#include "state/AudioSettings.h"
#include "state/DeviceIdentity.h"
#include "state/DeviceTokenStore.h"
#include "state/VideoFitSetting.h"

#include <QLocale>

Startup::Startup(AppContext& context, ScreenFactory& screens, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_screens(screens)
{
}

void Startup::runGuarded(const QString& step, const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        // A failed step keeps the defaults it would have replaced; start-up goes on.
    }
    m_completed << step;
}

void Startup::run(std::function<void(Screen*)> done)
{
    m_done = std::move(done);
    const PlatformServices& platform = m_context.platform();

    // The toolkit binding and the HTTP client defaults come from the host's application object and the
    // QML engine's network factory, both in place before this runs.
    m_completed << QStringLiteral("http-defaults");

    runGuarded(QStringLiteral("locale-data"), [] {
        // Qt carries its own locale tables; asking once makes sure the Arabic data is there.
        (void)QLocale(QLocale::Arabic, QLocale::SaudiArabia).dayName(1);
    });
    runGuarded(QStringLiteral("audio-settings"), [this] { m_context.audio().load(); });
    // The cache logs its own failure ("Init error") and stays closed; media then play from the network.
    runGuarded(QStringLiteral("media-cache"), [this] { m_context.mediaCache().ensureReady(); });
    runGuarded(QStringLiteral("video-fit"), [this] { m_context.videoFit().load(); });

    if (!platform.webView->isRegistered()) {
        QString error;
        if (!platform.webView->registerSystemWebView(&error))
            Log::write(u"Main", QStringLiteral("WebView platform registration note: ") + error);
    }
    m_completed << QStringLiteral("web-view");

    runGuarded(QStringLiteral("fonts"), [] { FontSetup::installBundledFonts(); });
    if (m_installErrorHandlers)
        m_installErrorHandlers();
    m_completed << QStringLiteral("error-handlers");
    runGuarded(QStringLiteral("wake-lock"), [&platform] { platform.wakeLock->acquire(); });

    platform.window->requestImmersiveFullScreen();
    m_completed << QStringLiteral("immersive");

    if (const auto facts = platform.packageInfo->read())
        m_context.identity().setAppVersionText(facts->versionName + u'+' + facts->buildNumber);
    m_completed << QStringLiteral("app-version");

    m_context.createApi();
    m_completed << QStringLiteral("api-service");
    m_context.api().loadServerBaseUrl();
    m_completed << QStringLiteral("server-base-url");

    m_context.tokens().hasDeviceToken(this, [this](bool hasToken) { finish(hasToken); });
}

void Startup::finish(bool hasToken)
{
    m_completed << QStringLiteral("device-token");
    Screen* first = hasToken ? static_cast<Screen*>(m_screens.createPlayerScreen())
                             : static_cast<Screen*>(m_screens.createPairingScreen());
    m_completed << QStringLiteral("first-screen");
    if (m_done)
        m_done(first);
}
