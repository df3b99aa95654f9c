/*
 * Sends the unpair request, waits for it to end in whatever way, then has the token store clear
 * the token and finishes from the store's callback.
 */
#include "server/UnpairJob.h"

#include "server/ApiRequest.h"
#include "server/ApiService.h"
#include "state/DeviceTokenStore.h"

UnpairJob::UnpairJob(ApiService& api, DeviceTokenStore& tokens, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_tokens(tokens)
{
}

void UnpairJob::start()
{
    if (m_started)
        return;
    m_started = true;
    ApiRequest* request = m_api.unpairDevice();
    connect(request, &ApiRequest::finished, this, [this, request] {
        // No network, 401, 404 or a time-out: the display unpairs locally all the same.
        m_acknowledged = request->succeeded();
        clearToken();
    });
}

void UnpairJob::clearToken()
{
    m_tokens.clearDeviceToken(this, [this] {
        // The job still exists while directly connected slots run, so they can read
        // `serverAcknowledged()`.
        emit finished();
        deleteLater();
    });
}
