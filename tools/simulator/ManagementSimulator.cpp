#include "ManagementSimulator.h"

#include "SimulatorConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMimeDatabase>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

using nlohmann::ordered_json;

namespace {

QString toText(const ordered_json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

SimulatedResponse jsonAnswer(int status, const ordered_json& body)
{
    return SimulatedResponse::json(status, body);
}

} // namespace

ManagementSimulator::ManagementSimulator(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_checkUpdate({{"success", true}, {"has_update", false}, {"should_force_update", false}})
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            auto* connection = new SimulatorConnection(
                socket, ++m_connectionCount,
                [this](const RecordedRequest& request) { return answer(request); }, this);
            m_connections.append(connection);
            connect(connection, &SimulatorConnection::answered, this, &ManagementSimulator::requestAnswered);
            connect(connection, &SimulatorConnection::closed, this, [this, connection] {
                m_connections.removeOne(connection);
                connection->deleteLater();
            });
        }
    });
}

ManagementSimulator::~ManagementSimulator()
{
    stop();
}

bool ManagementSimulator::start(quint16 port, const QHostAddress& address)
{
    if (!address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    // A fleet of displays may knock at once: the kernel holds their connections until they are taken,
    // as in front of a real server, instead of dropping them beyond Qt's default of 50.
    m_server->setListenBacklogSize(4096);
    return m_server->listen(address, port);
}

void ManagementSimulator::stop()
{
    m_server->close();
    dropConnections();
}

void ManagementSimulator::dropConnections()
{
    const QList<SimulatorConnection*> open = m_connections;
    for (SimulatorConnection* connection : open)
        connection->closeNow();
}

int ManagementSimulator::releasePiece()
{
    int released = 0;
    const QList<SimulatorConnection*> open = m_connections;
    for (SimulatorConnection* connection : open)
        released += connection->releasePiece() ? 1 : 0;
    return released;
}

int ManagementSimulator::waitingConnectionCount() const
{
    return static_cast<int>(std::count_if(m_connections.begin(), m_connections.end(),
                                          [](const SimulatorConnection* c) { return c->isWaiting(); }));
}

bool ManagementSimulator::isListening() const
{
    return m_server->isListening();
}

quint16 ManagementSimulator::port() const
{
    return m_server->serverPort();
}

QUrl ManagementSimulator::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_server->isListening() ? m_server->serverAddress().toString() : QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

QUrl ManagementSimulator::url(const QString& path) const
{
    return QUrl(baseUrlText() + path);
}

void ManagementSimulator::setConfiguration(const ordered_json& configuration, qint64 revision)
{
    m_configuration = configuration;
    m_revision = revision;
}

void ManagementSimulator::joinSyncGroup(qint64 referenceMs)
{
    if (!m_configuration)
        return;
    (*m_configuration)["sync_group"] = {{"id", 1},
                                        {"name", "Simulated group"},
                                        {"is_synchronized", true},
                                        {"sync_mode", "timeline"},
                                        {"sync_reference_timestamp", referenceMs},
                                        {"server_timestamp_ms", 0},
                                        {"screens_count", 2}};
    m_tellsServerTime = true;
}

QString ManagementSimulator::routeKey(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method.toUpper()) + u' ' + path;
}

void ManagementSimulator::setRoute(const QByteArray& method, const QString& path,
                                   const SimulatedResponse& response)
{
    m_routes.insert(routeKey(method, path), {response});
}

void ManagementSimulator::appendRoute(const QByteArray& method, const QString& path,
                                      const SimulatedResponse& response)
{
    m_routes[routeKey(method, path)].append(response);
}

void ManagementSimulator::setRouteHandler(const QByteArray& method, const QString& path, Handler handler)
{
    m_handlers.insert(routeKey(method, path), std::move(handler));
}

void ManagementSimulator::clearRoute(const QByteArray& method, const QString& path)
{
    m_routes.remove(routeKey(method, path));
    m_handlers.remove(routeKey(method, path));
}

void ManagementSimulator::clearRoutes()
{
    m_routes.clear();
    m_handlers.clear();
}

