#pragma once

#include "foundation/RetrySpread.h"
#include "model/ScreenConfig.h"
#include "server/DeviceSyncStatus.h"
#include "ui/Screen.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class ApiService;
class AudioPlayerFactory;
class BrandWatermark;
class Clock;
class ContentLayer;
class DeviceSyncService;
class DeviceTokenStore;
class Dialog;
class GroupClock;
class ImageServices;
class ItemViewFactory;
class PageStack;
class PlayerOverlays;
class PlayerWaiting;
class PlaylistSequencer;
class SettingsEntry;
class StoredConfiguration;
class SyncTimeline;
class SystemTimeStatus;
class UpdateAttachment;
class VideoFitSetting;
class VideoPrewarmer;
class WindowControl;

// The screen a paired display shows for the rest of its life. It owns its parts, each with one job and
// its own view: the waiting state until a first configuration arrives, the sequencer and content layer
// that play the playlist, the overlay layers, the brand watermark and the settings entry. The screen
// itself takes configurations from either path, follows the sync loop's status, opens the
// server-silence dialog and leads away to pairing or the server address page.
//
// Every step after a wait first checks that the screen is still shown.
class PlayerScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_MOC_INCLUDE("items/ContentLayer.h")
    Q_MOC_INCLUDE("player/BrandWatermark.h")
    Q_MOC_INCLUDE("player/PlayerOverlays.h")
    Q_MOC_INCLUDE("player/PlayerWaiting.h")
    Q_MOC_INCLUDE("player/SettingsEntry.h")
    Q_PROPERTY(bool showsContent READ showsContent NOTIFY showsContentChanged)
    Q_PROPERTY(PlayerWaiting* waiting READ waiting CONSTANT)
    Q_PROPERTY(ContentLayer* content READ contentLayer CONSTANT)
    Q_PROPERTY(PlayerOverlays* overlays READ overlays CONSTANT)
    Q_PROPERTY(BrandWatermark* watermark READ watermark CONSTANT)
    Q_PROPERTY(SettingsEntry* settings READ settingsEntry CONSTANT)
    Q_PROPERTY(DeviceSyncStatus::Value syncStatus READ syncStatus NOTIFY syncStatusChanged)
public:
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
        WindowControl& window;
        Clock& clock;
        // The sync loop of this screen, built by the factory; the screen owns it and sets its callbacks.
        DeviceSyncService* sync = nullptr;
        // The media cache: queue a playlist's files, and wipe every cached file (start over). Unset
        // where there is no cache.
        std::function<void(const QList<PlaylistItem>& items)> precachePlaylist = {};
        std::function<void()> clearStorage = {};
        // The last configuration on screen, played at once by the next start while the server is still
        // silent; null where nothing is kept.
        StoredConfiguration* storedConfiguration = nullptr;
        // Shared by the whole process; null where the part is not in this build.
        VideoPrewarmer* videoPreload = nullptr;
        UpdateAttachment* updates = nullptr;
        // The siren's players and the background picture's loading; null where there are none.
        AudioPlayerFactory* audio = nullptr;
        ImageServices* images = nullptr;
        // The spread of the first request's retries; exact without a random source.
        RetrySpread spread = {};
        // Whether the system's clock is synchronised, for a synchronised group; null counts as not.
        const SystemTimeStatus* timeStatus = nullptr;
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

    // Runs once, when the screen first becomes the current page: immersive mode, the stored configuration
    // or else the countdown, the first configuration request, the heartbeat loop, the settings button,
    // updates.
    void start();
    void close() override;
    [[nodiscard]] bool isStarted() const { return m_started; }
    [[nodiscard]] bool isShown() const;

    // The sync loop's callback for a downloaded configuration; throws (ModelTypeError) to reject it.
    void applyConfiguration(const nlohmann::ordered_json& configuration);
    // The sync loop's callback for 401 and 404.
    void handleDeviceRemoved();

    Q_INVOKABLE void advancePlaylist();

    // The cache was emptied under the configuration on screen: what the next start without a server
    // needs comes back at once, the stored copy and the playlist's files, instead of at the next
    // revision.
    void restoreOfflineCopy();

    // Opens the server-silence dialog unless one is open or the screen is gone.
    void openServerSilenceDialog(const std::optional<QString>& message);
    // Stop sync, cancel timers, clear cached media and the token, then the server address page.
    void startOver();

    [[nodiscard]] const std::optional<ScreenConfig>& configuration() const { return m_config; }
    [[nodiscard]] bool showsContent() const { return m_showsContent; }
    [[nodiscard]] bool isDialogOpen() const { return m_dialogOpen; }
    [[nodiscard]] int currentIndex() const;
    [[nodiscard]] PlayerWaiting* waiting() const { return m_waiting; }
    [[nodiscard]] ContentLayer* contentLayer() const { return m_content; }
    [[nodiscard]] PlayerOverlays* overlays() const { return m_overlays; }
    [[nodiscard]] BrandWatermark* watermark() const { return m_watermark; }
    [[nodiscard]] SettingsEntry* settingsEntry() const { return m_settings; }
    [[nodiscard]] PlaylistSequencer* sequencer() const { return m_sequencer; }
    [[nodiscard]] DeviceSyncService* syncService() const { return m_sync; }
    [[nodiscard]] DeviceSyncStatus::Value syncStatus() const;

signals:
    void showsContentChanged();
    void syncStatusChanged();
    // The configuration on screen was replaced (either path).
    void configurationApplied();
    void dialogOpenChanged();

private:
    void onCurrentPageChanged();
    // The stored configuration, when there is one: shown before the server has answered.
    void showStoredConfiguration();
    void onConfigurationFetched(const ScreenConfig& config, const nlohmann::ordered_json& object,
                                qint64 revision);
    // A configuration that replaces the one on screen: the item runs on unless the playlist changed.
    void replaceConfiguration(ScreenConfig next);
    void store(const nlohmann::ordered_json& configuration);
    void forgetStoredConfiguration();
    void updateShowsContent();
    // One line per configuration taken: which one and how many items it plays.
    void logApplied(const QString& which);
    // Either path's new configuration: waiting ends, window rules and heartbeat follow it; the
    // sequence is each path's own, then showConfiguration draws it and tells the views.
    void adoptConfiguration(ScreenConfig config);
    // A first configuration's sequence: its files queued, then played from where the index stands (or
    // its group's timeline).
    void startSequence();
    void showConfiguration();
    void applyWindowRules(const ScreenConfig& config);
    void redraw();
    // A synchronised group's timeline for `config`, when its group plays one; the sequencer takes it.
    // True when that changed what the sequencer follows.
    bool followGroup(const ScreenConfig& config);
    // The next item's view, made ahead of its turn at `startMs` on the group's clock.
    void prepareTurn(int position, qint64 startMs);
    void precache(const ScreenConfig& config);
    void leaveToPairing();

    Services m_services;
    Navigation m_navigation;
    std::unique_ptr<ItemViewFactory> m_viewFactory;
    DeviceSyncService* m_sync;
    PlayerWaiting* m_waiting;
    GroupClock* m_groupClock;
    PlaylistSequencer* m_sequencer;
    ContentLayer* m_content;
    PlayerOverlays* m_overlays;
    BrandWatermark* m_watermark;
    SettingsEntry* m_settings;

    std::optional<ScreenConfig> m_config;
    bool m_showsContent = false;
    // What is on screen came from the store, not yet from the server.
    bool m_playingStored = false;
    bool m_dialogOpen = false;
    bool m_started = false;
    bool m_closed = false;
};
