#pragma once

#include "foundation/RetrySpread.h"
#include "media/web/WebLoadPlan.h"
#include "platform/PlatformServices.h"

#include <QRandomGenerator>
#include <memory>

class ApiService;
class AppUpdateService;
class AudioSettings;
class DeviceIdentity;
class DeviceTokenStore;
class DownloadProgressLog;
class ErrorContainment;
class ImageServices;
class MediaCache;
class PackageInstallStep;
class PinAttemptLimit;
class SettingChangeLog;
class SettingsPinStore;
class StoredConfiguration;
class VideoFitSetting;
class VideoPlayerFactory;
class VideoPreload;
class WebEngineAvailability;
class WebProfile;

// The process-wide services, created once by start-up and alive until the process ends. Screens get the
// ones they need from the ScreenFactory; nothing looks them up globally.
class AppContext {
public:
    explicit AppContext(const PlatformServices& platform);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    [[nodiscard]] const PlatformServices& platform() const { return m_platform; }
    // Spreads the waits of repeated requests: the platform's, else draws from a generator seeded from the
    // system, so they differ from display to display (equal seeds would keep a fleet in step).
    [[nodiscard]] const RetrySpread& retrySpread() const { return m_retrySpread; }
    [[nodiscard]] DeviceTokenStore& tokens() const { return *m_tokens; }
    [[nodiscard]] SettingsPinStore& pins() const { return *m_pins; }
    // Wrong PINs at the lock and the PIN change, and the wait they impose; outlives every dialog.
    [[nodiscard]] PinAttemptLimit& pinAttempts() const { return *m_pinAttempts; }
    [[nodiscard]] AudioSettings& audio() const { return *m_audio; }
    [[nodiscard]] VideoFitSetting& videoFit() const { return *m_videoFit; }
    // The journal's line for each sound and fit setting a technician changes.
    [[nodiscard]] SettingChangeLog& settingChanges() const { return *m_settingChanges; }
    [[nodiscard]] DeviceIdentity& identity() const { return *m_identity; }
    // The offline media store, opened by start-up, and what picture views need around it.
    [[nodiscard]] MediaCache& mediaCache() const { return *m_mediaCache; }
    [[nodiscard]] ImageServices& imageServices() const { return *m_imageServices; }
    // The last configuration on screen, beside the cache's index.
    [[nodiscard]] StoredConfiguration& storedConfiguration() const { return *m_storedConfiguration; }
    // The players of the video views, and the next videos opened ahead of their turn.
    [[nodiscard]] VideoPlayerFactory& videoPlayers() const { return *m_videoPlayers; }
    [[nodiscard]] VideoPreload& videoPreload() const { return *m_videoPreload; }

    // Web pages: whether the engine runs (asked once), the one profile of all pages (made with the
    // first page), and what they load YouTube links from. Tests point the embed endpoint at a simulator
    // before the first page.
    [[nodiscard]] WebEngineAvailability& webEngine() const { return *m_webEngine; }
    [[nodiscard]] WebProfile& webProfile() const { return *m_webProfile; }
    [[nodiscard]] const WebLoadPlan::Settings& webLoadSettings() const { return m_webLoadSettings; }
    void setWebLoadSettings(const WebLoadPlan::Settings& settings);

    // The player's own updates: checks, silent commands and their reports.
    [[nodiscard]] AppUpdateService& updates() const { return *m_updates; }
    // Its install step, when the host can install (null otherwise).

    [[nodiscard]] bool hasApi() const { return m_api != nullptr; }
    [[nodiscard]] ApiService& api() const { return *m_api; }
    void createApi();

    [[nodiscard]] ErrorContainment* errorContainment() const { return m_errors.get(); }
    void setErrorContainment(std::unique_ptr<ErrorContainment> errors);

private:
    void createInstallStep();

    PlatformServices m_platform;
    QRandomGenerator m_random;
    RetrySpread m_retrySpread;
    std::unique_ptr<DeviceTokenStore> m_tokens;
    std::unique_ptr<SettingsPinStore> m_pins;
    std::unique_ptr<PinAttemptLimit> m_pinAttempts;
    std::unique_ptr<AudioSettings> m_audio;
    std::unique_ptr<VideoFitSetting> m_videoFit;
    std::unique_ptr<SettingChangeLog> m_settingChanges;
    std::unique_ptr<DeviceIdentity> m_identity;
    std::unique_ptr<MediaCache> m_mediaCache;
    std::unique_ptr<DownloadProgressLog> m_downloadProgress;
    std::unique_ptr<ImageServices> m_imageServices;
    std::unique_ptr<StoredConfiguration> m_storedConfiguration;
    std::unique_ptr<VideoPlayerFactory> m_ownVideoPlayers;
    VideoPlayerFactory* m_videoPlayers = nullptr;
    std::unique_ptr<VideoPreload> m_videoPreload;
    std::unique_ptr<WebEngineAvailability> m_webEngine;
    WebLoadPlan::Settings m_webLoadSettings;
    std::unique_ptr<WebProfile> m_webProfile;
    std::unique_ptr<ApiService> m_api;
    // Declared after the server link so that it goes first, with the requests it may still have running.
    std::unique_ptr<AppUpdateService> m_updates;
    std::unique_ptr<PackageInstallStep> m_installStep;
    std::unique_ptr<ErrorContainment> m_errors;
};
