#include "player/PlayerScreen.h"

#include "foundation/Log.h"
#include "items/ContentLayer.h"
#include "items/ItemViewFactory.h"
#include "media/video/VideoPrewarmer.h"
#include "model/ColorText.h"
#include "model/PlaylistComparison.h"
#include "model/ScreenConditions.h"
#include "model/ValueCoercion.h"
#include "platform/ClockTimer.h"
#include "platform/WindowControl.h"
#include "player/BrandWatermark.h"
#include "player/PlaylistSequencer.h"
#include "server/ApiRequest.h"
#include "server/ApiService.h"
#include "server/DeviceSyncService.h"
#include "server/UpdateAttachment.h"
#include "state/DeviceTokenStore.h"
#include "state/VideoFitSetting.h"
#include "ui/Dialog.h"
#include "ui/PageStack.h"

#include <exception>

using Json = nlohmann::ordered_json;

namespace {
const QColor kDefaultBackground(15, 23, 42);

QList<PlaylistItem> itemsOf(const ScreenConfig& config)
{
    return config.playlist() ? config.playlist()->items() : QList<PlaylistItem>();
}

bool isRemovedDevice(const RequestFailure* failure)
{
    return failure && (failure->hasStatus(401) || failure->hasStatus(404));
}
} // namespace

PlayerScreen::PlayerScreen(Services services, Navigation navigation, std::unique_ptr<ItemViewFactory> views,
                           QObject* parent)
    : Screen(parent)
    , m_services(std::move(services))
    , m_navigation(std::move(navigation))
    , m_viewFactory(std::move(views))
    , m_sequencer(new PlaylistSequencer(m_services.clock, this))
    , m_content(new ContentLayer(*m_viewFactory, m_services.clock, this))
    , m_watermark(new BrandWatermark(this))
    , m_countdownTimer(new ClockTimer(m_services.clock, this))
    , m_retryTimer(new ClockTimer(m_services.clock, this))
    , m_settingsButtonTimer(new ClockTimer(m_services.clock, this))
    , m_bannerTimer(new ClockTimer(m_services.clock, this))
{
    m_sequencer->setShownCheck([this] { return isShown(); });
    m_sequencer->setVideoPrewarmer(m_services.videoPreload);
    connect(m_sequencer, &PlaylistSequencer::currentIndexChanged, this, [this] { redraw(); });

    m_countdownTimer->setInterval(1000);
    connect(m_countdownTimer, &ClockTimer::timeout, this, &PlayerScreen::onCountdownTick);

    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(kRetryMs);
    connect(m_retryTimer, &ClockTimer::timeout, this, [this] {
        if (isShown() && !m_config)
            fetchConfigurationNow();
    });

    m_settingsButtonTimer->setSingleShot(true);
    m_settingsButtonTimer->setInterval(kSettingsButtonMs);
    connect(m_settingsButtonTimer, &ClockTimer::timeout, this, [this] {
        if (isShown())
            setSettingsButtonVisible(false);
    });

    m_bannerTimer->setSingleShot(true);
    m_bannerTimer->setInterval(kBannerMs);
    connect(m_bannerTimer, &ClockTimer::timeout, this, [this] {
        if (!isShown())
            return;
        m_bannerText.reset();
        emit bannerChanged();
    });

    connect(&m_services.pages, &PageStack::currentPageChanged, this, &PlayerScreen::onCurrentPageChanged);
}

PlayerScreen::~PlayerScreen()
{
    close();
}

bool PlayerScreen::isShown() const
{
    return !m_closed && m_services.pages.contains(this);
}

void PlayerScreen::onCurrentPageChanged()
{
    if (!m_started && !m_closed && m_services.pages.currentPage() == this)
        start();
}

void PlayerScreen::start()
{
    if (m_started || m_closed)
        return;
    m_started = true;

    m_services.window.requestImmersiveFullScreen();

    DeviceSyncService::Services sync{m_services.api,          m_services.packageInfo, m_services.identity,
                                     m_services.connectivity, m_services.diskSpace,   m_services.clock};
    m_sync = new DeviceSyncService(
        sync, [this](const Json& configuration) { applyConfiguration(configuration); },
        [this] { handleDeviceRemoved(); }, this);
    m_sync->setOtaCommandHandler(m_services.otaCommands);
    connect(m_sync, &DeviceSyncService::syncStatusChanged, this, [this](DeviceSyncStatus::Value status) {
        m_watermark->setOnline(DeviceSyncStatus::isOnline(status));
        emit syncStatusChanged();
    });

    startCountdown();
    fetchConfigurationNow();
    m_sync->start();
    revealSettingsButton();
    if (m_services.updates)
        m_services.updates->attach(m_services.api);
}

