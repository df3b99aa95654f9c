#pragma once

#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>

class ApiService;
class Clock;
class ConnectionTestJob;
class DeviceInfo;
class DeviceTokenStore;
class PairingJob;
struct RequestFailure;
class UnpairJob;

// Binding the display to the management server and letting it go again, and the connection test of
// the server address page. Keeps no state of its own beyond the token.
//
//     PairingJob* job = pairing.pair(PairingService::pairingRequestBody(typed, facts,
//     identity.appVersionText())); connect(job, &PairingJob::finished, this, [job] { job->succeeded() ? ... :
//     show(job->message()); });
//
// Every job starts at once and reports from the event loop; connect right after creating it.
class PairingService : public QObject {
    Q_OBJECT
public:
    PairingService(ApiService& api, DeviceTokenStore& tokens, Clock& clock, QObject* parent = nullptr);

    [[nodiscard]] PairingJob* pair(const nlohmann::ordered_json& body);
    [[nodiscard]] UnpairJob* unpair();
    [[nodiscard]] ConnectionTestJob* testServerConnection(const QString& address);

    // The code as it is sent: without surrounding blanks, in upper case.
    [[nodiscard]] static QString normalizedPairingCode(const QString& typed);
    // The code's other form: without a leading "SC-", or "SC-" before a code of exactly 4 characters;
    // empty when there is none.
    [[nodiscard]] static QString alternatePairingCode(const QString& code);
    // The pairing request: every value text, with the fallbacks for facts that are empty.
    [[nodiscard]] static nlohmann::ordered_json
    pairingRequestBody(const QString& typedCode, const DeviceInfo& facts, const QString& appVersionText);
    // What the operator reads when pairing with `code` failed; `failure` is null for a failure that is
    // not a request failure.
    [[nodiscard]] static QString pairingFailureMessage(const RequestFailure* failure, const QString& code);

private:
    ApiService& m_api;
    DeviceTokenStore& m_tokens;
    Clock& m_clock;
};
