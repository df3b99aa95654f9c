#pragma once

#include "items/ContentLayer.h"
#include "model/ScreenConfig.h"
#include "player/BrandWatermark.h"
#include "server/DeviceSyncStatus.h"
#include "ui/Screen.h"

#include <QColor>
#include <QPointer>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class ApiRequest;
class ApiService;
class Clock;
class ClockTimer;
class ConnectivityMonitor;
class DeviceIdentity;
class DeviceSyncService;
class DeviceTokenStore;
class Dialog;
class DiskSpace;
class ItemViewFactory;
class OtaCommandHandler;
class PackageInfo;
class PageStack;
class PlaylistSequencer;
class UpdateAttachment;
class VideoFitSetting;
class VideoPrewarmer;
class WindowControl;

// The screen a paired display shows for the rest of its life. Until a first configuration arrives it
// shows the waiting view (spinner, texts, a 60-second countdown, "check now" and "start over"); from
// then on the content view: background, the current playlist item or live stream, overlays, a hidden
// settings button, the brand watermark. It owns the sync loop, the sequencer, its timers and views.
//
// Every timer callback and every step after a wait first checks that the screen is still shown.
class PlayerScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool showsContent READ showsContent NOTIFY configurationChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY configurationChanged)
    Q_PROPERTY(int countdownSeconds READ countdownSeconds NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged)
    Q_PROPERTY(ContentLayer* content READ contentLayer CONSTANT)
    Q_PROPERTY(BrandWatermark* watermark READ watermark CONSTANT)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY configurationChanged)
    Q_PROPERTY(QString backgroundImageUrl READ backgroundImageUrl NOTIFY configurationChanged)
    Q_PROPERTY(bool emergencyShown READ isEmergencyShown NOTIFY configurationChanged)
    Q_PROPERTY(bool clockShown READ isClockShown NOTIFY configurationChanged)
    Q_PROPERTY(bool liveBadgeShown READ isLiveBadgeShown NOTIFY configurationChanged)
    Q_PROPERTY(bool tickerShown READ isTickerShown NOTIFY configurationChanged)
    Q_PROPERTY(bool tickerAtBottom READ isTickerAtBottom NOTIFY configurationChanged)
    Q_PROPERTY(bool settingsButtonVisible READ isSettingsButtonVisible NOTIFY settingsButtonVisibleChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerIcon READ bannerIcon NOTIFY bannerChanged)
    Q_PROPERTY(bool bannerShown READ isBannerShown NOTIFY bannerChanged)
    Q_PROPERTY(DeviceSyncStatus::Value syncStatus READ syncStatus NOTIFY syncStatusChanged)