void PlayerScreen::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_retryTimer->stop();
    m_countdownTimer->stop();
    m_bannerTimer->stop();
    if (m_sync)
        m_sync->stop();
    m_sequencer->stop();
    m_settingsButtonTimer->stop();
    if (!m_started)
        return;
    if (m_services.updates)
        m_services.updates->detach();
    if (m_services.videoPreload) {
        try {
            m_services.videoPreload->releaseAll();
        } catch (const std::exception&) {
            // A player that cannot be released is not worth stopping the close for.
        }
    }
}

// --- The first configuration request and the countdown

void PlayerScreen::startCountdown()
{
    m_countdownTimer->stop();
    setCountdownSeconds(kCountdownSeconds);
    m_countdownTimer->start();
}

void PlayerScreen::onCountdownTick()
{
    if (!isShown())
        return;
    if (m_config) {
        m_countdownTimer->stop();
        return;
    }
    if (m_countdownSeconds <= 1) {
        m_countdownTimer->stop();
        setCountdownSeconds(0);
        openServerSilenceDialog(kSilenceMessage);
        return;
    }
    setCountdownSeconds(m_countdownSeconds - 1);
}

void PlayerScreen::fetchConfigurationNow()
{
    ApiRequest* request = m_services.api.fetchConfiguration(0);
    connect(request, &ApiRequest::finished, this, [this, request] { onFirstFetchFinished(request); });
}

void PlayerScreen::onFirstFetchFinished(ApiRequest* request)
{
    const ApiResponse* response = request->response();
    if (!response) {
        failFirstFetch(isRemovedDevice(request->failure()));
        return;
    }
    if (!response->body || !response->body->is_object()) {
        failFirstFetch(false);
        return;
    }
    const Json* data = memberOf(*response->body, "data");
    if (data && !data->is_null() && !data->is_object()) {
        failFirstFetch(false);
        return;
    }
    const Json* configuration = memberOf(data, "configuration");
    if (!configuration || configuration->is_null())
        return; // nothing yet; the countdown runs on and the sync loop may still deliver one

    std::optional<ScreenConfig> parsed;
    try {
        parsed = parseScreenConfig(*configuration, m_services.api.currentServerBaseUrl());
    } catch (const std::exception& error) {
        Log::write(u"Telemetry",
                   QStringLiteral("Configuration rejected: ") + QString::fromUtf8(error.what()));
        failFirstFetch(false);
        return;
    }
    qint64 revision = parsed->revision();
    if (const Json* given = memberOf(data, "revision"); given && !given->is_null()) {
        const std::optional<qint64> value = strictInteger(*given);
        if (!value) {
            failFirstFetch(false);
            return;
        }
        revision = *value;
    }
    if (m_sync)
        m_sync->setCurrentRevision(revision);

    if (!isShown())
        return;
    adoptConfiguration(std::move(*parsed));
    precache(*m_config);
    // The first answer always starts the sequence where the index stands.
    m_sequencer->setItems(itemsOf(*m_config));
    m_sequencer->scheduleCurrentItem();
    showConfiguration();
}

void PlayerScreen::failFirstFetch(bool deviceRemoved)
{
    if (!isShown())
        return;
    setLoading(false);
    if (deviceRemoved)
        openServerSilenceDialog(kRemovedMessage);
    else
        armRetry();
}

void PlayerScreen::armRetry()
{
    if (m_config)
        return;
    m_retryTimer->stop();
    m_retryTimer->start();
}

bool PlayerScreen::isCountdownRunning() const
{
    return m_countdownTimer->isActive();
}

bool PlayerScreen::isRetryPending() const
{
    return m_retryTimer->isActive();
}

// --- Configurations from the sync loop

void PlayerScreen::applyConfiguration(const Json& configuration)
{
    if (!isShown())
        return;
    // Throws for a rejected configuration; nothing here has changed then.
    ScreenConfig next = parseScreenConfig(configuration, m_services.api.currentServerBaseUrl());
    const bool playlistChanged = !samePlaylist(m_config, next);
    adoptConfiguration(std::move(next));

    const QList<PlaylistItem> items = itemsOf(*m_config);
    if (!playlistChanged) {
        // Overlays and colours change through the redraw; the item and its timer run on.
        m_sequencer->setItems(items);
    } else {
        if (m_services.videoPreload)
            m_services.videoPreload->pruneTo(items);
        precache(*m_config);
        m_sequencer->restartWithItems(items);
    }
    showConfiguration();
}

