#pragma once

#include "FakePlatform.h"

#include <QQmlApplicationEngine>
#include <QString>
#include <memory>

class AppContext;
class AppSnackBar;
class PageStack;
class QQuickWindow;
class RootApplication;
class ScreenFactory;
class WindowControl;

// The real QML root (Main.qml, its page stack, dialogs and snack bar) over fake platform services, for
// tests that look at views: push screens, resize the window, grab it to a picture.
class ScreenViewHarness {
public:
    // `window`: the window control the screens get instead of the fake (the host's real one, to see
    // what it does to the window).
    explicit ScreenViewHarness(WindowControl* window = nullptr);
    ~ScreenViewHarness();
    ScreenViewHarness(const ScreenViewHarness&) = delete;
    ScreenViewHarness& operator=(const ScreenViewHarness&) = delete;

    // Loads Main.qml; call after the first page is on the stack. False when the root failed.
    [[nodiscard]] bool load(int width, int height);
    void resize(int width, int height);
    // Lets pending transitions, layouts and frames finish (real time: these are the toolkit's own).
    void settle(int ms = 400);
    // Grabs the window into `fileName` below VELQUOR_SCREENSHOT_DIR; without that variable it only
    // grabs. Returns the picture's size, empty when the grab failed.
    QSize grab(const QString& fileName);

    [[nodiscard]] QQuickWindow* window() const;
    // The first item below the window whose objectName is `name`.
    [[nodiscard]] QObject* findItem(const QString& name) const;

    FakePlatform platform;
    std::unique_ptr<AppContext> context;
    PageStack* pages;
    AppSnackBar* snackBar;
    std::unique_ptr<ScreenFactory> screens;
    RootApplication* root;
    QQmlApplicationEngine engine;
};
