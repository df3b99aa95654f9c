#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

// Gives the page load of an embedded YouTube player its "Referer": the embed endpoint's origin. The
// player answers an embed without one with an error instead of the video, and the web view offers no
// other way to set a header on a navigation.
class EmbedRefererInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    EmbedRefererInterceptor(QString embedEndpoint, QString referer, QObject* parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // Main-frame loads of an address below the endpoint carry the referer; nothing else is touched.
    [[nodiscard]] bool appliesTo(const QUrl& url, bool mainFrame) const;

private:
    QString m_embedPrefix;
    QByteArray m_referer;
};