void ManagementSimulator::addFile(const QString& path, const QByteArray& bytes, const QByteArray& contentType)
{
    m_files.insert(path, {bytes, contentType.isEmpty() ? contentTypeFor(path) : contentType});
}

QList<RecordedRequest> ManagementSimulator::requestsTo(const QString& path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

QByteArray ManagementSimulator::contentTypeFor(const QString& path)
{
    static const QMimeDatabase database;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The few the player cares about, fixed so they do not depend on the host's MIME tables.
    static const QHash<QString, QByteArray> known = {
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("webp"), "image/webp"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("mp4"), "video/mp4"},
        {QStringLiteral("webm"), "video/webm"},
        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("m3u8"), "application/vnd.apple.mpegurl"},
        {QStringLiteral("ts"), "video/mp2t"},
        {QStringLiteral("json"), "application/json"},
        {QStringLiteral("html"), "text/html; charset=utf-8"},
        {QStringLiteral("txt"), "text/plain; charset=utf-8"},
    };
    if (const auto it = known.constFind(suffix); it != known.cend())
        return *it;
    return database.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
}

SimulatedResponse ManagementSimulator::answer(const RecordedRequest& request)
{
    m_requests.append(request);
    emit requestReceived(request);

    const QString key = routeKey(request.method, request.path);
    if (const auto handler = m_handlers.constFind(key); handler != m_handlers.cend())
        return (*handler)(request);
    if (auto response = scripted(key))
        return *response;
    if (auto response = protocolAnswer(request))
        return *response;
    if (auto response = fileAnswer(request))
        return *response;
    return jsonAnswer(404, {{"success", false}, {"message", "Not found"}});
}

std::optional<SimulatedResponse> ManagementSimulator::scripted(const QString& key)
{
    auto it = m_routes.find(key);
    if (it == m_routes.end() || it->isEmpty())
        return std::nullopt;
    SimulatedResponse& front = it->first();
    SimulatedResponse response = front;
    if (front.repeat > 0 && --front.repeat == 0) {
        it->removeFirst();
        if (it->isEmpty())
            m_routes.erase(it);
    }
    return response;
}

bool ManagementSimulator::authorised(const RecordedRequest& request) const
{
    if (!m_requireToken)
        return true;
    return request.header("authorization") == "Bearer " + m_token.toUtf8();
}

std::optional<SimulatedResponse> ManagementSimulator::protocolAnswer(const RecordedRequest& request)
{
    const QString& path = request.path;
    const bool post = request.method == "POST";
    const bool get = request.method == "GET";
    if (path == kPairPath)
        return post ? pair(request) : jsonAnswer(405, {{"message", "Method not allowed"}});
    if (path == kCheckUpdatePath) {
        if (!get)
            return jsonAnswer(405, {{"message", "Method not allowed"}});
        return jsonAnswer(200, m_checkUpdate);
    }
    const bool deviceRoute =
        path == kUnpairPath || path == kHeartbeatPath || path == kSyncPath || path == kOtaProgressPath;
    if (!deviceRoute)
        return std::nullopt;
    if (!authorised(request))
        return jsonAnswer(401, {{"message", "Unauthenticated."}});
    if (!m_deviceKnown)
        return jsonAnswer(404, {{"success", false}, {"message", "Device not found"}});

    if (path == kSyncPath) {
        if (!get)
            return jsonAnswer(405, {{"message", "Method not allowed"}});
        ordered_json data = {{"revision", m_revision}};
        if (m_configuration)
            data["configuration"] = *m_configuration;
        if (m_tellsServerTime) {
            const qint64 now = m_serverClock ? m_serverClock() : QDateTime::currentMSecsSinceEpoch();
            data["server_timestamp_ms"] = now;
            if (m_configuration && data["configuration"].contains("sync_group") &&
                data["configuration"]["sync_group"].is_object())
                data["configuration"]["sync_group"]["server_timestamp_ms"] = now;
        }
        return jsonAnswer(200, {{"success", true}, {"data", data}});
    }
    if (!post)
        return jsonAnswer(405, {{"message", "Method not allowed"}});
    if (path == kHeartbeatPath) {
        ordered_json data = {{"server_revision", m_revision}, {"needs_sync", m_needsSync}};
        if (m_otaUpdate)
            data["ota_update"] = *m_otaUpdate;
        if (m_tellsServerTime)
            data["server_timestamp_ms"] =
                m_serverClock ? m_serverClock() : QDateTime::currentMSecsSinceEpoch();
        return jsonAnswer(200, {{"success", true}, {"data", data}});
    }
    if (path == kUnpairPath)
        return jsonAnswer(200, {{"success", true}, {"message", "Device unpaired"}});
    return jsonAnswer(200, {{"success", true}}); // OTA progress
}