void PlayerScreen::adoptConfiguration(ScreenConfig config)
{
    m_countdownTimer->stop();
    m_retryTimer->stop();
    m_config = std::move(config);
    m_loading = false;
    applyWindowRules(*m_config);
    if (m_sync)
        m_sync->setHeartbeatInterval(m_config->syncIntervalSeconds());
}

void PlayerScreen::showConfiguration()
{
    redraw();
    emit configurationChanged();
    emit configurationApplied();
}

void PlayerScreen::applyWindowRules(const ScreenConfig& config)
{
    m_services.window.requestImmersiveFullScreen();
    m_services.window.requestOrientation(config.orientation() == u"portrait"
                                             ? WindowControl::Orientation::Portrait
                                             : WindowControl::Orientation::Landscape);
}

void PlayerScreen::precache(const ScreenConfig& config)
{
    if (config.playlist() && m_services.precachePlaylist)
        m_services.precachePlaylist(config.playlist()->items());
}

void PlayerScreen::handleDeviceRemoved()
{
    openServerSilenceDialog(kRemovedMessage);
}

// --- Sequencing

void PlayerScreen::advancePlaylist()
{
    m_sequencer->advancePlaylist();
}

void PlayerScreen::scheduleCurrentItem()
{
    m_sequencer->scheduleCurrentItem();
}

int PlayerScreen::currentIndex() const
{
    return m_sequencer->currentIndex();
}

void PlayerScreen::redraw()
{
    if (!m_config)
        return;
    QPointer<PlayerScreen> self(this);
    m_content->show(*m_config, m_sequencer->currentItem(), m_services.api.currentServerBaseUrl(), [self] {
        if (self)
            self->advancePlaylist();
    });
    m_watermark->setConfiguration(m_config->orientation(),
                                  hasBottomTicker(*m_config) ? m_config->tickerFontSize() + 24 : 0.0);
}

// --- The server-silence dialog and starting over

void PlayerScreen::checkSyncNow()
{
    setLoading(true);
    fetchConfigurationNow();
}

void PlayerScreen::restartNow()
{
    openServerSilenceDialog(std::nullopt);
}

void PlayerScreen::openServerSilenceDialog(const std::optional<QString>& message)
{
    if (m_dialogOpen || !isShown() || !m_navigation.createServerSilenceDialog)
        return;
    Dialog* dialog = m_navigation.createServerSilenceDialog(message);
    if (!dialog)
        return;
    m_dialogOpen = true;
    emit dialogOpenChanged();
    QPointer<PlayerScreen> self(this);
    m_services.pages.openDialog(dialog, [self](DialogResult::Value result) {
        PlayerScreen* screen = self.data();
        if (!screen)
            return;
        screen->m_dialogOpen = false;
        emit screen->dialogOpenChanged();
        if (DialogResult::isTrue(result)) {
            // The operator asked for it: the token and the cache go even if the player is no
            // longer shown; only the page change needs it on screen.
            screen->startOver();
            return;
        }
        if (!screen->m_config && screen->isShown())
            screen->startCountdown();
    });
}

void PlayerScreen::startOver()
{
    if (m_sync)
        m_sync->stop();
    m_countdownTimer->stop();
    m_sequencer->stop();
    if (m_services.clearStorage) {
        try {
            m_services.clearStorage();
        } catch (const std::exception&) {
            // Whatever is left in the cache does not stop the way back to pairing.
        }
    }
    QPointer<PlayerScreen> self(this);
    m_services.tokens.clearDeviceToken([self] {
        PlayerScreen* screen = self.data();
        if (!screen || !screen->isShown() || !screen->m_navigation.createServerAddressPage)
            return;
        if (Screen* page = screen->m_navigation.createServerAddressPage())
            screen->m_services.pages.replace(page);
    });
}

// --- Settings entry, gestures, keys

void PlayerScreen::revealSettingsButton()
{
    m_settingsButtonTimer->stop();
    setSettingsButtonVisible(true);
    m_settingsButtonTimer->start();
}

