#pragma once

#include "screens/ErrorDetailsOpener.h"

#include <QString>
#include <functional>
#include <memory>

class AppContext;
class AppSnackBar;
class Dialog;
class ItemViewFactory;
class PageStack;
class PairingScreen;
class PlayerScreen;
class Screen;
class ServerAddressDialog;
class SettingsPanel;
class SplashScreen;
struct UpdateInfo;

// Builds every screen with the services it needs: the one place where screens are wired.
class ScreenFactory {
public:
    ScreenFactory(AppContext& context, PageStack& pages, AppSnackBar& snackBar);

    // The player for a paired display, the pairing screen otherwise.
    [[nodiscard]] Screen* createFirstScreen(bool hasDeviceToken);
    [[nodiscard]] PairingScreen* createPairingScreen();
    [[nodiscard]] PlayerScreen* createPlayerScreen();
    [[nodiscard]] SplashScreen* createSplash(Screen* firstScreen);
    // `canGoBack`: pushed over another screen (cancel shown, a save returns there); otherwise it stands
    // in for the player and a save leads to a new pairing screen.
    [[nodiscard]] ServerAddressDialog* createServerAddressPage(bool canGoBack);
    // The technician's panel of a paired display; `leaveToPairing` is the player's way out after an
    // unpairing.
    [[nodiscard]] SettingsPanel* createSettingsPanel(std::function<void()> leaveToPairing);
    [[nodiscard]] Dialog* createUpdateDialog(const UpdateInfo& release);

    // The content views of a player: one builder per content kind.
    [[nodiscard]] std::unique_ptr<ItemViewFactory> createItemViewFactory();

private:
    // Empties every cache of the player: the media files and the decoded pictures (the media cache tells
    // the image loader). Answers the freed megabytes.
    [[nodiscard]] QString clearCaches();
    // Opens the error details dialog over an operator screen.
    [[nodiscard]] ErrorDetailsOpener errorDetailsOpener();

    AppContext& m_context;
    PageStack& m_pages;
    AppSnackBar& m_snackBar;
};
