#pragma once

#include <memory>

class AppContext;
class AppSnackBar;
class ItemViewFactory;
class PageStack;
class PairingScreen;
class PlayerScreen;
class Screen;
class SplashScreen;

// Builds every screen with the services it needs: the one place where screens are wired.
class ScreenFactory {
public:
    ScreenFactory(AppContext& context, PageStack& pages, AppSnackBar& snackBar);

    [[nodiscard]] PairingScreen* createPairingScreen();
    [[nodiscard]] PlayerScreen* createPlayerScreen();
    [[nodiscard]] SplashScreen* createSplash(Screen* firstScreen);

    // The content views of a player: one builder per content kind.
    [[nodiscard]] std::unique_ptr<ItemViewFactory> createItemViewFactory();

private:
    AppContext& m_context;
    PageStack& m_pages;
    AppSnackBar& m_snackBar;
};
