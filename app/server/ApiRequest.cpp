#include "server/ApiRequest.h"

#include "foundation/UrlForLog.h"
#include "foundation/UrlOrigin.h"
#include "platform/ClockTimer.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

RequestFailureKind kindForNetworkError(QNetworkReply::NetworkError error, bool certificateErrors)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownProxyError:
        return RequestFailureKind::connectionFailed;
    case QNetworkReply::ProxyTimeoutError:
        return RequestFailureKind::connectTimeout;
    case QNetworkReply::TimeoutError:
        return RequestFailureKind::receiveTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        // Verification is never switched off: a certificate the system does not trust ends here.
        return certificateErrors ? RequestFailureKind::certificateRejected
                                 : RequestFailureKind::connectionFailed;
    case QNetworkReply::OperationCanceledError:
        return RequestFailureKind::cancelled;
    default:
        return RequestFailureKind::other;
    }
}

QString networkErrorName(QNetworkReply::NetworkError error)
{
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return QStringLiteral("QNetworkReply::") + QString::fromLatin1(key ? key : "UnknownError");
}

} // namespace

ApiRequest::ApiRequest(Clock& clock, QString method, QUrl url, Timeouts timeouts, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_method(std::move(method))
    , m_url(std::move(url))
    , m_timeouts(timeouts)
    , m_connectTimer(new ClockTimer(clock, this))
    , m_receiveTimer(new ClockTimer(clock, this))
{
    m_connectTimer->setSingleShot(true);
    m_receiveTimer->setSingleShot(true);
    connect(m_connectTimer, &ClockTimer::timeout, this, [this] { abortWith(Abort::ConnectTimeout); });
    connect(m_receiveTimer, &ClockTimer::timeout, this, [this] { abortWith(Abort::ReceiveTimeout); });
}

ApiRequest::~ApiRequest()
{
    releaseReply(true);
}

void ApiRequest::send(QNetworkAccessManager& network, const QNetworkRequest& request, const QByteArray& body)
{
    if (m_finished || m_reply || m_network)
        return;
    m_network = &network;
    m_http = std::make_unique<QNetworkRequest>(request);
    m_http->setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_hopMethod = m_method;
    m_upload = body;
    sendHop();
}

void ApiRequest::sendHop()
{
    QNetworkAccessManager& network = *m_network;
    const QNetworkRequest& request = *m_http;
    // A redirect's answer comes from the last hop: that is the one whose round trip counts.
    m_sentAtMs = m_clock.monotonicMs();
    m_answeredAtMs = -1;
    if (m_hopMethod == u"GET")
        m_reply = network.get(request);
    else if (m_hopMethod == u"POST")
        m_reply = network.post(request, m_upload);
    else
        m_reply = network.sendCustomRequest(request, m_hopMethod.toLatin1(), m_upload);

    connect(m_reply, &QNetworkReply::requestSent, this, &ApiRequest::onRequestSent);
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        // Bytes going out prove the connection; an upload itself has no time limit.
        if (sent > 0)
            m_connectTimer->stop();
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ApiRequest::onAnswerActivity);
    connect(m_reply, &QNetworkReply::readyRead, this, &ApiRequest::onReadyRead);
    connect(m_reply, &QNetworkReply::sslErrors, this,
            [this](const QList<QSslError>& errors) { m_sslErrors = errors; });
    connect(m_reply, &QNetworkReply::finished, this, &ApiRequest::onReplyFinished);
    m_connectTimer->start(m_timeouts.connectMs);
}

std::optional<ApiRequest::RoundTrip> ApiRequest::roundTrip() const
{
    if (m_answeredAtMs < 0)
        return std::nullopt;
    return RoundTrip{m_sentAtMs, m_answeredAtMs};
}

void ApiRequest::failBeforeSending(RequestFailureKind kind, const QString& message)
{
    RequestFailure failure = makeFailure(kind, message);
    QMetaObject::invokeMethod(
        this, [this, failure] { finish(failure); }, Qt::QueuedConnection);
}

void ApiRequest::cancel()
{
    if (m_finished)
        return;
    if (m_reply) {
        abortWith(Abort::Cancelled);
        return;
    }
    finish(makeFailure(RequestFailureKind::cancelled, QStringLiteral("The request was cancelled")));
}

void ApiRequest::abortForPoolReset()
{
    abortWith(Abort::PoolReset);
}

void ApiRequest::onRequestSent()
{
    m_connectTimer->stop();
    m_receiveTimer->start(m_timeouts.receiveMs);
}

void ApiRequest::onAnswerActivity()
{
    // Anything of the answer means the connection exists and the server is talking.
    if (m_answeredAtMs < 0)
        m_answeredAtMs = m_clock.monotonicMs();
    m_connectTimer->stop();
    m_receiveTimer->start(m_timeouts.receiveMs);
    if (!m_reply)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > kMaxBodyBytes)
        abortWith(Abort::TooLarge);
}

void ApiRequest::onReadyRead()
{
    onAnswerActivity();
    if (!m_reply)
        return;
    m_body += m_reply->readAll();
    if (m_body.size() > kMaxBodyBytes)
        abortWith(Abort::TooLarge);
}

void ApiRequest::onReplyFinished()
{
    if (m_finished || !m_reply)
        return;
    if (m_answeredAtMs < 0)
        m_answeredAtMs = m_clock.monotonicMs();
    if (handleRedirect())
        return;
    Result result = resultOfFinishedReply();
    releaseReply(false);
    finish(std::move(result));
}

