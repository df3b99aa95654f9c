#include "player/PlayerScreen.h"

#include "cache/StoredConfiguration.h"
#include "foundation/Log.h"
#include "items/ContentLayer.h"
#include "items/ItemViewFactory.h"
#include "items/ItemViewRequest.h"
#include "media/image/ImageServices.h"
#include "media/image/NetworkImageLoader.h"
#include "media/video/VideoPrewarmer.h"
#include "model/PlaylistComparison.h"
#include "platform/WindowControl.h"
#include "player/BrandWatermark.h"
#include "player/PlayerOverlays.h"
#include "player/PlayerWaiting.h"
#include "player/PlaylistSequencer.h"
#include "player/SettingsEntry.h"
#include "player/SyncTimeline.h"
#include "server/ApiService.h"
#include "server/DeviceSyncService.h"
#include "server/GroupClock.h"
#include "server/UpdateAttachment.h"
#include "state/DeviceTokenStore.h"
#include "ui/Dialog.h"
#include "ui/PageStack.h"

#include <exception>

using Json = nlohmann::ordered_json;

namespace {
QList<PlaylistItem> itemsOf(const ScreenConfig& config)
{
    return config.playlist() ? config.playlist()->items() : QList<PlaylistItem>();
}
} // namespace

PlayerScreen::PlayerScreen(Services services, Navigation navigation, std::unique_ptr<ItemViewFactory> views,
                           QObject* parent)
    : Screen(parent)
    , m_services(std::move(services))
    , m_navigation(std::move(navigation))
    , m_viewFactory(std::move(views))
    , m_sync(m_services.sync)
    , m_waiting(new PlayerWaiting(
          m_services.api, m_services.clock, m_services.spread, [this] { return isShown(); }, this))
    , m_groupClock(new GroupClock(m_services.clock, m_services.timeStatus, this))
    , m_sequencer(new PlaylistSequencer(m_services.clock, this))
    , m_content(new ContentLayer(*m_viewFactory, m_services.clock, this))
    , m_overlays(new PlayerOverlays({m_services.clock, m_services.audio, m_services.images}, this))
    , m_watermark(new BrandWatermark(this))
    , m_settings(new SettingsEntry(
          m_services.pages, m_services.videoFit, m_services.clock,
          {m_navigation.createPinLockDialog, m_navigation.createSettingsPanel}, [this] { leaveToPairing(); },
          [this] { return isShown(); }, [this] { return isShown() && showsContent(); }, this))
{
    Q_ASSERT(m_sync);
    m_sync->setParent(this);
    m_sync->setHandlers([this](const Json& configuration) { applyConfiguration(configuration); },
                        [this] { handleDeviceRemoved(); });
    connect(m_sync, &DeviceSyncService::syncStatusChanged, this, [this](DeviceSyncStatus::Value status) {
        m_watermark->setOnline(DeviceSyncStatus::isOnline(status));
        emit syncStatusChanged();
    });

    connect(m_waiting, &PlayerWaiting::configurationFetched, this, &PlayerScreen::onConfigurationFetched);
    connect(m_waiting, &PlayerWaiting::loadingChanged, this, &PlayerScreen::updateShowsContent);
    connect(m_waiting, &PlayerWaiting::countdownEnded, this,
            [this] { openServerSilenceDialog(kSilenceMessage); });
    connect(m_waiting, &PlayerWaiting::deviceRemoved, this,
            [this] { openServerSilenceDialog(kRemovedMessage); });
    connect(m_waiting, &PlayerWaiting::restartRequested, this,
            [this] { openServerSilenceDialog(std::nullopt); });

    m_sequencer->setShownCheck([this] { return isShown(); });
    m_sequencer->setVideoPrewarmer(m_services.videoPreload);
    connect(m_sequencer, &PlaylistSequencer::currentIndexChanged, this, [this] { redraw(); });
    connect(m_sequencer, &PlaylistSequencer::itemScheduled, m_content, &ContentLayer::beginTurn);
    connect(m_sequencer, &PlaylistSequencer::nextTurnDue, this, &PlayerScreen::prepareTurn);

    // Every answer that tells the server's time measures its clock; each heartbeat looks again at the
    // system's.
    connect(m_sync, &DeviceSyncService::serverTimeHeard, m_groupClock, &GroupClock::addServerSample);
    connect(m_waiting, &PlayerWaiting::serverTimeHeard, m_groupClock, &GroupClock::addServerSample);
    connect(m_sync, &DeviceSyncService::heartbeatFinished, m_groupClock, &GroupClock::reevaluate);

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

void PlayerScreen::updateShowsContent()
{
    const bool shows = !m_waiting->isLoading() && m_config.has_value();
    if (shows == m_showsContent)
        return;
    m_showsContent = shows;
    emit showsContentChanged();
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
    showStoredConfiguration();
    m_waiting->start();
    m_sync->start();
    m_settings->revealButton();
    if (m_services.updates)
        m_services.updates->attach(m_services.api);
}

void PlayerScreen::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_waiting->stop();
    m_sync->stop();
    m_sequencer->stop();
    m_settings->stop();
    m_overlays->stop();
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

// --- Configurations from either path

void PlayerScreen::showStoredConfiguration()
{
    if (!m_services.storedConfiguration)
        return;
    const std::optional<Json> stored = m_services.storedConfiguration->load();
    if (!stored)
        return;
    std::optional<ScreenConfig> config;
    try {
        config = parseScreenConfig(*stored, m_services.api.currentServerBaseUrl());
    } catch (const std::exception& error) {
        // Written by an older build, or damaged: the waiting view does the rest.
        Log::warning(u"PlayerScreen",
                     QStringLiteral("Stored configuration rejected: ") + QString::fromUtf8(error.what()));
        forgetStoredConfiguration();
        return;
    }
    Log::write(u"PlayerScreen", QStringLiteral("Playing the stored configuration until the server answers"));
    m_playingStored = true;
    // The heartbeat reports what plays: a server still at that revision sends nothing again, so a fleet
    // coming back from a power cut does not download every configuration in its first period.
    m_sync->setCurrentRevision(config->revision());
    adoptConfiguration(std::move(*config));
    logApplied(QStringLiteral("the stored configuration"));
    startSequence();
}

void PlayerScreen::onConfigurationFetched(const ScreenConfig& config, const Json& object, qint64 revision)
{
    m_sync->setCurrentRevision(revision);
    if (!isShown())
        return;
    store(object);
    if (m_playingStored) {
        // The server's answer takes over from the stored copy as a configuration of the sync loop would,
        // so an unchanged playlist keeps playing the item on screen.
        replaceConfiguration(config);
        logApplied(QStringLiteral("revision %1").arg(revision));
        return;
    }
    adoptConfiguration(config);
    logApplied(QStringLiteral("revision %1").arg(revision));
    startSequence();
}

void PlayerScreen::startSequence()
{
    precache(*m_config);
    // A first configuration always starts the sequence where the index stands (or the group's timeline
    // has it).
    m_sequencer->setItems(itemsOf(*m_config));
    (void)followGroup(*m_config);
    m_sequencer->scheduleCurrentItem();
    showConfiguration();
}

void PlayerScreen::applyConfiguration(const Json& configuration)
{
    if (!isShown())
        return;
    // Throws for a rejected configuration; nothing here has changed then.
    ScreenConfig next = parseScreenConfig(configuration, m_services.api.currentServerBaseUrl());
    store(configuration);
    replaceConfiguration(std::move(next));
    // The revision the server announced, which this configuration is.
    logApplied(QStringLiteral("revision %1").arg(m_sync->serverRevision()));
}

void PlayerScreen::logApplied(const QString& which)
{
    const qsizetype items = m_config ? itemsOf(*m_config).size() : 0;
    Log::write(u"PlayerScreen", QStringLiteral("Configuration applied: %1, %2 %3")
                                    .arg(which)
                                    .arg(items)
                                    .arg(items == 1 ? QStringLiteral("item") : QStringLiteral("items")));
}

void PlayerScreen::replaceConfiguration(ScreenConfig next)
{
    m_playingStored = false;
    const bool playlistChanged = !samePlaylist(m_config, next);
    adoptConfiguration(std::move(next));

    const QList<PlaylistItem> items = itemsOf(*m_config);
    if (!playlistChanged) {
        // Overlays and colours change through the redraw; the item and its timer run on, unless the
        // group's timeline came, went or moved.
        m_sequencer->setItems(items);
        if (followGroup(*m_config))
            m_sequencer->scheduleCurrentItem();
    } else {
        if (m_services.videoPreload)
            m_services.videoPreload->pruneTo(items);
        precache(*m_config);
        (void)followGroup(*m_config);
        m_sequencer->restartWithItems(items);
    }
    showConfiguration();
}

bool PlayerScreen::followGroup(const ScreenConfig& config)
{
    std::optional<SyncTimeline> timeline;
    const std::optional<SyncGroup>& group = config.syncGroup();
    if (group && group->playsTimeline() && config.playlist() && !config.playlist()->items().isEmpty())
        timeline = SyncTimeline::forItems(group->referenceTimestampMs(), config.playlist()->items());
    if (!m_sequencer->setTimeline(timeline, m_groupClock))
        return false;
    m_groupClock->setInUse(timeline.has_value());
    if (timeline) {
        const SyncTimeline::Slot slot = timeline->slotAt(m_groupClock->nowMs());
        Log::write(u"PlayerScreen",
                   QStringLiteral("Playing the timeline of group %1 from %2: item %3, %4 ms in")
                       .arg(group->id())
                       .arg(group->referenceTimestampMs())
                       .arg(slot.position)
                       .arg(m_groupClock->nowMs() - slot.startMs));
    } else {
        Log::write(u"PlayerScreen", QStringLiteral("Playing on the screen's own timer"));
    }
    return true;
}

void PlayerScreen::prepareTurn(int position, qint64 startMs)
{
    if (!m_config || !isShown())
        return;
    const QList<PlaylistItem> items = itemsOf(*m_config);
    if (position < 0 || position >= items.size())
        return;
    QPointer<PlayerScreen> self(this);
    ItemViewRequest request =
        itemViewRequestFor(items.at(position), m_services.api.currentServerBaseUrl(), [self] {
            if (self)
                self->advancePlaylist();
        });
    QPointer<GroupClock> clock(m_groupClock);
    request.turnElapsedMs = [clock, startMs] { return clock ? clock->nowMs() - startMs : 0; };
    m_content->prepare(std::move(request));
}

void PlayerScreen::store(const Json& configuration)
{
    if (m_services.storedConfiguration)
        m_services.storedConfiguration->save(configuration);
}

void PlayerScreen::forgetStoredConfiguration()
{
    if (m_services.storedConfiguration)
        m_services.storedConfiguration->clear();
}

void PlayerScreen::adoptConfiguration(ScreenConfig config)
{
    m_config = std::move(config);
    m_waiting->finish();
    updateShowsContent();
    applyWindowRules(*m_config);
    m_sync->setHeartbeatInterval(m_config->syncIntervalSeconds());
}

void PlayerScreen::showConfiguration()
{
    redraw();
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
    if (!config.playlist())
        return;
    if (m_services.images)
        m_services.images->loader().fitMemoryTo(config.playlist()->items());
    if (m_services.precachePlaylist)
        m_services.precachePlaylist(config.playlist()->items());
}

void PlayerScreen::restoreOfflineCopy()
{
    if (!isShown() || !m_config)
        return;
    // Only a copy still kept goes back: one forgotten with the pairing or the server stays forgotten.
    if (m_services.storedConfiguration)
        m_services.storedConfiguration->saveAgain();
    precache(*m_config);
}

void PlayerScreen::handleDeviceRemoved()
{
    // What plays on goes on playing under the dialog; a restart no longer shows it.
    forgetStoredConfiguration();
    openServerSilenceDialog(kRemovedMessage);
}

// --- Sequencing

void PlayerScreen::advancePlaylist()
{
    m_sequencer->advancePlaylist();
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
    std::function<qint64()> turnElapsedMs;
    if (const std::optional<qint64> elapsed = m_sequencer->turnElapsedMs()) {
        QPointer<GroupClock> clock(m_groupClock);
        const qint64 startMs = clock->nowMs() - *elapsed;
        turnElapsedMs = [clock, startMs] { return clock ? clock->nowMs() - startMs : 0; };
    }
    m_content->show(
        *m_config, m_sequencer->currentItem(), m_services.api.currentServerBaseUrl(),
        [self] {
            if (self)
                self->advancePlaylist();
        },
        turnElapsedMs);
    m_overlays->show(*m_config);
    m_watermark->setConfiguration(m_config->orientation(), m_overlays->state().watermarkLift);
}

// --- The server-silence dialog, starting over and leaving to pairing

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
            screen->m_waiting->restartCountdown();
    });
}

void PlayerScreen::startOver()
{
    forgetStoredConfiguration();
    m_sync->stop();
    m_waiting->stop();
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

void PlayerScreen::leaveToPairing()
{
    m_sync->stop();
    if (!isShown() || !m_navigation.createPairingScreen)
        return;
    if (Screen* pairing = m_navigation.createPairingScreen())
        m_services.pages.replace(pairing);
}

DeviceSyncStatus::Value PlayerScreen::syncStatus() const
{
    return m_sync->syncStatus();
}
