#pragma once

#include "FakePlatform.h"
#include "ManagementSimulator.h"
#include "PlaybackFixtures.h"
#include "cache/StoredConfiguration.h"
#include "items/ContentLayer.h"
#include "items/ItemViewFactory.h"
#include "items/ItemViewRequest.h"
#include "items/announcement/AnnouncementCard.h"
#include "media/video/VideoPrewarmer.h"
#include "player/PlayerScreen.h"
#include "screens/PinLockDialog.h"
#include "screens/ServerSilenceDialog.h"
#include "server/ApiService.h"
#include "server/DeviceSyncService.h"
#include "server/UpdateAttachment.h"
#include "shell/AppContext.h"
#include "state/DeviceTokenStore.h"
#include "state/PreferenceKeys.h"
#include "ui/PageStack.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

// A page that stands for the screens the player leads to.
class StubPage : public Screen {
public:
    explicit StubPage(QString name) { setObjectName(std::move(name)); }
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
};

class RecordingPreload : public VideoPrewarmer {
public:
    void prepare(const QString& url) override { prepared << url; }
    void pruneTo(const QList<PlaylistItem>& items) override { prunes << items.size(); }
    void releaseAll() override { ++releases; }
    QStringList prepared;
    QList<qsizetype> prunes;
    int releases = 0;
};

class RecordingUpdates : public UpdateAttachment {
public:
    void attach(ApiService& api) override
    {
        ++attaches;
        attachedTo = &api;
    }
    void detach() override { ++detaches; }
    int attaches = 0;
    int detaches = 0;
    ApiService* attachedTo = nullptr;
};

// A player screen over fake platform services and a real ApiService pointed at the simulator on
// loopback. Time runs on the manual clock; the network on the real event loop, so every step that
// advances the clock afterwards waits until the requests it caused have been answered.
struct PlayerHarness {
    FakePlatform platform;
    AppContext context{platform.services()};
    ManagementSimulator simulator;
    // Before the page stack: the player (owned by it) uses them until it closes.
    RecordingPreload preload;
    RecordingUpdates updates;
    PageStack pages;
    QList<int> precachedSizes;
    int storageClears = 0;
    bool failStorageClear = false;
    // The last configuration on screen, in a folder of this harness's own.
    QTemporaryDir storeDir;
    StoredConfiguration stored{[this] { return storeDir.path(); },
                               [this] {
                                   return StoredConfiguration::Owner{context.api().currentServerBaseUrl(),
                                                                     context.tokens().cachedToken()};
                               }};
    QPointer<PlayerScreen> player;

    PlayerHarness(const PlayerHarness&) = delete;
    PlayerHarness& operator=(const PlayerHarness&) = delete;
    ~PlayerHarness()
    {
        PlayerScreen* current = player.data();
        if (current && !current->parent())
            delete current;
    }

    // The player under test; a test that lost it has failed already.
    [[nodiscard]] PlayerScreen& screen() const
    {
        PlayerScreen* current = player.data();
        if (!current)
            qFatal("the player screen is gone");
        return *current;
    }

    // `mediaViews`, when given, builds the views of pictures and videos (placeholders otherwise).
    explicit PlayerHarness(const std::optional<Json>& configuration = std::nullopt, int revision = 1,
                           ItemViewFactory::Builder mediaViews = {})
        : m_mediaViews(std::move(mediaViews))
    {
        if (!simulator.start())
            qFatal("simulator did not start");
        platform.preferences.setValue(PreferenceKeys::serverBaseUrl, simulator.baseUrlText());
        platform.secureStore.put(PreferenceKeys::deviceToken, simulator.issuedToken());
        if (configuration)
            simulator.setConfiguration(*configuration, revision);
        context.createApi();
        context.api().loadServerBaseUrl();
        // As start-up does before the first screen: a player starts with the token in memory.
        bool tokenRead = false;
        context.tokens().readDeviceToken(&context.tokens(),
                                         [&tokenRead](const QString&) { tokenRead = true; });
        if (!QTest::qWaitFor([&tokenRead] { return tokenRead; }, 5000))
            qFatal("the token was not read");
        player = createPlayer();
    }

