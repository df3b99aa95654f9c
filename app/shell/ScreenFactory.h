#pragma once

class AppContext;
class AppSnackBar;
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

private:
    AppContext& m_context;
    PageStack& m_pages;
    AppSnackBar& m_snackBar;
};
