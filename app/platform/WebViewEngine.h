#pragma once

#include <QString>

// The engine behind web and YouTube content.
class WebViewEngine {
public:
    virtual ~WebViewEngine() = default;

    [[nodiscard]] virtual bool isRegistered() const = 0;
    // Registers the system's web view; false with `error` filled when that is not possible.
    virtual bool registerSystemWebView(QString* error) = 0;
};
