#include "media/web/EmbedRefererInterceptor.h"

#include <QUrl>

EmbedRefererInterceptor::EmbedRefererInterceptor(QString embedEndpoint, QString referer, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_embedPrefix(QUrl(embedEndpoint).adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString() +
                    QStringLiteral("/embed/"))
    , m_referer(referer.toUtf8())
{
}

bool EmbedRefererInterceptor::appliesTo(const QUrl& url, bool mainFrame) const
{
    return mainFrame && url.toString().startsWith(m_embedPrefix, Qt::CaseInsensitive);
}

void EmbedRefererInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (appliesTo(info.requestUrl(), info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame))
        info.setHttpHeader("Referer", m_referer);
}
