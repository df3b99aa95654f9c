#include "server/ApiService.h"

#include "DeploymentSettings.h"
#include "foundation/Log.h"
#include "foundation/PoolPoisoning.h"
#include "platform/PackageInfo.h"
#include "platform/PreferenceStore.h"
#include "state/DeviceIdentity.h"
#include "state/DeviceTokenStore.h"
#include "state/PreferenceKeys.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

ApiService::ApiService(PreferenceStore& preferences, DeviceTokenStore& tokens, DeviceIdentity& identity,
                       PackageInfo& packageInfo, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_tokens(tokens)
    , m_identity(identity)
    , m_packageInfo(packageInfo)
    , m_clock(clock)
    , m_network(createNetwork())
    , m_currentBaseUrl(DeploymentSettings::defaultServerBaseUrl())
{
}

ApiService::~ApiService() = default;

QNetworkAccessManager* ApiService::createNetwork()
{
    // Parented to the service. Both the constructor and the pool reset come through here, so a
    // replacement manager gets the same settings as the first.
    auto* network = new QNetworkAccessManager(this);
    // Our own time-outs run on the Clock; Qt's inactivity timer would race them.
    network->setTransferTimeout(0);
    // Redirects are followed by ApiRequest, which keeps the token within the server's origin.
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return network;
}

QString ApiService::normalizedAddress(const QString& typed)
{
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    QString address = typed.trimmed();
    // Spaces must go before slashes, because the pattern matches only at the very end: " panel// "
    // becomes "panel//" and then "panel".
    address.remove(trailingSlashes);
    return address;
}

QString ApiService::loadServerBaseUrl()
{
    const auto stored = m_preferences.value(PreferenceKeys::serverBaseUrl);
    const QString text = stored ? stored->toString() : QString();
    // A missing or blank preference yields the default without storing it, so a later change of
    // the default still reaches this device.
    if (text.trimmed().isEmpty()) {
        m_currentBaseUrl = DeploymentSettings::defaultServerBaseUrl();
        return m_currentBaseUrl;
    }
    const QString address = normalizedAddress(text);
    const QUrl url(address);
    // Hosts are compared in lower case because host names ignore case. Writing the default back
    // means the next load no longer meets the legacy host.
    if (url.isValid() && url.host().toLower() == DeploymentSettings::legacyServerHost().toLower()) {
        m_currentBaseUrl = DeploymentSettings::defaultServerBaseUrl();
        m_preferences.setValue(PreferenceKeys::serverBaseUrl, m_currentBaseUrl);
        return m_currentBaseUrl;
    }
    m_currentBaseUrl = address;
    return m_currentBaseUrl;
}

void ApiService::saveServerBaseUrl(const QString& typed)
{
    QString address = normalizedAddress(typed);
    if (!address.startsWith(u"http://") && !address.startsWith(u"https://"))
        address.prepend(u"https://");
    const bool changed = address != m_currentBaseUrl;
    m_currentBaseUrl = address;
    m_preferences.setValue(PreferenceKeys::serverBaseUrl, address);
    Log::write(u"ApiService", QStringLiteral("Setting changed: server address ") + address);
    if (changed)
        emit serverBaseUrlChanged();
}

void ApiService::resetConnectionPool()
{
    QNetworkAccessManager* old = m_network;
    // The new manager is in place before anything is aborted, so a request sent in response to an
    // abort uses the fresh pool, and the isRunningOn(old) test leaves it alone.
    m_network = createNetwork();
    // Iterates over a copy, since an aborted request that finishes leads to onRequestFinished(),
    // which edits m_inFlight.
    const QList<QPointer<ApiRequest>> running = m_inFlight;
    for (const QPointer<ApiRequest>& guarded : running) {
        // Take the pointer once: testing the guard and then calling through it would read it twice.
        ApiRequest* request = guarded.data();
        if (request && request->isRunningOn(old))
            request->abortForPoolReset();
    }
    old->clearConnectionCache();
    // Deletion waits for the event loop because this method can run inside the finished handler of
    // a request.
    old->deleteLater();
    Log::write(u"ApiService", QStringLiteral("Connection pool reset cleanly"));
    emit connectionPoolReset();
}

int ApiService::requestsInFlight() const
{
    // A QPointer turns null when its request is destroyed. Such entries linger until the next
    // request finishes, so they are left out of the count.
    return static_cast<int>(
        std::count_if(m_inFlight.begin(), m_inFlight.end(),
                      [](const QPointer<ApiRequest>& request) { return !request.isNull(); }));
}

ApiRequest* ApiService::pairDevice(const nlohmann::ordered_json& body)
{
    return start(QStringLiteral("POST"), QStringLiteral("/device/pair"), {}, body);
}

ApiRequest* ApiService::unpairDevice()
{
    // No body at all, as opposed to an empty JSON object: dispatch() then sets no content type and
    // passes empty bytes.
    return start(QStringLiteral("POST"), QStringLiteral("/device/unpair"), {}, std::nullopt);
}

ApiRequest* ApiService::sendHeartbeat(const nlohmann::ordered_json& body)
{
    return start(QStringLiteral("POST"), QStringLiteral("/device/heartbeat"), {}, body);
}

ApiRequest* ApiService::fetchConfiguration(qint64 revision)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("revision"), QString::number(revision));
    return start(QStringLiteral("GET"), QStringLiteral("/device/sync"), query, std::nullopt);
}

