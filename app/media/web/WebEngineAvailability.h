#pragma once

#include <QString>
#include <optional>

class WebViewEngine;

// Whether web views can be made in this process. Asked by the first web view and answered once: the
// engine is registered when it is not yet, one more attempt follows a failure, and the answer stands for
// the life of the process (the engine cannot be brought in later; it needs a restart).
class WebEngineAvailability {
public:
    explicit WebEngineAvailability(WebViewEngine& engine);

    [[nodiscard]] bool ensureAvailable();

    // The error view's message when no engine could be had.
    [[nodiscard]] static QString unavailableMessage();

private:
    WebViewEngine& m_engine;
    std::optional<bool> m_available;
};