SimulatedResponse ManagementSimulator::pair(const RecordedRequest& request) const
{
    const ordered_json body = request.jsonBody();
    const QString code =
        body.is_object() && body.contains("pairing_code") ? toText(body["pairing_code"]) : QString();
    if (!m_pairingCodes.contains(code)) {
        ordered_json rejection = {{"success", false}};
        if (!m_rejectionMessage.isEmpty())
            rejection["message"] = m_rejectionMessage.toStdString();
        return jsonAnswer(422, rejection);
    }
    ordered_json device = {{"uuid", body.value("device_uuid", "")}, {"name", body.value("device_name", "")}};
    return jsonAnswer(200, {{"success", true},
                            {"message", "Device paired"},
                            {"data", {{"token", m_token.toStdString()}, {"device", device}}}});
}

std::optional<SimulatedResponse> ManagementSimulator::fileAnswer(const RecordedRequest& request) const
{
    if (request.method != "GET" && request.method != "HEAD")
        return std::nullopt;
    if (const auto it = m_files.constFind(request.path); it != m_files.cend())
        return serveBytes(request, it->bytes, it->contentType);

    static const QString mediaPrefix = QStringLiteral("/media/");
    if (m_mediaDirectory.isEmpty() || !request.path.startsWith(mediaPrefix))
        return std::nullopt;
    // Only files inside the media directory, whatever "..", links or encodings the path holds.
    const QString root = QFileInfo(m_mediaDirectory).canonicalFilePath();
    const QString wanted =
        QFileInfo(QDir(root).filePath(request.path.mid(mediaPrefix.size()))).canonicalFilePath();
    if (root.isEmpty() || wanted.isEmpty() || !wanted.startsWith(root + u'/') || !QFileInfo(wanted).isFile())
        return std::nullopt;
    QFile file(wanted);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return serveBytes(request, file.readAll(), contentTypeFor(wanted));
}

SimulatedResponse ManagementSimulator::serveBytes(const RecordedRequest& request, const QByteArray& bytes,
                                                  const QByteArray& contentType) const
{
    SimulatedResponse response = SimulatedResponse::raw(200, contentType, bytes);
    if (!m_rangeRequests)
        return response;
    response.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    const QByteArray range = request.header("range").trimmed();
    if (!range.startsWith("bytes=") || range.contains(','))
        return response;
    const QByteArray spec = range.mid(6);
    const qsizetype dash = spec.indexOf('-');
    const qint64 size = bytes.size();
    bool okStart = false;
    bool okEnd = false;
    qint64 start = spec.left(dash).toLongLong(&okStart);
    qint64 end = spec.mid(dash + 1).toLongLong(&okEnd);
    if (dash < 0 || (!okStart && !okEnd))
        return response;
    if (!okStart) { // "-N": the last N bytes
        start = std::max<qint64>(0, size - end);
        end = size - 1;
    } else if (!okEnd || end >= size) {
        end = size - 1;
    }
    if (start >= size || start > end) {
        SimulatedResponse unsatisfiable = SimulatedResponse::raw(416, {}, {});
        unsatisfiable.headers.append({QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)});
        return unsatisfiable;
    }
    response.status = 206;
    response.body = bytes.mid(start, end - start + 1);
    const QByteArray contentRange =
        "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/' + QByteArray::number(size);
    response.headers.append({QByteArray("Content-Range"), contentRange});
    return response;
}