void ApiRequest::abortWith(Abort reason)
{
    if (m_finished || !m_reply)
        return;
    std::optional<ApiResponse> partial = responseSoFar();
    RequestFailure failure;
    switch (reason) {
    case Abort::ConnectTimeout:
        failure = makeFailure(RequestFailureKind::connectTimeout,
                              QStringLiteral("No connection within %1 ms").arg(m_timeouts.connectMs));
        break;
    case Abort::ReceiveTimeout:
        failure = makeFailure(RequestFailureKind::receiveTimeout,
                              QStringLiteral("No response data within %1 ms").arg(m_timeouts.receiveMs));
        break;
    case Abort::Cancelled:
        failure = makeFailure(RequestFailureKind::cancelled, QStringLiteral("The request was cancelled"));
        break;
    case Abort::TooLarge:
        failure = makeFailure(RequestFailureKind::other,
                              QStringLiteral("The answer is larger than %1 bytes").arg(kMaxBodyBytes));
        if (partial) {
            partial->rawBody.clear();
            partial->body.reset();
        }
        break;
    case Abort::PoolReset:
        failure = makeFailure(RequestFailureKind::connectionFailed,
                              QStringLiteral("The connection was dropped with the connection pool"));
        break;
    case Abort::None:
        break;
    }
    failure.response = std::move(partial);
    releaseReply(true);
    finish(std::move(failure));
}

bool ApiRequest::handleRedirect()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return false;
    QUrl target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!target.isValid())
        target = QUrl::fromEncoded(m_reply->rawHeader("Location"));
    if (target.isEmpty())
        return false; // a 3xx without a place to go is just an answer outside 200 to 299

    const QUrl from = m_http->url();
    const QUrl next = from.resolved(target);
    QString refusal;
    if (++m_hops > kMaxRedirects)
        refusal = QStringLiteral("Too many redirects (more than %1)").arg(kMaxRedirects);
    else if (!isSameOrigin(from, next))
        // The device token and the identity headers were meant for the server that was asked.
        refusal = QStringLiteral("Redirect to another origin refused: ") + urlForLog(next.toString());
    if (!refusal.isEmpty()) {
        m_body += m_reply->readAll();
        RequestFailure failure = makeFailure(RequestFailureKind::other, refusal);
        failure.response = responseSoFar();
        releaseReply(false);
        finish(std::move(failure));
        return true;
    }

    // As browsers do: 303 always, and 301 and 302 after a POST, go on as a GET without the body.
    const bool becomesGet =
        status == 303 ? m_hopMethod != u"HEAD" : (status <= 302 && m_hopMethod == u"POST");
    if (becomesGet) {
        m_hopMethod = QStringLiteral("GET");
        m_upload.clear();
        m_http->setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    }
    m_http->setUrl(next);
    m_body.clear();
    m_sslErrors.clear();
    releaseReply(false);
    m_receiveTimer->stop();
    sendHop();
    return true;
}

std::optional<ApiResponse> ApiRequest::responseSoFar() const
{
    if (!m_reply)
        return std::nullopt;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    ApiResponse response;
    response.statusCode = status.toInt();
    response.contentType = m_reply->header(QNetworkRequest::ContentTypeHeader).toString();
    response.rawBody = m_body;
    response.body = ApiResponse::decodeJson(m_body);
    return response;
}

ApiRequest::Result ApiRequest::resultOfFinishedReply()
{
    m_body += m_reply->readAll();
    if (m_body.size() > kMaxBodyBytes) {
        RequestFailure failure =
            makeFailure(RequestFailureKind::other,
                        QStringLiteral("The answer is larger than %1 bytes").arg(kMaxBodyBytes));
        failure.response = responseSoFar();
        if (failure.response) {
            failure.response->rawBody.clear();
            failure.response->body.reset();
        }
        return failure;
    }
    const std::optional<ApiResponse> response = responseSoFar();
    const QNetworkReply::NetworkError error = m_reply->error();

    // Whatever went wrong afterwards, a status outside 200 to 299 means the server answered with an error.
    if (response && !response->isSuccessStatus()) {
        const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        RequestFailure failure = makeFailure(
            RequestFailureKind::errorStatus,
            QStringLiteral("The server answered %1 %2").arg(response->statusCode).arg(reason).trimmed());
        if (error != QNetworkReply::NoError)
            failure.cause = networkErrorName(error) + QStringLiteral(": ") + m_reply->errorString();
        failure.response = response;
        return failure;
    }
    if (error == QNetworkReply::NoError && response) {
        if (!response->body && !response->rawBody.trimmed().isEmpty()) {
            RequestFailure failure =
                makeFailure(RequestFailureKind::other, QStringLiteral("The answer is not JSON"));
            failure.response = response;
            return failure;
        }
        return *response;
    }
    RequestFailure failure =
        makeFailure(error == QNetworkReply::NoError ? RequestFailureKind::other
                                                    : kindForNetworkError(error, !m_sslErrors.isEmpty()),
                    m_reply->errorString());
    if (error != QNetworkReply::NoError)
        failure.cause = networkErrorName(error) + QStringLiteral(": ") + m_reply->errorString();
    failure.response = response;
    return failure;
}

RequestFailure ApiRequest::makeFailure(RequestFailureKind kind, const QString& message) const
{
    RequestFailure failure;
    failure.kind = kind;
    failure.method = m_method;
    failure.url = m_url;
    failure.message = message;
    return failure;
}

void ApiRequest::finish(Result result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_connectTimer->stop();
    m_receiveTimer->stop();
    m_result = std::move(result);
    emit finished();
    deleteLater();
}

void ApiRequest::releaseReply(bool abort)
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply.clear();
    disconnect(reply, nullptr, this, nullptr);
    if (abort)
        reply->abort();
    reply->deleteLater();
}
