#pragma once

#include "platform/WebViewEngine.h"

class FakeWebViewEngine : public WebViewEngine {
public:
    [[nodiscard]] bool isRegistered() const override { return registered; }
    bool registerSystemWebView(QString* error) override
    {
        ++registerCalls;
        if (failure.isEmpty()) {
            registered = true;
            return true;
        }
        if (error)
            *error = failure;
        return false;
    }

    bool registered = false;
    QString failure;
    int registerCalls = 0;
};
