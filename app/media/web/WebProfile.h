#pragma once

#include <QObject>
#include <QString>
#include <memory>

class EmbedRefererInterceptor;
class QQuickWebEngineProfile;

// The player's own web profile, shared by every web view: cookies, local storage and the HTTP cache live
// in a folder of the player's data folder and survive restarts; every page sees the desktop user agent.
// Made on first use, since the engine must be running first.
class WebProfile : public QObject {
    Q_OBJECT
public:
    // The user agent of a desktop browser, on every platform: pages then serve their full desktop
    // layouts and players.
    static inline const QString kUserAgent =
        QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/124.0.0.0 Safari/537.36");

    // `storageFolder`: where the profile keeps cookies and the pages' stores (a folder of its own below the
    // data folder); `cacheFolder`: its HTTP cache (below the player's cache folder).
    WebProfile(QString storageFolder, QString cacheFolder, QString embedEndpoint, QString embedReferer,
               QObject* parent = nullptr);
    ~WebProfile() override;

    [[nodiscard]] QQuickWebEngineProfile* profile();
    [[nodiscard]] const QString& storageFolder() const { return m_storageFolder; }

    // Forgets cookies, the HTTP cache and the pages' stored data. Data a page holds in memory stays until
    // the page goes; the stored copy is gone for the next start.
    void clear();

private:
    QString m_storageFolder;
    QString m_cacheFolder;
    QString m_embedEndpoint;
    QString m_embedReferer;
    QQuickWebEngineProfile* m_profile = nullptr;
    EmbedRefererInterceptor* m_interceptor = nullptr;
};
