/*
 * Runs one pairing: sends the body, tries an alternate code once if the first is refused with 422,
 * stores the token and reports the end through finished(). Control goes from start() to attempt()
 * and onAnswer(), then back to attempt(), to fail(), or through the token store to finish(). The
 * job schedules its own deletion when it finishes.
 */
#include "server/PairingJob.h"

#include "foundation/Log.h"
#include "model/ValueCoercion.h"
#include "server/ApiRequest.h"
#include "server/ApiService.h"
#include "server/PairingService.h"
#include "state/DeviceTokenStore.h"

using nlohmann::ordered_json;

PairingJob::PairingJob(ApiService& api, DeviceTokenStore& tokens, ordered_json body, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_tokens(tokens)
    , m_body(std::move(body))
{
    // Reads m_body because the parameter has been moved from. A missing or non-string code leaves
    // m_code empty.
    const auto code = m_body.find("pairing_code");
    if (code != m_body.end() && code->is_string())
        m_code = QString::fromStdString(code->get<std::string>());
}

PairingJob::~PairingJob()
{
    if (m_request) {
        // Disconnected first, so that a finished signal caused by cancel() cannot reach onAnswer()
        // during destruction.
        disconnect(m_request, nullptr, this, nullptr);
        m_request->cancel();
    }
}

void PairingJob::start()
{
    if (m_started)
        return;
    m_started = true;
    attempt(m_code);
}

void PairingJob::cancel()
{
    if (m_finished)
        return;
    // Once an answer has come, m_request is empty, so cancelling while the token is being stored
    // has no effect.
    if (m_request)
        m_request->cancel(); // ends through onAnswer with kind cancelled
}

void PairingJob::attempt(const QString& code)
{
    m_codesSent << code;
    m_body["pairing_code"] = code.toStdString();
    ApiRequest* request = m_api.pairDevice(m_body);
    m_request = request;
    connect(request, &ApiRequest::finished, this, [this, request] { onAnswer(request); });
}

void PairingJob::onAnswer(ApiRequest* request)
{
    // Cleared before anything else, because attempt() below may put the second request here.
    m_request.clear();
    if (const RequestFailure* failure = request->failure()) {
        const QString alternate = PairingService::alternatePairingCode(m_code);
        // One code sent means this was the first refusal; a second 422 goes to fail(), so there
        // are at most two requests.
        if (failure->hasStatus(422) && m_codesSent.size() == 1 && !alternate.isEmpty()) {
            attempt(alternate);
            return;
        }
        fail(*failure);
        return;
    }

    // A request that did not fail has its answer; without one there is no token either.
    const ApiResponse* response = request->response();
    QString token;
    if (response && response->body) {
        const ordered_json* value = memberOf(objectMember(&*response->body, "data"), "token");
        if (value && value->is_string())
            token = QString::fromStdString(value->get<std::string>());
    }
    if (token.isEmpty()) {
        // An answer without a usable token takes the same path as a failed request, with the
        // response copied in for whoever reads the failure.
        RequestFailure missing;
        missing.kind = RequestFailureKind::other;
        missing.method = request->method();
        missing.url = request->url();
        if (response)
            missing.response = *response;
        missing.message = QStringLiteral("The answer carries no device token at data.token");
        fail(std::move(missing));
        return;
    }
    // Success is reported only once the token is in the store, so the next request carries it.
    // The job may be gone (the screen closed) before the store answers; the answer then goes nowhere.
    m_tokens.storeDeviceToken(token, this, [this] {
        m_succeeded = true;
        const auto uuid = m_body.find("device_uuid");
        Log::write(u"Pairing", QStringLiteral("Paired with %1 as device %2")
                                   .arg(m_api.currentServerBaseUrl(),
                                        uuid != m_body.end() && uuid->is_string()
                                            ? QString::fromStdString(uuid->get<std::string>())
                                            : QStringLiteral("(no id)")));
        finish();
    });
}

void PairingJob::fail(RequestFailure failure)
{
    // Built before the failure is moved away, and from the code originally given, even when the
    // alternate was the one refused.
    m_message = PairingService::pairingFailureMessage(&failure, m_code);
    Log::warning(u"Pairing",
                 QStringLiteral("Pairing with %1 failed: %2").arg(m_api.currentServerBaseUrl(), m_message));
    m_failure = std::move(failure);
    finish();
}

void PairingJob::finish()
{
    if (m_finished)
        return;
    // Set before the signal, so a slot that calls cancel() returns at once. Deletion is deferred,
    // so slots called directly can still read the result.
    m_finished = true;
    emit finished();
    deleteLater();
}
