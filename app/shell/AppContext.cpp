#include "shell/AppContext.h"

#include "DeploymentSettings.h"
#include "cache/DownloadProgressLog.h"
#include "cache/MediaCache.h"
#include "cache/StorageLocations.h"
#include "cache/StoredConfiguration.h"
#include "media/image/ImageServices.h"
#include "media/video/MediaVideoPlayerFactory.h"
#include "media/video/VideoPreload.h"
#include "media/web/WebEngineAvailability.h"
#include "media/web/WebProfile.h"
#include "platform/DiskSpace.h"
#include "platform/PackageInfo.h"
#include "server/ApiService.h"
#include "server/AppUpdateService.h"
#include "shell/ErrorContainment.h"
#include "state/AudioSettings.h"
#include "state/DeviceIdentity.h"
#include "state/DeviceTokenStore.h"
#include "state/PinAttemptLimit.h"
#include "state/SettingChangeLog.h"
#include "state/SettingsPinStore.h"
#include "state/VideoFitSetting.h"
#include "update/PackageInstallStep.h"

AppContext::AppContext(const PlatformServices& platform)
    : m_platform(platform)
    , m_random(QRandomGenerator::securelySeeded())
    , m_retrySpread(platform.retrySpread.value_or(RetrySpread::from(m_random)))
    , m_tokens(std::make_unique<DeviceTokenStore>(*platform.secureStore, *platform.preferences))
    , m_pins(std::make_unique<SettingsPinStore>(*platform.secureStore, *platform.preferences,
                                                DeploymentSettings::fallbackSettingsPin()))
    , m_pinAttempts(std::make_unique<PinAttemptLimit>(*platform.clock, *platform.preferences))
    , m_audio(std::make_unique<AudioSettings>(*platform.preferences))
    , m_videoFit(std::make_unique<VideoFitSetting>(*platform.preferences))
    , m_settingChanges(std::make_unique<SettingChangeLog>(*m_audio, *m_videoFit, *platform.clock))
    , m_identity(std::make_unique<DeviceIdentity>())
{
    // The cache reads the server address, the token and the version when it needs them; the address
    // comes from the ApiService once start-up has made it, the default until then.
    MediaCache::Sources sources;
    sources.serverBaseUrl = [this] {
        return m_api ? m_api->currentServerBaseUrl() : DeploymentSettings::defaultServerBaseUrl();
    };
    sources.deviceToken = [this] { return m_tokens->cachedToken(); };
    sources.appVersionText = [this] { return m_identity->appVersionText(); };
    // The host's free-space query looks at the volume of the application's data, where the cache is.
    sources.freeMegabytes = [this]() -> std::optional<double> {
        return m_platform.diskSpace ? m_platform.diskSpace->freeMegabytes() : std::nullopt;
    };
    m_mediaCache = std::make_unique<MediaCache>(*platform.clock, std::move(sources));
    m_downloadProgress = std::make_unique<DownloadProgressLog>(*m_mediaCache, *platform.clock);
    // Clearing the cache also empties the image loader's memory; ImageServices ties the two.
    m_imageServices = std::make_unique<ImageServices>(*m_mediaCache, *platform.clock, retrySpread());
    // The stored configuration is the current server's and pairing's. The token is in memory whenever a
    // player runs: start-up reads it before the first screen, pairing stores it before the player.
    m_storedConfiguration = std::make_unique<StoredConfiguration>(
        [this] {
            m_mediaCache->ensureReady();
            return m_mediaCache->directory();
        },
        [this] {
            return StoredConfiguration::Owner{m_api ? m_api->currentServerBaseUrl() : QString(),
                                              m_tokens->cachedToken()};
        });
    // A new pairing or an unpairing (from the settings, starting over, or whatever clears the token)
    // ends the old pairing's copy; a restart must not play it for the next one.
    const auto forget = [this] { m_storedConfiguration->clear(); };
    QObject::connect(m_tokens.get(), &DeviceTokenStore::tokenStored, m_tokens.get(), forget);
    QObject::connect(m_tokens.get(), &DeviceTokenStore::tokenCleared, m_tokens.get(), forget);
    if (!platform.video)
        m_ownVideoPlayers = std::make_unique<MediaVideoPlayerFactory>(*platform.clock);
    m_videoPlayers = platform.video ? platform.video : m_ownVideoPlayers.get();
    m_videoPreload = std::make_unique<VideoPreload>(*m_mediaCache, *m_videoPlayers, *m_audio, *platform.clock,
                                                    VideoPreload::kSettleDelayMs);
    m_updates = std::make_unique<AppUpdateService>(*platform.packageInfo, *platform.preferences, *m_identity,
                                                   *platform.clock);
    createInstallStep();
    m_webEngine = std::make_unique<WebEngineAvailability>(*platform.webView);
    setWebLoadSettings({.embedEndpoint = DeploymentSettings::youTubeEmbedEndpoint(),
                        .hosts = {.videoHost = DeploymentSettings::youTubeHost(),
                                  .shortHost = DeploymentSettings::youTubeShortHost()}});
}