ApiRequest* ApiService::checkForUpdateRequest(int versionCode)
{
    // The same number goes out under both names: 42 gives version_code=42 and
    // current_version_code=42.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("version_code"), QString::number(versionCode));
    query.addQueryItem(QStringLiteral("current_version_code"), QString::number(versionCode));
    return start(QStringLiteral("GET"), QStringLiteral("/app/check-update"), query, std::nullopt);
}

ApiRequest* ApiService::postOtaProgress(const nlohmann::ordered_json& body)
{
    return start(QStringLiteral("POST"), QStringLiteral("/device/ota/progress"), {}, body);
}

ApiRequest* ApiService::start(const QString& method, const QString& path, const QUrlQuery& query,
                              std::optional<nlohmann::ordered_json> body)
{
    // The stored address is read for every request, so the server address page takes effect at once.
    const QString base = loadServerBaseUrl();
    // The base has no trailing slash, while the prefix and the path each begin with one, so the
    // parts join with single slashes, as in /api/v1/device/pair.
    QUrl url(base + kApiPrefix + path);
    if (!query.isEmpty())
        url.setQuery(query);

    auto* request = new ApiRequest(m_clock, method, url, {kConnectTimeoutMs, kReceiveTimeoutMs}, this);
    // Registered and connected before the address check, so a request that fails there is also
    // cleaned up by onRequestFinished().
    m_inFlight.append(request);
    connect(request, &ApiRequest::finished, this, [this, request] { onRequestFinished(request); });

    const QString scheme = url.scheme().toLower();
    // An address stored without a scheme or host, or with a scheme such as ftp, ends here as a
    // failed request; callers get a request object either way and need no null check.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        request->failBeforeSending(RequestFailureKind::other,
                                   QStringLiteral("Invalid server address: ") + base);
        return request;
    }
    // The body moves into the callback because start() may have returned by the time the token
    // arrives. The request can also have ended by then, hence the test before sending.
    m_tokens.readDeviceToken(request, [this, request, body = std::move(body)](const QString& token) {
        if (!request->isFinished())
            dispatch(request, token, body);
    });
    return request;
}

void ApiService::dispatch(ApiRequest* request, const QString& token,
                          const std::optional<nlohmann::ordered_json>& body)
{
    QNetworkRequest http(request->url());
    http.setRawHeader("Accept", "application/json");
    // Without a token the header is left out, not sent empty.
    if (!token.isEmpty())
        http.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // The version text is read from the package once and kept in the identity; while the read
    // fails, each request tries again and goes out without the version header.
    if (m_identity.appVersionText().isEmpty()) {
        if (const auto facts = m_packageInfo.read())
            m_identity.setAppVersionText(facts->versionText());
    }
    if (!m_identity.appVersionText().isEmpty())
        http.setRawHeader("X-App-Version", m_identity.appVersionText().toUtf8());
    if (!m_identity.deviceUuid().isEmpty())
        http.setRawHeader("X-Device-UUID", m_identity.deviceUuid().toUtf8());
    // The protocol is stateless: no cookies kept or sent.
    http.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QByteArray bytes;
    if (body) {
        http.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // The replace handler substitutes invalid UTF-8 in strings, where the default handler
        // would throw.
        bytes = QByteArray::fromStdString(
            body->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
    // m_network is looked up only now, so a request that waited for its token during a pool reset
    // goes out on the new manager.
    request->send(*m_network, http, bytes);
}

void ApiService::onRequestFinished(ApiRequest* request)
{
    // Removed first, so that a reset triggered below does not consider the finished request again.
    // The second call sweeps out entries whose request was destroyed.
    m_inFlight.removeAll(request);
    m_inFlight.removeAll(nullptr);
    const RequestFailure* failure = request->failure();
    if (!failure)
        return;
    // A pooled connection that went out of step poisons every request after it; drop the pool.
    const QString text = failure->cause.isEmpty() ? failure->text() : failure->cause;
    if (isPoolPoisoningText(text))
        resetConnectionPool();
}