    PlayerScreen* createPlayer()
    {
        DeviceSyncService::Services sync{context.api(),         platform.packageInfo, context.identity(),
                                         platform.connectivity, &platform.diskSpace,  platform.clock};
        PlayerScreen::Services services{.api = context.api(),
                                        .pages = pages,
                                        .tokens = context.tokens(),
                                        .videoFit = context.videoFit(),
                                        .window = platform.window,
                                        .clock = platform.clock,
                                        .sync = new DeviceSyncService(sync)};
        services.precachePlaylist = [this](const QList<PlaylistItem>& items) {
            precachedSizes << static_cast<int>(items.size());
        };
        services.clearStorage = [this] {
            ++storageClears;
            if (failStorageClear)
                throw std::runtime_error("cache folder is read-only");
        };
        services.videoPreload = &preload;
        services.updates = &updates;
        services.timeStatus = &platform.timeStatus;
        services.storedConfiguration = &stored;

        PlayerScreen::Navigation navigation;
        navigation.createPinLockDialog = [this]() -> Dialog* {
            return new PinLockDialog(context.pins(), context.pinAttempts());
        };
        navigation.createServerSilenceDialog = [](std::optional<QString> message) -> Dialog* {
            return new ServerSilenceDialog(std::move(message));
        };
        navigation.createServerAddressPage = [] { return new StubPage(QStringLiteral("serverAddress")); };
        navigation.createPairingScreen = [] { return new StubPage(QStringLiteral("pairing")); };

        auto views = std::make_unique<ItemViewFactory>();
        Clock& clock = platform.clock;
        views->setBuilder(
            ItemViewKind::Announcement, [&clock](const ItemViewRequest& request, QObject* parent) {
                return new AnnouncementCard(request.identity, AnnouncementContent::fromMap(request.sourceMap),
                                            clock, request.onEnded, parent);
            });
        if (m_mediaViews) {
            views->setBuilder(ItemViewKind::Image, m_mediaViews);
            views->setBuilder(ItemViewKind::Video, m_mediaViews);
        }
        return new PlayerScreen(std::move(services), std::move(navigation), std::move(views));
    }

    // Puts the player on the page stack, which starts it, and waits for its first answers.
    bool show()
    {
        pages.push(player);
        return settle();
    }

    // Waits until every request the player sent has been answered (loopback: milliseconds).
    bool settle()
    {
        QCoreApplication::processEvents();
        return QTest::qWaitFor([this] { return context.api().requestsInFlight() == 0; }, 5000);
    }

    // Advances the clock one second at a time, letting the network answer in between.
    bool advance(qint64 ms)
    {
        while (ms > 0) {
            const qint64 step = std::min<qint64>(ms, 1000);
            platform.clock.advanceBy(step);
            ms -= step;
            if (!settle())
                return false;
        }
        return true;
    }

    [[nodiscard]] ServerSilenceDialog* openSilenceDialog() const
    {
        return qobject_cast<ServerSilenceDialog*>(pages.currentScreen());
    }
    [[nodiscard]] int syncRequestsAtRevisionZero() const
    {
        int count = 0;
        for (const RecordedRequest& request : simulator.requestsTo(ManagementSimulator::kSyncPath))
            count += request.query.queryItemValue(QStringLiteral("revision")) == u"0";
        return count;
    }
    [[nodiscard]] QString currentIdentity() const
    {
        const ItemView* view = screen().contentLayer()->currentView();
        return view ? view->identity() : QString();
    }

private:
    ItemViewFactory::Builder m_mediaViews;
};

// The configuration's screen as one of a synchronised group whose timeline began at `referenceMs`.
inline Json inSyncGroup(Json configuration, qint64 referenceMs, bool synchronized = true)
{
    configuration["sync_group"] = {{"id", 9},
                                   {"name", "Lobby wall"},
                                   {"is_synchronized", synchronized},
                                   {"sync_mode", "timeline"},
                                   {"sync_reference_timestamp", referenceMs},
                                   {"screens_count", 3}};
    return configuration;
}

// A configuration with a playlist of pictures of the given durations (ids from 1) and overlays.
inline Json picturePlaylist(const QList<int>& durations, int playlistId = 1, const char* tickerText = "")
{
    Json items = Json::array();
    for (int i = 0; i < durations.size(); ++i)
        items.push_back({{"id", i + 1},
                         {"type", "image"},
                         {"duration", durations.at(i)},
                         {"url", "/media/p" + std::to_string(i + 1) + ".png"}});
    return {{"screen", {{"revision", 1}}},
            {"clock", {{"enabled", true}, {"color", "#ffffff"}}},
            {"ticker", {{"enabled", true}, {"position", "bottom"}, {"text", tickerText}, {"font_size", 22}}},
            {"playlist", {{"id", playlistId}, {"items", items}}}};
}
