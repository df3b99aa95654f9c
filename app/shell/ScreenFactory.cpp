#include "shell/ScreenFactory.h"

#include "cache/MediaCache.h"
#include "items/ItemViewFactory.h"
#include "items/ItemViewRequest.h"
#include "items/SingleMedia.h"
#include "items/WebItem.h"
#include "items/announcement/AnnouncementCard.h"
#include "items/zones/MultiZoneLayout.h"
#include "media/image/ImageServices.h"
#include "media/video/VideoPreload.h"
#include "media/web/WebProfile.h"
#include "player/PlayerScreen.h"
#include "screens/ChangePinDialog.h"
#include "screens/ErrorDetails.h"
#include "screens/ErrorDetailsDialog.h"
#include "screens/PairingScreen.h"
#include "screens/PinLockDialog.h"
#include "screens/ServerAddressDialog.h"
#include "screens/ServerSilenceDialog.h"
#include "screens/SettingsPanel.h"
#include "screens/SplashScreen.h"
#include "screens/StorageFacts.h"
#include "screens/UpdateDialog.h"
#include "server/AppUpdateService.h"
#include "server/DeviceSyncService.h"
#include "server/PairingService.h"
#include "shell/AppContext.h"
#include "state/DeviceFactsCollector.h"
#include "state/DeviceIdentity.h"

#include <QPointer>
#include <memory>

ScreenFactory::ScreenFactory(AppContext& context, PageStack& pages, AppSnackBar& snackBar)
    : m_context(context)
    , m_pages(pages)
    , m_snackBar(snackBar)
{
}

Screen* ScreenFactory::createFirstScreen(bool hasDeviceToken)
{
    if (hasDeviceToken)
        return createPlayerScreen();
    return createPairingScreen();
}

PairingScreen* ScreenFactory::createPairingScreen()
{
    PairingScreen::Navigation navigation;
    navigation.createPlayerScreen = [this] { return createPlayerScreen(); };
    navigation.createServerAddressPage = [this] { return createServerAddressPage(true); };
    navigation.showErrorDetails = errorDetailsOpener();
    const PlatformServices& platform = m_context.platform();
    DeviceIdentity& identity = m_context.identity();
    auto collectFacts = [platform, &identity] {
        return DeviceFactsCollector(platform, identity).collectDeviceInfo();
    };

    auto* pairing = new PairingService(m_context.api(), m_context.tokens(), *platform.clock);
    auto* screen = new PairingScreen(*pairing, m_context.pins(), identity, std::move(collectFacts), m_pages,
                                     std::move(navigation));
    pairing->setParent(screen);
    return screen;
}

ServerAddressDialog* ScreenFactory::createServerAddressPage(bool canGoBack)
{
    ServerAddressDialog::Navigation navigation;
    navigation.createPairingScreen = [this] { return createPairingScreen(); };
    navigation.showErrorDetails = errorDetailsOpener();
    auto* pairing = new PairingService(m_context.api(), m_context.tokens(), *m_context.platform().clock);
    auto* page =
        new ServerAddressDialog(m_context.api(), *pairing, m_pages, canGoBack, std::move(navigation));
    pairing->setParent(page);
    return page;
}

PlayerScreen* ScreenFactory::createPlayerScreen()
{
    const PlatformServices& platform = m_context.platform();
    DeviceSyncService::Services syncServices{
        m_context.api(),    *platform.packageInfo, m_context.identity(),   *platform.connectivity,
        platform.diskSpace, *platform.clock,       m_context.retrySpread()};
    auto* sync = new DeviceSyncService(syncServices);

    PlayerScreen::Services services{.api = m_context.api(),
                                    .pages = m_pages,
                                    .tokens = m_context.tokens(),
                                    .videoFit = m_context.videoFit(),
                                    .window = *platform.window,
                                    .clock = *platform.clock,
                                    .sync = sync};
    services.spread = m_context.retrySpread();
    services.timeStatus = platform.timeStatus;
    MediaCache& cache = m_context.mediaCache();
    services.precachePlaylist = [&cache](const QList<PlaylistItem>& items) { cache.precachePlaylist(items); };
    services.clearStorage = [this] { (void)clearCaches(); };
    services.videoPreload = &m_context.videoPreload();
    services.storedConfiguration = &m_context.storedConfiguration();
    services.audio = platform.audio;
    services.images = &m_context.imageServices();
    // The heartbeat's silent update commands and the timed checks go to the one update service.
    sync->setOtaCommandHandler(&m_context.updates());
    services.updates = &m_context.updates();

    // The player's own panel: a cache cleared there is refilled by the player with what it shows. Known
    // once the player is built, and only while it lives.
    auto player = std::make_shared<QPointer<PlayerScreen>>();
    PlayerScreen::Navigation navigation;
    navigation.createPinLockDialog = [this]() -> Dialog* {
        return new PinLockDialog(m_context.pins(), m_context.pinAttempts());
    };
    navigation.createSettingsPanel = [this, player](std::function<void()> leaveToPairing) -> Dialog* {
        SettingsPanel* panel = createSettingsPanel(std::move(leaveToPairing));
        if (PlayerScreen* screen = player->data())
            QObject::connect(panel, &SettingsPanel::cacheCleared, screen, &PlayerScreen::restoreOfflineCopy);
        return panel;
    };
    navigation.createServerSilenceDialog = [](std::optional<QString> message) -> Dialog* {
        return new ServerSilenceDialog(std::move(message));
    };
    navigation.createServerAddressPage = [this]() -> Screen* { return createServerAddressPage(false); };
    navigation.createPairingScreen = [this]() -> Screen* { return createPairingScreen(); };

    auto* screen = new PlayerScreen(std::move(services), std::move(navigation), createItemViewFactory());
    *player = screen;
    return screen;
}

