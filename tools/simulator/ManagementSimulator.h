#pragma once

#include "RecordedRequest.h"
#include "SimulatedResponse.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class QTcpServer;
class SimulatorConnection;

// A management server on loopback that speaks the player's whole REST protocol below "/api/v1"
// (pair, unpair, heartbeat, sync, check-update, OTA progress) and serves media files. Tests script it
// per case: which codes pair, the token, the revision and configuration it announces, and any fault on
// any route. It records every request it receives.
//
// Routes are answered in this order: a route handler, then a scripted response for the route, then the
// protocol behaviour below, then files, then 404.
class ManagementSimulator : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<SimulatedResponse(const RecordedRequest&)>;

    static inline const QString kApiRoot = QStringLiteral("/api/v1");
    static inline const QString kPairPath = QStringLiteral("/api/v1/device/pair");
    static inline const QString kUnpairPath = QStringLiteral("/api/v1/device/unpair");
    static inline const QString kHeartbeatPath = QStringLiteral("/api/v1/device/heartbeat");
    static inline const QString kSyncPath = QStringLiteral("/api/v1/device/sync");
    static inline const QString kCheckUpdatePath = QStringLiteral("/api/v1/app/check-update");
    static inline const QString kOtaProgressPath = QStringLiteral("/api/v1/device/ota/progress");

    explicit ManagementSimulator(QObject* parent = nullptr);
    ~ManagementSimulator() override;

    // Listens on a loopback address only (127.0.0.1 unless another 127.0.0.x is given, e.g. to stand
    // for a second host); port 0 picks a free one. Any other address is refused.
    [[nodiscard]] bool start(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    void stop();
    [[nodiscard]] bool isListening() const;
    [[nodiscard]] quint16 port() const;
    // "http://127.0.0.1:PORT" (or the address it was started on), what the player stores as its server
    // address.
    [[nodiscard]] QUrl baseUrl() const;
    [[nodiscard]] QString baseUrlText() const { return baseUrl().toString(); }
    // baseUrl + path, e.g. url("/media/a.png").
    [[nodiscard]] QUrl url(const QString& path) const;

    // --- Pairing
    // Codes compare as sent (the player upper-cases them). Default: "SC-DEMO".
    void setAcceptedPairingCodes(const QStringList& codes) { m_pairingCodes = codes; }
    [[nodiscard]] QStringList acceptedPairingCodes() const { return m_pairingCodes; }
    void setIssuedToken(const QString& token) { m_token = token; }
    [[nodiscard]] QString issuedToken() const { return m_token; }
    // The "message" of the 422 answer; an empty text sends a 422 without "message".
    void setPairingRejectionMessage(const QString& message) { m_rejectionMessage = message; }
    // When set (the default), device routes answer 401 unless "Authorization" carries the issued token.
    void setRequireToken(bool require) { m_requireToken = require; }
    // When cleared, device routes answer 404 as for a display removed from the control panel.
    void setDeviceKnown(bool known) { m_deviceKnown = known; }

    // --- Sync and updates
    void setConfiguration(const nlohmann::ordered_json& configuration, qint64 revision);
    void clearConfiguration() { m_configuration.reset(); }
    [[nodiscard]] const std::optional<nlohmann::ordered_json>& configuration() const
    {
        return m_configuration;
    }
    // Makes the configuration's screen one of a synchronised group whose timeline starts at
    // `referenceMs` (milliseconds since the epoch), and has the answers tell the server's time
    // (setTellsServerTime). Needs a configuration.
    void joinSyncGroup(qint64 referenceMs);
    // When set, heartbeat and sync answers carry "server_timestamp_ms" in "data", and a configuration
    // that has a "sync_group" gets it there too, written as the answer is made.
    void setTellsServerTime(bool tells) { m_tellsServerTime = tells; }
    // What the server's clock reads, in milliseconds since the epoch; the system's by default.
    void setServerClock(std::function<qint64()> nowMs) { m_serverClock = std::move(nowMs); }
    void setRevision(qint64 revision) { m_revision = revision; }
    [[nodiscard]] qint64 revision() const { return m_revision; }
    void setNeedsSync(bool needsSync) { m_needsSync = needsSync; }
    void setOtaUpdate(std::optional<nlohmann::ordered_json> command) { m_otaUpdate = std::move(command); }
    // The whole body of the check-update answer. Default: {"success": true, "has_update": false}.
    void setCheckUpdateResponse(const nlohmann::ordered_json& body) { m_checkUpdate = body; }

    // --- Faults and custom answers, per method and path (the path without query, e.g. kPairPath)
    // Replaces what the route answers. With `repeat` set the route goes back to normal after that many.
    void setRoute(const QByteArray& method, const QString& path, const SimulatedResponse& response);
    // Queues a further answer after the current scripted ones.
    void appendRoute(const QByteArray& method, const QString& path, const SimulatedResponse& response);
    void setRouteHandler(const QByteArray& method, const QString& path, Handler handler);
    void clearRoute(const QByteArray& method, const QString& path);
    void clearRoutes();

    // --- Files: in memory (any path) and from a directory served below "/media/"
    void addFile(const QString& path, const QByteArray& bytes, const QByteArray& contentType = {});
    void setMediaDirectory(const QString& directory) { m_mediaDirectory = directory; }
    // When cleared, files are always sent whole and no "Accept-Ranges" is announced, as by many servers
    // that cannot seek: a player that streams a file finds out only when it asks for a part. Set by
    // default.
    void setRangeRequests(bool answered) { m_rangeRequests = answered; }
    [[nodiscard]] bool answersRangeRequests() const { return m_rangeRequests; }
    [[nodiscard]] QStringList filePaths() const { return m_files.keys(); }

    // --- What the player sent
    [[nodiscard]] QList<RecordedRequest> requests() const { return m_requests; }
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString& path) const;
    [[nodiscard]] int requestCount(const QString& path) const
    {
        return static_cast<int>(requestsTo(path).size());
    }
    void clearRequests() { m_requests.clear(); }
    // Connections accepted since start.
    [[nodiscard]] int connectionCount() const { return m_connectionCount; }
    // Cuts every open connection at once.
    void dropConnections();
    // Sends the next piece of every held answer (SimulatedResponse::held); how many connections sent one.
    int releasePiece();
    // Open connections whose answer has stopped for now (never sent, stalled for ever or held) with
    // everything sent so far handed to the network: on loopback it is in the player's socket.
    [[nodiscard]] int waitingConnectionCount() const;

    // Content type by file name.
    [[nodiscard]] static QByteArray contentTypeFor(const QString& path);
    // The file answer for a request: whole, or the range it asks for (206), or 416 past the end; always
    // whole when range requests are off.
    [[nodiscard]] SimulatedResponse serveBytes(const RecordedRequest& request, const QByteArray& bytes,
                                               const QByteArray& contentType) const;

