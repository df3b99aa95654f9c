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
{
    m_connectTimer->setSingleShot(true);
    m_receiveTimer->setSingleShot(true);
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
    if (!isWebScheme(m_url.scheme().toLower()) || m_url.host().isEmpty())
        error = QStringLiteral("Unsupported media address");
    else if (!openSink())
        error = m_file.errorString();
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

void MediaDownload::onReadyRead()
{
    if (!m_reply)
        return;
    m_connectTimer->stop();
    m_receiveTimer->start(m_timeouts.receiveMs);

    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        // An error page or a redirect body: nothing of it is kept.
        m_reply->skip(m_reply->bytesAvailable());
        return;
    }
    std::array<char, kChunkBytes> chunk{};
    while (m_reply && m_reply->bytesAvailable() > 0) {
        const qint64 n = m_reply->read(chunk.data(), kChunkBytes);
        if (n <= 0)
            break;
        if (m_file.isOpen()) {
            if (m_file.write(chunk.data(), n) != n) {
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
    }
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
    onReadyRead();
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

void MediaDownload::finish()
{
    m_finished = true;
    m_connectTimer->stop();
    m_receiveTimer->stop();
    emit finished();
    deleteLater();
}

void MediaDownload::releaseReply(bool abort)
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    if (abort)
        reply->abort();
    reply->deleteLater();
}
