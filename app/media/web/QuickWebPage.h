#pragma once

#include "media/web/WebPage.h"

#include <QPointer>

// A WebEngineView of the page's QML, driven through its invokable methods (the view's C++ class is not
// public API).
class QuickWebPage : public WebPage {
public:
    explicit QuickWebPage(QObject* view);

    void loadUrl(const QUrl& url) override;
    void loadHtml(const QString& html) override;
    void reload() override;
    void stop() override;
    void runScript(const QString& script) override;

private:
    QPointer<QObject> m_view;
};
