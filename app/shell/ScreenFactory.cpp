#include "shell/ScreenFactory.h"

#include "playback/AnnouncementCard.h"
#include "playback/ImageItem.h"
#include "playback/ItemViewFactory.h"
#include "playback/ItemViewRequest.h"
#include "playback/PlayerScreen.h"
#include "screens/PairingScreen.h"
#include "screens/PinLockDialog.h"
#include "screens/ServerSilenceDialog.h"
#include "screens/SplashScreen.h"
#include "shell/AppContext.h"

ScreenFactory::ScreenFactory(AppContext& context, PageStack& pages, AppSnackBar& snackBar)
    : m_context(context)
    , m_pages(pages)
    , m_snackBar(snackBar)
{
}

PairingScreen* ScreenFactory::createPairingScreen()
{
    return new PairingScreen();
}

PlayerScreen* ScreenFactory::createPlayerScreen()
{
    const PlatformServices& platform = m_context.platform();
    PlayerScreen::Services services{.api = m_context.api(),
                                    .pages = m_pages,
                                    .tokens = m_context.tokens(),
                                    .videoFit = m_context.videoFit(),
                                    .identity = m_context.identity(),
                                    .window = *platform.window,
                                    .connectivity = *platform.connectivity,
                                    .packageInfo = *platform.packageInfo,
                                    .diskSpace = platform.diskSpace,
                                    .clock = *platform.clock};

    PlayerScreen::Navigation navigation;
    navigation.createPinLockDialog = [this]() -> Dialog* { return new PinLockDialog(m_context.pins()); };
    navigation.createServerSilenceDialog = [](std::optional<QString> message) -> Dialog* {
        return new ServerSilenceDialog(std::move(message));
    };
    navigation.createPairingScreen = [this]() -> Screen* { return createPairingScreen(); };

    return new PlayerScreen(std::move(services), std::move(navigation), createItemViewFactory());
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
    factory->setBuilder(ItemViewKind::Image, [&fit](const ItemViewRequest& request, QObject* parent) {
        return new ImageItem(request.identity, request.url, fit, parent);
    });
    return factory;
}

SplashScreen* ScreenFactory::createSplash(Screen* firstScreen)
{
    return new SplashScreen(m_pages, firstScreen, *m_context.platform().clock);
}
