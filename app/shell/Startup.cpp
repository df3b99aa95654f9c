#include "shell/Startup.h"

#include "cache/MediaCache.h"
#include "foundation/Log.h"
#include "platform/PackageInfo.h"
#include "platform/WakeLock.h"
#include "platform/WebViewEngine.h"
#include "platform/WindowControl.h"
#include "server/ApiService.h"
#include "shell/AppContext.h"
#include "shell/FontSetup.h"
#include "shell/ScreenFactory.h"
#include "state/AudioSettings.h"
#include "state/DeviceIdentity.h"
#include "state/DeviceTokenStore.h"
#include "state/VideoFitSetting.h"

#include <QLocale>
#include <vector>

namespace {

// A contained step that throws keeps the defaults it would have replaced and start-up goes on; any other
// step's exception reaches whoever called run().
enum class OnFailure { Contain, Propagate };

struct StartupStep {
    QString name;
    OnFailure onFailure;
    std::function<void()> action;
};

} // namespace

Startup::Startup(AppContext& context, ScreenFactory& screens, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_screens(screens)
{
}

void Startup::run(std::function<void(Screen*)> done)
{
    m_done = std::move(done);
    const PlatformServices& platform = m_context.platform();

    const std::vector<StartupStep> steps = {
        // The toolkit binding and the HTTP client defaults come from the host's application object and the
        // QML engine's network factory, both in place before this runs.
        {QStringLiteral("http-defaults"), OnFailure::Propagate, [] {}},
        {QStringLiteral("locale-data"), OnFailure::Contain,
         [] {
             // Qt carries its own locale tables; asking once makes sure the Arabic data is there.
             (void)QLocale(QLocale::Arabic, QLocale::SaudiArabia).dayName(1);
         }},
        {QStringLiteral("audio-settings"), OnFailure::Contain, [this] { m_context.audio().load(); }},
        // The cache logs its own failure ("Init error") and stays closed; media then play from the network.
        {QStringLiteral("media-cache"), OnFailure::Contain, [this] { m_context.mediaCache().ensureReady(); }},
        {QStringLiteral("video-fit"), OnFailure::Contain, [this] { m_context.videoFit().load(); }},
        {QStringLiteral("web-view"), OnFailure::Propagate,
         [&platform] {
             if (platform.webView->isRegistered())
                 return;
             QString error;
             if (!platform.webView->registerSystemWebView(&error))
                 Log::warning(u"Main", QStringLiteral("WebView platform registration note: ") + error);
         }},
        {QStringLiteral("fonts"), OnFailure::Contain, [] { FontSetup::installBundledFonts(); }},
        {QStringLiteral("error-handlers"), OnFailure::Propagate,
         [this] {
             if (m_installErrorHandlers)
                 m_installErrorHandlers();
         }},
        {QStringLiteral("wake-lock"), OnFailure::Contain, [&platform] { platform.wakeLock->acquire(); }},
        {QStringLiteral("immersive"), OnFailure::Propagate,
         [&platform] { platform.window->requestImmersiveFullScreen(); }},
        {QStringLiteral("app-version"), OnFailure::Propagate,
         [this, &platform] {
             if (const auto facts = platform.packageInfo->read())
                 m_context.identity().setAppVersionText(facts->versionText());
         }},
        {QStringLiteral("api-service"), OnFailure::Propagate, [this] { m_context.createApi(); }},
        {QStringLiteral("server-base-url"), OnFailure::Propagate,
         [this] { m_context.api().loadServerBaseUrl(); }},
    };

    for (const StartupStep& step : steps) {
        if (step.onFailure == OnFailure::Contain) {
            try {
                step.action();
            } catch (...) {
            }
        } else {
            step.action();
        }
        m_completed << step.name;
    }

    m_context.tokens().hasDeviceToken(this, [this](bool hasToken) { finish(hasToken); });
}

void Startup::finish(bool hasToken)
{
    m_completed << QStringLiteral("device-token");
    if (m_beforeFirstScreen)
        m_beforeFirstScreen(hasToken);
    Screen* first = m_screens.createFirstScreen(hasToken);
    m_completed << QStringLiteral("first-screen");
    if (m_done)
        m_done(first);
}
