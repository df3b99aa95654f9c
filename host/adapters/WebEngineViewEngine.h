#pragma once

#include "platform/WebViewEngine.h"

#include <QByteArray>

// Qt WebEngine behind web and YouTube items. Its set-up must happen before the application object
// exists, so the host's main calls initializeBeforeApplication() first; registering later can only
// report whether that happened.
class WebEngineViewEngine : public WebViewEngine {
public:
    static void initializeBeforeApplication();

    [[nodiscard]] bool isRegistered() const override;
    bool registerSystemWebView(QString* error) override;

    // Chromium flags with the switches of unattended playback added (autoplay with sound, no throttling
    // of pages and windows the engine thinks in the background); flags already set by the operator stay.
    [[nodiscard]] static QByteArray chromiumFlagsForSignage(const QByteArray& existing);
};
