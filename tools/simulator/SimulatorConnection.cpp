#include "SimulatorConnection.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <sys/socket.h>

namespace {

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

qint64 steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
constexpr qint64 kMaxRequestBodyBytes = 64 * 1024 * 1024;
// A paced body is held back by the client, as a real server's writes are: nothing more is queued while
// this much still waits in the socket.
constexpr qint64 kBacklogBytes = 1024 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

} // namespace

SimulatorConnection::SimulatorConnection(QTcpSocket* socket, int id, Responder responder, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_id(id)
    , m_responder(std::move(responder)) {
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        m_buffer += m_socket->readAll();
        processBuffer();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_gone)
            return;
        m_gone = true;
        emit closed();
    });
}

SimulatorConnection::~SimulatorConnection() = default;

void SimulatorConnection::closeNow() {
    if (m_gone)
        return;
    m_gone = true;
    m_socket->abort();
    emit closed();
}

bool SimulatorConnection::releasePiece() {
    if (!m_holding || m_gone)
        return false;
    m_holding = false;
    if (m_headersSent)
        sendBody();
    else
        sendHeaders();
    return true;
}

bool SimulatorConnection::isWaiting() const {
    return !m_gone && (m_holding || m_stopped) && m_socket->bytesToWrite() == 0;
}

void SimulatorConnection::after(int ms, std::function<void()> step) {
    QTimer::singleShot(std::max(0, ms), this, [this, step = std::move(step)] {
        if (!m_gone)
            step();
    });
}

void SimulatorConnection::processBuffer() {
    // One request at a time: the next is parsed only when the answer to this one is complete.
    while (!m_busy && !m_gone) {
        RecordedRequest request;
        bool malformed = false;
        if (!takeRequest(request, malformed)) {
            if (malformed) {
                m_buffer.clear();
                SimulatedResponse bad = SimulatedResponse::json(400, {{"message", "Malformed request"}});
                bad.close = SimulatedResponse::Close::AfterBody;
                respond(request, bad);
            }
            return;
        }
        request.connectionId = m_id;
        respond(request, m_responder(request));
    }
}

bool SimulatorConnection::takeRequest(RecordedRequest& request, bool& malformed) {
    const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        malformed = m_buffer.size() > kMaxHeaderBytes;
        return false;
    }
    const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        malformed = true;
        return false;
    }
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    qint64 contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            malformed = true;
            return false;
        }
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            contentLength = value.toLongLong(&ok);
            if (!ok || contentLength < 0 || contentLength > kMaxRequestBodyBytes) {
                malformed = true;
                return false;
            }
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            // The player always sends a Content-Length; chunked uploads are not part of the protocol.
            malformed = true;
            return false;
        }
    }
    const qint64 total = headerEnd + 4 + contentLength;
    if (m_buffer.size() < total)
        return false;
    request.body = m_buffer.mid(headerEnd + 4, contentLength);
    m_buffer.remove(0, total);

    const qsizetype question = request.target.indexOf('?');
    const QByteArray rawPath = question < 0 ? request.target : request.target.left(question);
    request.path = QUrl::fromPercentEncoding(rawPath);
    if (question >= 0)
        request.query = QUrlQuery(QString::fromUtf8(request.target.mid(question + 1)));
    return true;
}

void SimulatorConnection::respond(const RecordedRequest& request, SimulatedResponse response) {
    m_busy = true;
    m_currentRequest = request;
    m_receivedNs = steadyNowNs();
    m_current = std::move(response);
    m_headOnly = request.method == "HEAD";
    m_closeWhenDone = request.header("connection").compare("close", Qt::CaseInsensitive) == 0;
    m_offset = 0;
    m_headersSent = false;
    m_holding = false;
    m_stopped = false;
    if (m_current.held) {
        m_holding = true;
        return;
    }
    if (m_current.delayBeforeHeadersMs < 0) {
        m_stopped = true;
        return; // accepted, never answered
    }
    after(m_current.delayBeforeHeadersMs, [this] { sendHeaders(); });
}

