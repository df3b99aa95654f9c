#include "media/web/WebProfile.h"

#include "foundation/Log.h"
#include "media/web/EmbedRefererInterceptor.h"

#include <QDir>
#include <QQuickWebEngineProfile>
#include <QWebEngineCookieStore>

WebProfile::WebProfile(QString storageFolder, QString cacheFolder, QString embedEndpoint,
                       QString embedReferer, QObject* parent)
    : QObject(parent)
    , m_storageFolder(std::move(storageFolder))
    , m_cacheFolder(std::move(cacheFolder))
    , m_embedEndpoint(std::move(embedEndpoint))
    , m_embedReferer(std::move(embedReferer))
{
}

WebProfile::~WebProfile() = default;

QQuickWebEngineProfile* WebProfile::profile()
{
    if (m_profile)
        return m_profile;
    m_profile = new QQuickWebEngineProfile(this);
    if (m_storageFolder.isEmpty() || m_cacheFolder.isEmpty()) {
        // No folder of our own to keep it in: nothing persists rather than something in a shared place.
        m_profile->setOffTheRecord(true);
    } else {
        QDir().mkpath(m_storageFolder);
        QDir().mkpath(m_cacheFolder);
        m_profile->setStorageName(QStringLiteral("velquor"));
        m_profile->setOffTheRecord(false);
        m_profile->setPersistentStoragePath(m_storageFolder);
        m_profile->setCachePath(m_cacheFolder);
        m_profile->setHttpCacheType(QQuickWebEngineProfile::DiskHttpCache);
        m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::ForcePersistentCookies);
    }
    m_profile->setHttpUserAgent(kUserAgent);
    m_interceptor = new EmbedRefererInterceptor(m_embedEndpoint, m_embedReferer, this);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    return m_profile;
}

void WebProfile::clear()
{
    if (m_profile) {
        m_profile->clearHttpCache();
        if (QWebEngineCookieStore* cookies = m_profile->cookieStore())
            cookies->deleteAllCookies();
    }
    if (m_storageFolder.isEmpty() || m_cacheFolder.isEmpty())
        return;
    // Local storage, IndexedDB and the rest of the pages' stores have no clearing call: their folders go.
    const QDir folder(m_storageFolder);
    const QStringList stores = {QStringLiteral("Local Storage"),   QStringLiteral("IndexedDB"),
                                QStringLiteral("Session Storage"), QStringLiteral("Service Worker"),
                                QStringLiteral("databases"),       QStringLiteral("File System")};
    for (const QString& store : stores) {
        QDir dir(folder.filePath(store));
        if (dir.exists())
            dir.removeRecursively();
    }
    // Without a running profile nothing holds the files: the whole folders go.
    if (!m_profile) {
        QDir(m_storageFolder).removeRecursively();
        QDir(m_cacheFolder).removeRecursively();
    }
    Log::write(u"WebViewSignage", QStringLiteral("Web profile cleared"));
}