SettingsPanel* ScreenFactory::createSettingsPanel(std::function<void()> leaveToPairing)
{
    const PlatformServices& platform = m_context.platform();
    DeviceIdentity& identity = m_context.identity();
    SettingsPanel::Services services{.api = m_context.api(),
                                     .pages = m_pages,
                                     .snackBar = m_snackBar,
                                     .audio = m_context.audio(),
                                     .videoFit = m_context.videoFit(),
                                     .updates = m_context.updates(),
                                     .tokens = m_context.tokens(),
                                     .identity = identity,
                                     .window = *platform.window,
                                     .collectFacts = {},
                                     .clearCache = [this] { return clearCaches(); },
                                     .storage = new StorageFacts(m_context.mediaCache(),
                                                                 m_context.mediaCache().storageLocations(),
                                                                 *platform.clock)};
    // The panel's own collector, kept for the panel's life (the device record is read once).
    auto collector = std::make_shared<DeviceFactsCollector>(platform, identity);
    services.collectFacts = [collector] { return collector->collectDeviceInfo(); };

    SettingsPanel::Navigation navigation;
    navigation.createChangePinDialog = [this]() -> Dialog* {
        return new ChangePinDialog(m_context.pins(), m_context.pinAttempts());
    };
    navigation.createServerAddressPage = [this]() -> Screen* { return createServerAddressPage(true); };
    navigation.createUpdateDialog = [this](const UpdateInfo& release) { return createUpdateDialog(release); };
    return new SettingsPanel(std::move(services), std::move(navigation), std::move(leaveToPairing));
}

Dialog* ScreenFactory::createUpdateDialog(const UpdateInfo& release)
{
    return new UpdateDialog(release, m_context.updates());
}

QString ScreenFactory::clearCaches()
{
    // The web profile first: its live cookies and cache go through the engine, then the sweep of the
    // data folders takes its files with the media.
    m_context.webProfile().clear();
    return m_context.mediaCache().clearStorage();
}

std::unique_ptr<ItemViewFactory> ScreenFactory::createItemViewFactory()
{
    auto factory = std::make_unique<ItemViewFactory>();
    Clock& clock = *m_context.platform().clock;
    VideoFitSetting& fit = m_context.videoFit();
    factory->setBuilder(
        ItemViewKind::Announcement, [&clock](const ItemViewRequest& request, QObject* parent) {
            return new AnnouncementCard(request.identity, AnnouncementContent::fromMap(request.sourceMap),
                                        clock, request.onEnded, parent);
        });
    // Pictures, videos and the live stream as video share one view, which switches between them in
    // place when an item keeps its identity but changes its kind.
    SingleMedia::Services media{.cache = m_context.mediaCache(),
                                .preload = m_context.videoPreload(),
                                .players = m_context.videoPlayers(),
                                .audio = m_context.audio(),
                                .fit = fit,
                                .clock = clock,
                                .images = &m_context.imageServices(),
                                .spread = m_context.retrySpread()};
    auto buildMedia = [media](const ItemViewRequest& request, QObject* parent) -> ItemView* {
        return new SingleMedia(request, media, parent);
    };
    factory->setBuilder(ItemViewKind::Image, buildMedia);
    factory->setBuilder(ItemViewKind::Video, buildMedia);
    factory->setBuilder(ItemViewKind::LiveVideo, buildMedia);
    // Web items, the live stream as a page and web zones: one page view, its engine asked once.
    WebViewSignage::Services web{.clock = clock,
                                 .loadSettings = m_context.webLoadSettings(),
                                 .engine = &m_context.webEngine(),
                                 .profile = &m_context.webProfile()};
    auto buildWeb = [web](const ItemViewRequest& request, QObject* parent) -> ItemView* {
        return new WebItem(request.kind, request.identity,
                           request.web.value_or(WebContent(request.url, {}, 0)), web, parent);
    };
    factory->setBuilder(ItemViewKind::Web, buildWeb);
    factory->setBuilder(ItemViewKind::LiveWeb, buildWeb);
    // Zone videos open past the cross-fade, one slot after the other, on the same players and cache;
    // text and web zones are this factory's own views (cards without an end, pages without a refresh:
    // their requests carry none).
    // The factory is asked only while views are built and redrawn, and its owner's views are its users.
    const ItemViewFactory* views = factory.get();
    ZoneMediaSlot::Services zones{
        .cache = m_context.mediaCache(),
        .players = m_context.videoPlayers(),
        .audio = m_context.audio(),
        .fit = fit,
        .clock = clock,
        .images = &m_context.imageServices(),
        .openDelayMs = MultiZoneLayout::kFirstOpenDelayMs,
        .openStaggerMs = MultiZoneLayout::kOpenStaggerMs,
        .views = [views](const ItemViewRequest& request,
                         QObject* parent) { return views->create(request, parent); },
        .spread = m_context.retrySpread()};
    factory->setBuilder(ItemViewKind::Split, [zones](const ItemViewRequest& request, QObject* parent) {
        return new MultiZoneLayout(
            request.identity, parseZoneSetOrEmpty(request.sourceMap, request.serverBaseUrl), zones, parent);
    });
    return factory;
}

SplashScreen* ScreenFactory::createSplash(Screen* firstScreen)
{
    return new SplashScreen(m_pages, firstScreen, *m_context.platform().clock);
}

ErrorDetailsOpener ScreenFactory::errorDetailsOpener()
{
    return [this](Screen& over, const QString& title, const QString& message,
                  const std::optional<RequestFailure>& failure, const QString& detailsText,
                  std::function<void()> retry) {
        (void)showErrorDetailsDialog(m_pages, m_snackBar, over, ErrorDetails::from(failure, detailsText),
                                     message, std::move(retry), title);
    };
}