public:
    static constexpr int kCountdownSeconds = 60;
    static constexpr int kRetryMs = 10000;
    static constexpr int kSettingsButtonMs = 8000;
    static constexpr int kBannerMs = 2400;
    // What the server-silence dialog says when no configuration came within a minute, and when the
    // server no longer knows the device.
    static inline const QString kSilenceMessage =
        QStringLiteral("لم يستجب السيرفر خلال دقيقة كاملة، أو قد يكون تم فصل الجهاز من النظام.");
    static inline const QString kRemovedMessage =
        QStringLiteral("تم إلغاء اقتران هذا الجهاز أو إزالته من لوحة التحكم.");

    struct Services {
        ApiService& api;
        PageStack& pages;
        DeviceTokenStore& tokens;
        VideoFitSetting& videoFit;
        DeviceIdentity& identity;
        WindowControl& window;
        ConnectivityMonitor& connectivity;
        PackageInfo& packageInfo;
        DiskSpace* diskSpace;
        Clock& clock;
        // The media cache: queue a playlist's files, and wipe every cached file (start over). Unset
        // where there is no cache.
        std::function<void(const QList<PlaylistItem>& items)> precachePlaylist = {};
        std::function<void()> clearStorage = {};
        // Shared by the whole process; null where the part is not in this build.
        VideoPrewarmer* videoPreload = nullptr;
        OtaCommandHandler* otaCommands = nullptr;
        UpdateAttachment* updates = nullptr;
    };

    // The screens the player opens; built by the screen factory.
    struct Navigation {
        std::function<Dialog*()> createPinLockDialog;
        // Given the leave-to-pairing action; may give nothing while the panel is not available.
        std::function<Dialog*(std::function<void()> leaveToPairing)> createSettingsPanel;
        std::function<Dialog*(std::optional<QString> message)> createServerSilenceDialog;
        std::function<Screen*()> createServerAddressPage;
        std::function<Screen*()> createPairingScreen;
    };

    PlayerScreen(Services services, Navigation navigation, std::unique_ptr<ItemViewFactory> views,
                 QObject* parent = nullptr);
    ~PlayerScreen() override;

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("player/PlayerScreenView.qml"));
    }

    // Runs once, when the screen first becomes the current page: immersive mode, the sync service, the
    // countdown, the first configuration request, the heartbeat loop, the settings button, updates.
    void start();
    void close() override;
    [[nodiscard]] bool isStarted() const { return m_started; }
    [[nodiscard]] bool isShown() const;

    // The sync loop's callback for a downloaded configuration; throws (ModelTypeError) to reject it.
    void applyConfiguration(const nlohmann::ordered_json& configuration);
    // The sync loop's callback for 401 and 404.
    void handleDeviceRemoved();
    // Asks the server for the configuration at revision 0 (the first request and "check now").
    void fetchConfigurationNow();

    Q_INVOKABLE void advancePlaylist();
    void scheduleCurrentItem();

    // Waiting view: "فحص المزامنة الآن" and "إعادة البدء الآن".
    Q_INVOKABLE void checkSyncNow();
    Q_INVOKABLE void restartNow();
    // Content view: a single tap, a double tap, the settings button, a key press. handleKeyPress
    // answers whether the key was consumed.
    Q_INVOKABLE void revealSettingsButton();
    Q_INVOKABLE void cycleVideoFit();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE bool handleKeyPress(int key, bool autoRepeat);

    // Opens the server-silence dialog unless one is open or the screen is gone.
    void openServerSilenceDialog(const std::optional<QString>& message);
    // Stop sync, cancel timers, clear cached media and the token, then the server address page.
    void startOver();

    [[nodiscard]] const std::optional<ScreenConfig>& configuration() const { return m_config; }
    [[nodiscard]] bool showsContent() const { return !m_loading && m_config.has_value(); }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] int countdownSeconds() const { return m_countdownSeconds; }
    [[nodiscard]] QString countdownText() const;
    [[nodiscard]] bool isDialogOpen() const { return m_dialogOpen; }
    [[nodiscard]] bool isCountdownRunning() const;
    [[nodiscard]] bool isRetryPending() const;
    [[nodiscard]] int currentIndex() const;
    [[nodiscard]] ContentLayer* contentLayer() const { return m_content; }
    [[nodiscard]] BrandWatermark* watermark() const { return m_watermark; }
    [[nodiscard]] PlaylistSequencer* sequencer() const { return m_sequencer; }
    [[nodiscard]] DeviceSyncService* syncService() const { return m_sync; }
    [[nodiscard]] DeviceSyncStatus::Value syncStatus() const;

    [[nodiscard]] QColor backgroundColor() const;
    [[nodiscard]] QString backgroundImageUrl() const;
    [[nodiscard]] bool isEmergencyShown() const;
    [[nodiscard]] bool isClockShown() const;
    [[nodiscard]] bool isLiveBadgeShown() const;
    [[nodiscard]] bool isTickerShown() const;
    [[nodiscard]] bool isTickerAtBottom() const;
    [[nodiscard]] bool isSettingsButtonVisible() const { return m_settingsButtonVisible; }
    [[nodiscard]] QString bannerText() const { return m_bannerText.value_or(QString()); }
    [[nodiscard]] QString bannerIcon() const { return m_bannerIcon; }
    [[nodiscard]] bool isBannerShown() const { return m_bannerText.has_value(); }

    // The banner shown after the fit changed to `mode` (a VideoFitMode::Value).
    [[nodiscard]] static QString fitBannerText(int mode);
    [[nodiscard]] static QString fitBannerIcon(int mode);

signals:
    void configurationChanged();
    void countdownChanged();
    void settingsButtonVisibleChanged();
    void bannerChanged();
    void syncStatusChanged();
    // The configuration on screen was replaced (either path).
    void configurationApplied();
    void dialogOpenChanged();

private:
    void onCurrentPageChanged();
    void startCountdown();
    void onCountdownTick();
    void onFirstFetchFinished(ApiRequest* request);
    void failFirstFetch(bool deviceRemoved);
    void armRetry();
    // Either path's new configuration: waiting ends, window rules and heartbeat follow it; the
    // sequence is each path's own, then showConfiguration draws it and tells the views.
    void adoptConfiguration(ScreenConfig config);
    void showConfiguration();
    void applyWindowRules(const ScreenConfig& config);
    void redraw();
    void precache(const ScreenConfig& config);
    void leaveToPairing();
    void onSettingsUnlocked();
    void setLoading(bool loading);
    void setCountdownSeconds(int seconds);
    void setSettingsButtonVisible(bool visible);

    Services m_services;
    Navigation m_navigation;
    std::unique_ptr<ItemViewFactory> m_viewFactory;
    PlaylistSequencer* m_sequencer;
    ContentLayer* m_content;
    BrandWatermark* m_watermark;
    DeviceSyncService* m_sync = nullptr;
    ClockTimer* m_countdownTimer;
    ClockTimer* m_retryTimer;
    ClockTimer* m_settingsButtonTimer;
    ClockTimer* m_bannerTimer;

    std::optional<ScreenConfig> m_config;
    bool m_loading = true;
    int m_countdownSeconds = kCountdownSeconds;
    bool m_dialogOpen = false;
    bool m_settingsButtonVisible = true;
    std::optional<QString> m_bannerText;
    QString m_bannerIcon;
    bool m_started = false;
    bool m_closed = false;
};
