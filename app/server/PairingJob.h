#pragma once

#include "server/RequestFailure.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

class ApiRequest;
class ApiService;
class DeviceTokenStore;

// One pairing: sends the pairing request, retries once with the alternate form of the code after a 422,
// and stores the device token from a successful answer before it reports success. Ends once with
// `finished`, then deletes itself (deleteLater).
class PairingJob : public QObject {
    Q_OBJECT
public:
    PairingJob(ApiService& api, DeviceTokenStore& tokens, nlohmann::ordered_json body,
               QObject* parent = nullptr);
    ~PairingJob() override;

    void start();
    // Drops the running request; the job ends as a failure with kind cancelled.
    void cancel();

    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] bool succeeded() const { return m_succeeded; }
    // The code as the operator typed it (normalised), and every form sent, in order.
    [[nodiscard]] QString code() const { return m_code; }
    [[nodiscard]] QStringList codesSent() const { return m_codesSent; }
    // On failure: the Arabic message for the operator, and the request failure behind it (also for an
    // answer without a usable token, as kind other with the answer attached).
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] const std::optional<RequestFailure>& failure() const { return m_failure; }

signals:
    void finished();

private:
    void attempt(const QString& code);
    void onAnswer(ApiRequest* request);
    void fail(RequestFailure failure);
    void finish();

    ApiService& m_api;
    DeviceTokenStore& m_tokens;
    nlohmann::ordered_json m_body;
    QString m_code;
    QStringList m_codesSent;
    QPointer<ApiRequest> m_request;
    bool m_started = false;
    bool m_finished = false;
    bool m_succeeded = false;
    QString m_message;
    std::optional<RequestFailure> m_failure;
};
