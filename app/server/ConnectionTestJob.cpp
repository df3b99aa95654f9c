/*
 * Sends one POST to the pairing path of a typed address and reduces the outcome to a yes or no.
 * The constructor only builds the URL and a private network manager; start() checks the URL and
 * hands the request to ApiRequest, whose finished signal leads through the lambda into finish().
 * Both start() and finish() are guarded by a flag, so a second call does nothing.
 */
#include "server/ConnectionTestJob.h"

#include "server/ApiRequest.h"
#include "server/ApiService.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

ConnectionTestJob::ConnectionTestJob(Clock& clock, QString address, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_url(ApiService::normalizedAddress(address) + ApiService::kApiPrefix + QStringLiteral("/device/pair"))
    , m_network(new QNetworkAccessManager(this))
{
    // Zero switches off Qt's own transfer timeout, leaving the two limits passed to ApiRequest in
    // start() to decide.
    m_network->setTransferTimeout(0);
    // ApiRequest follows redirects within the origin itself.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ConnectionTestJob::~ConnectionTestJob()
{
    m_network->clearConnectionCache();
}

void ConnectionTestJob::start()
{
    if (m_started)
        return;
    m_started = true;
    auto* request =
        new ApiRequest(m_clock, QStringLiteral("POST"), m_url, {kConnectTimeoutMs, kReceiveTimeoutMs}, this);
    // Connected before the URL check, so a failure raised there also ends in finish().
    connect(request, &ApiRequest::finished, this, [this, request] {
        if (const RequestFailure* failure = request->failure()) {
            m_failure = *failure;
            // A 404 gives reachable true with m_failure set; a failure without a response gives
            // false.
            finish(failure->response.has_value()); // any HTTP answer means the server is there
        } else {
            finish(true);
        }
    });
    // No scheme is added: an address typed without one is tried as it is, and fails.
    const QString scheme = m_url.scheme().toLower();
    if (!m_url.isValid() || m_url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        request->failBeforeSending(RequestFailureKind::other,
                                   QStringLiteral("Invalid server address: ") + m_url.toString());
        return;
    }
    QNetworkRequest http(m_url);
    http.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    http.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request->send(*m_network, http, QByteArrayLiteral("{}"));
}

void ConnectionTestJob::finish(bool reachable)
{
    if (m_finished)
        return;
    m_finished = true;
    m_reachable = reachable;
    // The test's own connections go with it.
    m_network->clearConnectionCache();
    emit finished();
    // Deferred, because this runs inside a signal of the child request and slots of finished may
    // still read the result.
    deleteLater();
}