signals:
    void requestReceived(const RecordedRequest& request);
    // An answer went out whole: when its request had been read and when the last byte was handed to the
    // socket, in nanoseconds of the machine's monotonic clock (std::chrono::steady_clock).
    void requestAnswered(const RecordedRequest& request, int status, qint64 receivedNs, qint64 answeredNs);

private:
    struct File {
        QByteArray bytes;
        QByteArray contentType;
    };
    [[nodiscard]] SimulatedResponse answer(const RecordedRequest& request);
    [[nodiscard]] std::optional<SimulatedResponse> scripted(const QString& key);
    [[nodiscard]] std::optional<SimulatedResponse> protocolAnswer(const RecordedRequest& request);
    [[nodiscard]] std::optional<SimulatedResponse> fileAnswer(const RecordedRequest& request) const;
    [[nodiscard]] SimulatedResponse pair(const RecordedRequest& request) const;
    [[nodiscard]] bool authorised(const RecordedRequest& request) const;
    [[nodiscard]] static QString routeKey(const QByteArray& method, const QString& path);

    QTcpServer* m_server;
    QList<SimulatorConnection*> m_connections;
    int m_connectionCount = 0;
    QList<RecordedRequest> m_requests;

    QStringList m_pairingCodes{QStringLiteral("SC-DEMO")};
    QString m_token = QStringLiteral("sim-device-token-0001");
    QString m_rejectionMessage = QStringLiteral("رمز الاقتران غير صحيح أو منتهي الصلاحية");
    bool m_requireToken = true;
    bool m_deviceKnown = true;

    std::optional<nlohmann::ordered_json> m_configuration;
    qint64 m_revision = 1;
    bool m_needsSync = false;
    bool m_tellsServerTime = false;
    std::function<qint64()> m_serverClock;
    std::optional<nlohmann::ordered_json> m_otaUpdate;
    nlohmann::ordered_json m_checkUpdate;

    QHash<QString, QList<SimulatedResponse>> m_routes;
    QHash<QString, Handler> m_handlers;
    QHash<QString, File> m_files;
    QString m_mediaDirectory;
    bool m_rangeRequests = true;
};
