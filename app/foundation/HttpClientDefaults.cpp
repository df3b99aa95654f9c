#include "foundation/HttpClientDefaults.h"

#include <QNetworkAccessManager>

void HttpClientDefaults::apply(QNetworkAccessManager& manager)
{
    // Qt keeps idle keep-alive connections by its own rules; the transfer time-out is the inactivity
    // limit that covers a connection that never comes up.
    manager.setTransferTimeout(kConnectionTimeoutMs);
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QNetworkAccessManager* DefaultNetworkAccessManagerFactory::create(QObject* parent)
{
    auto* manager = new QNetworkAccessManager(parent);
    HttpClientDefaults::apply(*manager);
    return manager;
}