void PlayerScreen::cycleVideoFit()
{
    const VideoFitMode::Value mode = m_services.videoFit.cycleMode();
    m_bannerText = fitBannerText(mode);
    m_bannerIcon = fitBannerIcon(mode);
    emit bannerChanged();
    m_bannerTimer->stop();
    m_bannerTimer->start();
}

void PlayerScreen::openSettings()
{
    if (!isShown() || !m_navigation.createPinLockDialog)
        return;
    Dialog* pinLock = m_navigation.createPinLockDialog();
    if (!pinLock)
        return;
    QPointer<PlayerScreen> self(this);
    m_services.pages.openDialog(pinLock, [self](DialogResult::Value result) {
        if (self && DialogResult::isTrue(result) && self->isShown())
            self->onSettingsUnlocked();
    });
}

void PlayerScreen::onSettingsUnlocked()
{
    if (!m_navigation.createSettingsPanel)
        return;
    QPointer<PlayerScreen> self(this);
    Dialog* panel = m_navigation.createSettingsPanel([self] {
        if (self)
            self->leaveToPairing();
    });
    if (panel)
        m_services.pages.openDialog(panel);
}

void PlayerScreen::leaveToPairing()
{
    if (m_sync)
        m_sync->stop();
    if (!isShown() || !m_navigation.createPairingScreen)
        return;
    if (Screen* pairing = m_navigation.createPairingScreen())
        m_services.pages.replace(pairing);
}

bool PlayerScreen::handleKeyPress(int key, bool autoRepeat)
{
    if (autoRepeat || !showsContent())
        return false;
    // The context-menu key; X11 reports it as the keysym XK_Menu (0xFF67).
    if (key != Qt::Key_Menu)
        return false;
    openSettings();
    return true;
}

// --- What the views read

QString PlayerScreen::countdownText() const
{
    return QStringLiteral("في حال عدم الاستجابة أو فصل الجهاز، ستظهر خيارات البدء من جديد خلال (") +
           QString::number(m_countdownSeconds) + QStringLiteral(" ثانية)");
}

DeviceSyncStatus::Value PlayerScreen::syncStatus() const
{
    return m_sync ? m_sync->syncStatus() : DeviceSyncStatus::OnlineSynced;
}

QColor PlayerScreen::backgroundColor() const
{
    return m_config ? parseColorText(m_config->backgroundColor(), kDefaultBackground) : kDefaultBackground;
}

QString PlayerScreen::backgroundImageUrl() const
{
    return m_config ? m_config->backgroundImageUrl().value_or(QString()) : QString();
}

bool PlayerScreen::isEmergencyShown() const
{
    return m_config && ::isEmergencyShown(*m_config);
}

bool PlayerScreen::isClockShown() const
{
    return m_config && m_config->clockEnabled() && !::isEmergencyShown(*m_config);
}

bool PlayerScreen::isLiveBadgeShown() const
{
    return m_config && ::isLiveBadgeShown(*m_config);
}

bool PlayerScreen::isTickerShown() const
{
    return m_config && m_config->tickerEnabled() && !::isEmergencyShown(*m_config);
}

bool PlayerScreen::isTickerAtBottom() const
{
    return m_config && m_config->tickerPosition() == u"bottom";
}

QString PlayerScreen::fitBannerText(int mode)
{
    switch (mode) {
    case VideoFitMode::Fill:
        return QStringLiteral("توسيع ملء الشاشة بالكامل (تمديد 100%)");
    case VideoFitMode::Cover:
        return QStringLiteral("تغطية كاملة للشاشة (توسيع مع اقتصاص الزوائد)");
    default:
        return QStringLiteral("عرض كامل الفيديو (احتواء / بدون قص)");
    }
}

QString PlayerScreen::fitBannerIcon(int mode)
{
    switch (mode) {
    case VideoFitMode::Fill:
        return QStringLiteral("aspectRatio");
    case VideoFitMode::Cover:
        return QStringLiteral("fullScreen");
    default:
        return QStringLiteral("fitScreen");
    }
}

void PlayerScreen::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit configurationChanged();
}

void PlayerScreen::setCountdownSeconds(int seconds)
{
    if (seconds == m_countdownSeconds)
        return;
    m_countdownSeconds = seconds;
    emit countdownChanged();
}

void PlayerScreen::setSettingsButtonVisible(bool visible)
{
    if (visible == m_settingsButtonVisible)
        return;
    m_settingsButtonVisible = visible;
    emit settingsButtonVisibleChanged();
}
