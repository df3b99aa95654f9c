#include "cache/MediaDownload.h"

#include "foundation/UrlOrigin.h"
#include "platform/ClockTimer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <array>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Qt keeps at most this much of the answer in memory ahead of us; the socket waits for the rest.
constexpr qint64 kReadBufferBytes = 1024 * 1024;
constexpr qint64 kChunkBytes = 64 * 1024;

bool isWebScheme(const QString& scheme)
{
    return scheme == u"http" || scheme == u"https";
}

// Free space is asked again after at most this much was written, so other writers on the volume are
// noticed too.
constexpr qint64 kSpaceRecheckBytes = 4 * 1024 * 1024;

} // namespace

MediaDownload::MediaDownload(Clock& clock, QUrl url, HttpHeaders headers, Timeouts timeouts, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_headers(std::move(headers))
    , m_timeouts(timeouts)
    , m_connectTimer(new ClockTimer(clock, this))
    , m_receiveTimer(new ClockTimer(clock, this))
    , m_rateTimer(new ClockTimer(clock, this))
{
    m_connectTimer->setSingleShot(true);
    m_receiveTimer->setSingleShot(true);
    connect(m_rateTimer, &ClockTimer::timeout, this, &MediaDownload::onRateTick);
    connect(m_connectTimer, &ClockTimer::timeout, this,
            [this] { fail(QStringLiteral("No connection within %1 ms").arg(m_timeouts.connectMs)); });
    connect(m_receiveTimer, &ClockTimer::timeout, this,
            [this] { fail(QStringLiteral("No data received within %1 ms").arg(m_timeouts.receiveMs)); });
}

MediaDownload::~MediaDownload()
{
    releaseReply(true);
    if (m_file.isOpen()) {
        m_file.close();
        m_file.remove();
    }
}

void MediaDownload::start(QNetworkAccessManager& network)
{
    if (m_network || m_finished)
        return;
    m_network = &network;
    QString error;
    const std::optional<qint64> room = m_filePath.isEmpty() ? std::nullopt : headroom();
    if (!isWebScheme(m_url.scheme().toLower()) || m_url.host().isEmpty()) {
        error = QStringLiteral("Unsupported media address");
    } else if (room && *room <= 0) {
        error = QStringLiteral("Not enough free space: the volume is at its floor of %1 bytes")
                    .arg(m_limits.freeSpaceFloorBytes);
        m_stoppedAtLimit = true;
    } else if (!openSink()) {
        error = m_file.errorString();
    }
    if (!error.isEmpty()) {
        // Ends from the event loop, like every other outcome, so the caller can connect first.
        QMetaObject::invokeMethod(
            this, [this, error] { fail(error); }, Qt::QueuedConnection);
        return;
    }
    sendHop();
}

void MediaDownload::cancel()
{
    if (!m_finished)
        fail(QStringLiteral("The download was cancelled"));
}

bool MediaDownload::openSink()
{
    if (m_filePath.isEmpty())
        return true;
    m_file.setFileName(m_filePath);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

bool MediaDownload::resetSink()
{
    m_body.clear();
    m_received = 0;
    m_byteLimit = -1;
    m_lengthChecked = false;
    m_spaceBudget = 0;
    if (!m_file.isOpen())
        return true;
    return m_file.resize(0) && m_file.seek(0);
}

void MediaDownload::sendHop()
{
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         m_preferCache ? QNetworkRequest::PreferCache : QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, m_preferCache);
    for (const auto& [name, value] : std::as_const(m_headers))
        request.setRawHeader(name, value);

    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::requestSent, this, [this] {
        m_connectTimer->stop();
        m_receiveTimer->start(m_timeouts.receiveMs);
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_connectTimer->stop();
        m_receiveTimer->start(m_timeouts.receiveMs);
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &MediaDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &MediaDownload::onReplyFinished);
    m_connectTimer->start(m_timeouts.connectMs);
}

void MediaDownload::setReadRate(qint64 bytesPerSecond)
{
    const qint64 rate = bytesPerSecond < 0 ? -1 : bytesPerSecond;
    if (rate == m_readRate || m_finished)
        return;
    m_readRate = rate;
    m_rateAllowance = 0;
    if (rate < 0) {
        m_rateTimer->stop();
        // What waits in the reply's buffer brings no new readyRead; from the event loop, so a failure
        // it finds never ends the download inside the caller.
        QMetaObject::invokeMethod(
            this, [this] { readBody(false); }, Qt::QueuedConnection);
        return;
    }
    m_rateTimer->start(kRateTickMs);
}

void MediaDownload::onRateTick()
{
    m_rateAllowance = std::max<qint64>(1, m_readRate * kRateTickMs / 1000);
    readBody(false);
}

void MediaDownload::onReadyRead()
{
    readBody(false);
}

void MediaDownload::readBody(bool whole)
{
    QNetworkReply* reply = m_reply.data();
    if (!reply || reply->bytesAvailable() <= 0)
        return;
    // Bytes waiting because the download was slowed are no silence of the server.
    m_connectTimer->stop();
    m_receiveTimer->start(m_timeouts.receiveMs);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        // An error page or a redirect body: nothing of it is kept.
        reply->skip(reply->bytesAvailable());
        return;
    }
    if (!m_lengthChecked && !applyAnnouncedLength(*reply))
        return;
    const bool slowed = !whole && m_readRate >= 0;
    std::array<char, kChunkBytes> chunk{};
    const qint64 before = m_received;
    // A failure below releases the reply, which ends the loop.
    while (m_reply && reply->bytesAvailable() > 0) {
        if (slowed && m_rateAllowance <= 0)
            break;
        const qint64 n =
            reply->read(chunk.data(), slowed ? std::min(kChunkBytes, m_rateAllowance) : kChunkBytes);
        if (n <= 0)
            break;
        if (slowed)
            m_rateAllowance -= n;
        if (!admit(n))
            return;
        if (m_file.isOpen()) {
            if (!writeWhole(chunk.data(), n)) {
                fail(QStringLiteral("Could not write the file: ") + m_file.errorString());
                return;
            }
        } else if (m_memoryLimit >= 0) {
            if (m_body.size() + n > m_memoryLimit) {
                fail(QStringLiteral("The answer is larger than %1 bytes").arg(m_memoryLimit));
                return;
            }
            m_body.append(chunk.data(), n);
        }
        m_received += n;
    }
    if (m_reply && m_received > before)
        emit progressed();
}

