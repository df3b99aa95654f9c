#pragma once

#include <QString>
#include <QUrl>

// What WebViewSignage asks of the web view it drives: the view itself is the engine's (QML), this is its
// face towards the view's logic, and a fake in tests.
class WebPage {
public:
    virtual ~WebPage() = default;

    virtual void loadUrl(const QUrl& url) = 0;
    // Without a base address.
    virtual void loadHtml(const QString& html) = 0;
    virtual void reload() = 0;
    // Abandons the load in progress.
    virtual void stop() = 0;
    // Runs a script in the page; its result and errors are ignored.
    virtual void runScript(const QString& script) = 0;
};
