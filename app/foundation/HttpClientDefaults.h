#pragma once

#include <QQmlNetworkAccessManagerFactory>

class QNetworkAccessManager;

// Defaults for every HTTP client the process creates, including the ones QML makes for images. Clients
// with their own time-outs (the server client, the media downloader) set them afterwards.
class HttpClientDefaults {
public:
    static constexpr int kIdleConnectionTimeoutMs = 2000;
    static constexpr int kConnectionTimeoutMs = 15000;

    static void apply(QNetworkAccessManager& manager);
};

class DefaultNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override;
};