bool MediaDownload::writeWhole(const char* data, qint64 size)
{
    // A full disk first takes part of a write without an error; asking for the rest brings the error.
    while (size > 0) {
        const qint64 written = m_file.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

std::optional<qint64> MediaDownload::headroom() const
{
    if (!m_limits.freeBytes)
        return std::nullopt;
    const std::optional<qint64> free = m_limits.freeBytes();
    if (!free)
        return std::nullopt;
    return *free - m_limits.freeSpaceFloorBytes;
}

bool MediaDownload::applyAnnouncedLength(const QNetworkReply& reply)
{
    m_lengthChecked = true;
    if (!m_file.isOpen())
        return true; // a memory sink has its own limit
    const QVariant header = reply.header(QNetworkRequest::ContentLengthHeader);
    // A compressed answer announces its compressed length; Qt hands us the bytes unpacked.
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    const bool packed = !encoding.isEmpty() && encoding != "identity";
    const qint64 announced = header.isValid() && !packed ? header.toLongLong() : -1;
    m_announced = announced;
    m_byteLimit = announced >= 0 ? announced : m_limits.maxBytes;
    if (announced < 0)
        return true;
    const std::optional<qint64> room = headroom();
    if (room && announced > *room) {
        failAtLimit(QStringLiteral("Not enough free space for %1 bytes above the floor of %2 bytes")
                        .arg(announced)
                        .arg(m_limits.freeSpaceFloorBytes));
        return false;
    }
    return true;
}

bool MediaDownload::admit(qint64 more)
{
    if (!m_file.isOpen())
        return true;
    if (m_byteLimit >= 0 && m_received + more > m_byteLimit) {
        failAtLimit(QStringLiteral("The answer is longer than %1 bytes").arg(m_byteLimit));
        return false;
    }
    if (!m_limits.freeBytes)
        return true;
    if (m_spaceBudget < more) {
        const std::optional<qint64> room = headroom();
        if (!room) {
            m_spaceBudget = kSpaceRecheckBytes; // cannot tell; a full disk still fails the write
        } else if (*room < more) {
            failAtLimit(
                QStringLiteral("Not enough free space: the volume would fall below its floor of %1 bytes")
                    .arg(m_limits.freeSpaceFloorBytes));
            return false;
        } else {
            m_spaceBudget = std::min(*room, kSpaceRecheckBytes);
        }
    }
    m_spaceBudget -= more;
    return true;
}

bool MediaDownload::isRedirect() const
{
    switch (m_status) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid() ||
               m_reply->hasRawHeader("Location");
    default:
        return false;
    }
}

bool MediaDownload::followRedirect(QString& error)
{
    if (++m_hops > kMaxRedirects) {
        error = QStringLiteral("Too many redirects");
        return false;
    }
    QUrl target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!target.isValid())
        target = QUrl::fromEncoded(m_reply->rawHeader("Location"));
    const QUrl next = m_url.resolved(target);
    if (!next.isValid() || !isWebScheme(next.scheme().toLower()) || next.host().isEmpty()) {
        error = QStringLiteral("Redirect to an unsupported address");
        return false;
    }
    if (m_url.scheme().toLower() == u"https" && next.scheme().toLower() == u"http") {
        error = QStringLiteral("Redirect from https to http refused");
        return false;
    }
    // The token was meant for the server that was asked; another origin never sees it.
    if (!isSameOrigin(m_url, next))
        m_headers.removeIf([](const auto& header) {
            return header.first.compare("authorization", Qt::CaseInsensitive) == 0;
        });
    releaseReply(false);
    m_url = next;
    m_status = 0;
    m_contentType.clear();
    if (!resetSink()) {
        error = QStringLiteral("Could not write the file: ") + m_file.errorString();
        return false;
    }
    sendHop();
    return true;
}

