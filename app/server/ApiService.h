#pragma once

#include "server/ApiRequest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <nlohmann/json.hpp>
#include <optional>

class Clock;
class DeviceIdentity;
class DeviceTokenStore;
class PackageInfo;
class PreferenceStore;
class QNetworkAccessManager;

// The player's one client of the management server. Owns the server base URL, the connection pool and
// the headers that identify the device on every request.
//
// Every operation returns a running ApiRequest (owned by the service until it finishes, then it deletes
// itself); connect to its `finished` and read `response()` or `failure()` there:
//
//     ApiRequest* request = api.sendHeartbeat(body);
//     connect(request, &ApiRequest::finished, this, [this, request] {
//         if (const RequestFailure* failure = request->failure()) ... else use request->response()->body;
//     });
//
// Each request reads the stored address, the device token and the identity afresh, so a change made a
// moment ago applies to the next request.
class ApiService : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kReceiveTimeoutMs = 15000;
    static inline const QString kApiPrefix = QStringLiteral("/api/v1");

    ApiService(PreferenceStore& preferences, DeviceTokenStore& tokens, DeviceIdentity& identity,
               PackageInfo& packageInfo, Clock& clock, QObject* parent = nullptr);
    ~ApiService() override;

    // The stored address (trimmed, without trailing "/"), or the default; a stored legacy host is
    // replaced by the default and written back.
    QString loadServerBaseUrl();
    // Stores the typed address, with "https://" added when it has no scheme; serverBaseUrlChanged when
    // it is another address than the one in use.
    void saveServerBaseUrl(const QString& typed);
    [[nodiscard]] QString currentServerBaseUrl() const { return m_currentBaseUrl; }

    // Drops every pooled connection, including those in use (their requests fail as connectionFailed),
    // and starts a fresh pool for the next request.
    void resetConnectionPool();

    // The protocol. Bodies are JSON objects; see the callers for their members.
    [[nodiscard]] ApiRequest* pairDevice(const nlohmann::ordered_json& body);
    [[nodiscard]] ApiRequest* unpairDevice();
    [[nodiscard]] ApiRequest* sendHeartbeat(const nlohmann::ordered_json& body);
    [[nodiscard]] ApiRequest* fetchConfiguration(qint64 revision);
    [[nodiscard]] ApiRequest* checkForUpdateRequest(int versionCode);
    [[nodiscard]] ApiRequest* postOtaProgress(const nlohmann::ordered_json& body);

    // Requests sent and not yet finished.
    [[nodiscard]] int requestsInFlight() const;

    [[nodiscard]] static QString normalizedAddress(const QString& typed);

signals:
    void connectionPoolReset();
    // The operator stored another server address; the next request goes there.
    void serverBaseUrlChanged();

private:
    [[nodiscard]] ApiRequest* start(const QString& method, const QString& path, const QUrlQuery& query,
                                    std::optional<nlohmann::ordered_json> body);
    void dispatch(ApiRequest* request, const QString& token,
                  const std::optional<nlohmann::ordered_json>& body);
    void onRequestFinished(ApiRequest* request);
    [[nodiscard]] QNetworkAccessManager* createNetwork();

    PreferenceStore& m_preferences;
    DeviceTokenStore& m_tokens;
    DeviceIdentity& m_identity;
    PackageInfo& m_packageInfo;
    Clock& m_clock;
    QNetworkAccessManager* m_network;
    QString m_currentBaseUrl;
    QList<QPointer<ApiRequest>> m_inFlight;
};