void SimulatorConnection::sendHeaders() {
    if (m_current.close == SimulatedResponse::Close::BeforeHeaders) {
        resetSocket();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(m_current.status) + ' ' +
                      (m_current.reason.isEmpty() ? reasonPhrase(m_current.status) : m_current.reason) +
                      "\r\nServer: velquor-simulator\r\n";
    if (!m_current.contentType.isEmpty())
        head += "Content-Type: " + m_current.contentType + "\r\n";
    m_chunked = m_current.chunked || (m_current.endless && m_current.contentLength < 0);
    if (m_chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        const qint64 length = m_current.contentLength >= 0 ? m_current.contentLength : m_current.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    for (const auto& [name, value] : m_current.headers)
        head += name + ": " + value + "\r\n";
    if (m_closeWhenDone || m_current.close == SimulatedResponse::Close::AfterBody)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);
    m_headersSent = true;
    if (m_current.close == SimulatedResponse::Close::AfterHeaders) {
        resetAfterFlush();
        return;
    }
    sendBody();
}

void SimulatorConnection::sendBody() {
    const QByteArray& body = m_current.body;
    if (m_headOnly) {
        finishResponse();
        return;
    }
    if (m_offset >= body.size()) {
        endBody();
        return;
    }
    if (m_current.trickleChunkBytes > 0) {
        if (!m_current.held && m_socket->bytesToWrite() >= kBacklogBytes) {
            after(std::max(1, m_current.trickleIntervalMs), [this] { sendBody(); });
            return;
        }
        writeBody(body.mid(m_offset, m_current.trickleChunkBytes));
        m_offset += m_current.trickleChunkBytes;
        if (m_offset < body.size() && m_current.held)
            m_holding = true;
        else if (m_offset < body.size())
            after(m_current.trickleIntervalMs, [this] { sendBody(); });
        else
            endBody();
        return;
    }
    const bool cutMidBody = m_current.close == SimulatedResponse::Close::MidBody;
    qint64 stall = m_current.stallAfterBodyBytes;
    if (stall < 0 && cutMidBody)
        stall = body.size() / 2;
    if (stall >= 0 && m_offset < stall) {
        writeBody(body.mid(m_offset, stall - m_offset));
        m_offset = stall;
        if (cutMidBody) {
            resetAfterFlush();
            return;
        }
        if (m_current.delayMidBodyMs < 0) {
            m_stopped = true;
            return; // the rest never comes
        }
        after(m_current.delayMidBodyMs, [this] { sendBody(); });
        return;
    }
    writeBody(body.mid(m_offset));
    m_offset = body.size();
    endBody();
}

void SimulatorConnection::writeBody(const QByteArray& piece) {
    if (piece.isEmpty())
        return;
    if (!m_chunked) {
        m_socket->write(piece);
        return;
    }
    m_socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
}

void SimulatorConnection::endBody() {
    if (m_current.endless) {
        sendFiller();
        return;
    }
    if (m_chunked)
        m_socket->write("0\r\n\r\n");
    finishResponse();
}

void SimulatorConnection::sendFiller() {
    if (m_socket->bytesToWrite() < kBacklogBytes) {
        const int size = m_current.trickleChunkBytes > 0 ? m_current.trickleChunkBytes : 64 * 1024;
        writeBody(QByteArray(size, 'F'));
    }
    after(std::max(1, m_current.trickleIntervalMs), [this] { sendFiller(); });
}

void SimulatorConnection::finishResponse() {
    emit answered(m_currentRequest, m_current.status, m_receivedNs, steadyNowNs());
    if (m_closeWhenDone || m_current.close == SimulatedResponse::Close::AfterBody) {
        m_socket->disconnectFromHost();
        return;
    }
    m_busy = false;
    // The next request may already be waiting in the buffer.
    QTimer::singleShot(0, this, [this] { processBuffer(); });
}

void SimulatorConnection::resetAfterFlush() {
    // Let what was written reach the client before the reset, so it sees a cut rather than nothing.
    m_socket->flush();
    after(50, [this] { resetSocket(); });
}

void SimulatorConnection::resetSocket() {
    const qintptr fd = m_socket->socketDescriptor();
    if (fd >= 0) {
        linger hard{1, 0};
        ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    closeNow();
}