void MediaDownload::onReplyFinished()
{
    if (m_finished || !m_reply)
        return;
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_contentType = m_reply->rawHeader("Content-Type");
    const QNetworkReply::NetworkError error = m_reply->error();

    if (isRedirect()) {
        QString redirectError;
        if (!followRedirect(redirectError))
            fail(redirectError);
        return;
    }
    if (m_status != 0 && (m_status < 200 || m_status > 299)) {
        fail(QStringLiteral("HTTP status %1").arg(m_status));
        return;
    }
    if (error != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    if (m_status == 0) {
        fail(QStringLiteral("The answer carries no HTTP status"));
        return;
    }
    readBody(true);
    if (!m_finished)
        succeed();
}

void MediaDownload::succeed()
{
    releaseReply(false);
    if (m_file.isOpen()) {
        // On disk before the caller renames it into place, so a power cut cannot leave a hollow file.
        bool synced = m_file.flush();
#ifdef Q_OS_UNIX
        synced = synced && ::fdatasync(m_file.handle()) == 0;
#endif
        m_file.close();
        if (!synced) {
            fail(QStringLiteral("Could not write the file"));
            return;
        }
    }
    finish();
}

void MediaDownload::fail(const QString& error)
{
    if (m_finished)
        return;
    m_error = error.isEmpty() ? QStringLiteral("Download failed") : error;
    releaseReply(true);
    if (m_file.isOpen())
        m_file.close();
    if (!m_filePath.isEmpty())
        QFile::remove(m_filePath);
    finish();
}

void MediaDownload::failAtLimit(const QString& error)
{
    if (!m_finished)
        m_stoppedAtLimit = true;
    fail(error);
}

void MediaDownload::finish()
{
    m_finished = true;
    m_connectTimer->stop();
    m_receiveTimer->stop();
    m_rateTimer->stop();
    emit finished();
    deleteLater();
}

void MediaDownload::releaseReply(bool abort)
{
    QNetworkReply* reply = m_reply.data();
    m_reply.clear();
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    if (abort)
        reply->abort();
    reply->deleteLater();
}
