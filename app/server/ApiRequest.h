#pragma once

#include "server/ApiResponse.h"
#include "server/RequestFailure.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QUrl>
#include <memory>
#include <optional>
#include <variant>

class Clock;
class ClockTimer;
class QNetworkAccessManager;
class QNetworkRequest;

// One request to the management server, as a small job: it ends exactly once with `finished`, holding
// either the response (status in 200 to 299, body decoded as JSON) or a RequestFailure. The end is
// always delivered from the event loop, never from inside the call that created the request, so
// connect right after creating it. The request deletes itself after `finished` (deleteLater): read
// the result in the slot.
//
// Time-outs run on the Clock: the connect time-out from sending until the request is on the wire, the
// receive time-out from then on, restarted by every piece of the answer that arrives.
//
// Redirects are followed here, not by Qt, which would copy "Authorization" onto every hop: only a hop
// within the origin that was asked (same scheme, host and port) is sent, with the same headers; any
// other ends the request as a failure.
class ApiRequest : public QObject {
    Q_OBJECT
public:
    using Result = std::variant<ApiResponse, RequestFailure>;
    struct Timeouts {
        int connectMs = 10000;
        int receiveMs = 15000;
    };
    // Answers larger than this are refused: no configuration comes near it, and memory stays bounded.
    static constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;
    static constexpr int kMaxRedirects = 10;

    ApiRequest(Clock& clock, QString method, QUrl url, Timeouts timeouts, QObject* parent = nullptr);
    ~ApiRequest() override;

    [[nodiscard]] QString method() const { return m_method; }
    [[nodiscard]] QUrl url() const { return m_url; }
    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] bool succeeded() const
    {
        return m_finished && std::holds_alternative<ApiResponse>(m_result);
    }
    [[nodiscard]] const Result& result() const { return m_result; }
    // Null unless the request succeeded / failed.
    [[nodiscard]] const ApiResponse* response() const { return std::get_if<ApiResponse>(&m_result); }
    [[nodiscard]] const RequestFailure* failure() const
    {
        return m_finished ? std::get_if<RequestFailure>(&m_result) : nullptr;
    }

    // When the request that was answered went out and when the first of its answer came back, on the
    // clock's monotonic time: whatever time the server wrote into the answer lies in between.
    struct RoundTrip {
        qint64 sentMs = 0;
        qint64 answeredMs = 0;
    };
    // Nothing before an answer arrived.
    [[nodiscard]] std::optional<RoundTrip> roundTrip() const;

    // Ends the request now with kind cancelled (nothing happens once it has finished).
    void cancel();

    // For the clients that run requests (ApiService, the connection test).
    void send(QNetworkAccessManager& network, const QNetworkRequest& request, const QByteArray& body);
    void failBeforeSending(RequestFailureKind kind, const QString& message);
    // The connection pool under the request is being dropped: it ends as a dropped connection.
    void abortForPoolReset();
    [[nodiscard]] bool isRunningOn(const QNetworkAccessManager* network) const
    {
        return m_reply && m_network == network;
    }

signals:
    void finished();

private:
    enum class Abort { None, ConnectTimeout, ReceiveTimeout, Cancelled, TooLarge, PoolReset };

    void sendHop();
    // True when the finished reply was a redirect and has been dealt with (followed or refused).
    [[nodiscard]] bool handleRedirect();
    void onRequestSent();
    void onAnswerActivity();
    void onReadyRead();
    void onReplyFinished();
    void abortWith(Abort reason);
    [[nodiscard]] std::optional<ApiResponse> responseSoFar() const;
    [[nodiscard]] Result resultOfFinishedReply();
    [[nodiscard]] RequestFailure makeFailure(RequestFailureKind kind, const QString& message) const;
    void finish(Result result);
    void releaseReply(bool abort);

    Clock& m_clock;
    QString m_method;
    QUrl m_url;
    Timeouts m_timeouts;
    ClockTimer* m_connectTimer;
    ClockTimer* m_receiveTimer;
    QNetworkAccessManager* m_network = nullptr;
    // What goes out on each hop; a redirect may change the address and turn a POST into a GET.
    std::unique_ptr<QNetworkRequest> m_http;
    QString m_hopMethod;
    QByteArray m_upload;
    int m_hops = 0;
    // Guarded: the reply belongs to its network manager, which may go first.
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    QList<QSslError> m_sslErrors;
    bool m_finished = false;
    Result m_result;
    qint64 m_sentAtMs = 0;
    qint64 m_answeredAtMs = -1;
};