void AppContext::setWebLoadSettings(const WebLoadPlan::Settings& settings)
{
    m_webLoadSettings = settings;
    // The profile keeps the player's data beside the media cache, and its HTTP cache in the player's
    // cache folder; it starts no engine until a page asks for it.
    const StorageLocations locations = StorageLocations::standard();
    const auto below = [](const QString& folder, const QString& name) {
        return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
    };
    m_webProfile = std::make_unique<WebProfile>(
        below(locations.applicationSupport, QStringLiteral("web-profile")),
        below(locations.temporary, QStringLiteral("web-cache")), settings.embedEndpoint,
        YouTubeEmbed::refererFor(settings.embedEndpoint));
}

void AppContext::createInstallStep()
{
    if (!m_platform.packageTool || !m_platform.updateInstaller || !m_platform.window)
        return;
    const std::optional<PackageInfo::Facts> facts = m_platform.packageInfo->read();
    if (!facts || facts->systemPackageName.isEmpty())
        return;
    PackageInstallStep::Settings settings;
    // The spool lives in the cache, so the cache's volume, floor and limit are the ones that apply.
    settings.spoolFolder = [this] {
        m_mediaCache->ensureReady();
        const QString directory = m_mediaCache->directory();
        return directory.isEmpty() ? QString() : directory + QStringLiteral("/update-spool");
    };
    settings.deviceToken = [this] { return m_tokens->cachedToken(); };
    settings.userAgent = [this] { return QStringLiteral("Velquor/") + m_identity->appVersionText(); };
    const MediaDownload::FileLimits cacheLimits = m_mediaCache->fileLimits();
    settings.freeBytes = cacheLimits.freeBytes;
    settings.maxBytes = cacheLimits.maxBytes;
    settings.freeSpaceFloorBytes = cacheLimits.freeSpaceFloorBytes;
    settings.packageName = facts->systemPackageName;
    settings.runningVersion = facts->systemVersion();
    m_installStep =
        std::make_unique<PackageInstallStep>(*m_updates, *m_platform.packageTool, *m_platform.updateInstaller,
                                             *m_platform.window, *m_platform.clock, std::move(settings));
    m_updates->setInstallStep(m_installStep.get());
}

AppContext::~AppContext() = default;

void AppContext::createApi()
{
    m_api = std::make_unique<ApiService>(*m_platform.preferences, *m_tokens, *m_identity,
                                         *m_platform.packageInfo, *m_platform.clock);
    // Another server does not know what the old one scheduled.
    QObject::connect(m_api.get(), &ApiService::serverBaseUrlChanged, m_api.get(),
                     [this] { m_storedConfiguration->clear(); });
}

void AppContext::setErrorContainment(std::unique_ptr<ErrorContainment> errors)
{
    m_errors = std::move(errors);
}
