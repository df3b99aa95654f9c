/*
 * Starts the pairing, unpairing and connection test jobs, and holds the stateless rules for
 * pairing codes, the request body and the operator's error text. PairingJob calls back into those
 * rules: alternatePairingCode() decides whether a second attempt is made, and
 * pairingFailureMessage() words the final failure.
 */
#include "server/PairingService.h"

#include "model/ValueCoercion.h"
#include "server/ConnectionTestJob.h"
#include "server/PairingJob.h"
#include "server/RequestFailure.h"
#include "server/UnpairJob.h"
#include "state/DeviceInfo.h"

using nlohmann::ordered_json;

PairingService::PairingService(ApiService& api, DeviceTokenStore& tokens, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_tokens(tokens)
    , m_clock(clock)
{
}

// The job is already running when it is returned and deletes itself after finished, so a caller
// must not keep the bare pointer beyond that signal. As a child of this service it also ends with
// it.
PairingJob* PairingService::pair(const ordered_json& body)
{
    auto* job = new PairingJob(m_api, m_tokens, body, this);
    job->start();
    return job;
}

UnpairJob* PairingService::unpair()
{
    auto* job = new UnpairJob(m_api, m_tokens, this);
    job->start();
    return job;
}

ConnectionTestJob* PairingService::testServerConnection(const QString& address)
{
    auto* job = new ConnectionTestJob(m_clock, address, this);
    job->start();
    return job;
}

QString PairingService::normalizedPairingCode(const QString& typed)
{
    // " sc-ab12 " becomes "SC-AB12"; the prefix test in alternatePairingCode() is case-sensitive
    // and relies on the upper case.
    return typed.trimmed().toUpper();
}

QString PairingService::alternatePairingCode(const QString& code)
{
    static const QString prefix = QStringLiteral("SC-");
    // "SC-AB12" gives "AB12", and "AB12" gives "SC-AB12". The prefix is tested before the length,
    // so "SC-1", also four characters long, loses its prefix instead of gaining another. An empty
    // result, as for "ABC123", means no second attempt.
    if (code.startsWith(prefix))
        return code.mid(prefix.size());
    if (code.size() == 4)
        return prefix + code;
    return {};
}

ordered_json PairingService::pairingRequestBody(const QString& typedCode, const DeviceInfo& facts,
                                                const QString& appVersionText)
{
    // An empty fact counts as missing. With no brand or model known the name becomes "Player -
    // Display", while "model" reads "Unknown".
    const auto fact = [&facts](const QString& key, const QString& fallback) {
        const QString value = facts.value(key);
        return (value.isEmpty() ? fallback : value).toStdString();
    };
    // The device fact wins, then the caller's text, then a dash.
    const QString version = facts.value(DeviceInfo::kAppVersion).isEmpty()
                                ? (appVersionText.isEmpty() ? QStringLiteral("—") : appVersionText)
                                : facts.value(DeviceInfo::kAppVersion);
    // nlohmann makes this list an object only because every entry is a pair starting with a
    // string; one entry of another shape would turn it all into an array.
    return {
        {"pairing_code", normalizedPairingCode(typedCode).toStdString()},
        {"device_uuid", fact(DeviceInfo::kUuid, QStringLiteral("generic-device"))},
        {"device_name", fact(DeviceInfo::kBrand, QStringLiteral("Player")) + " - " +
                            fact(DeviceInfo::kModel, QStringLiteral("Display"))},
        {"model", fact(DeviceInfo::kModel, QStringLiteral("Unknown"))},
        {"os_info", fact(DeviceInfo::kOs, QStringLiteral("Android"))},
        {"app_version", version.toStdString()},
    };
}

QString PairingService::pairingFailureMessage(const RequestFailure* failure, const QString& code)
{
    if (failure) {
        // A message from the server takes precedence over the texts chosen by failure kind.
        if (failure->response && failure->response->body) {
            if (const std::optional<QString> message =
                    textForm(memberOf(*failure->response->body, "message")))
                return *message;
        }
        switch (failure->kind) {
        case RequestFailureKind::connectTimeout:
        case RequestFailureKind::receiveTimeout:
            return QStringLiteral("انتهت مهلة الاتصال بالخادم. يرجى التحقق من استقرار اتصال الشبكة.");
        case RequestFailureKind::connectionFailed:
            return QStringLiteral(
                "تعذر الاتصال بعنوان الخادم. يرجى التأكد من تشغيل السيرفر وصحة عنوان الـ IP والمنفذ.");
        // Other kinds, like a null failure, fall through to the text below that names the code.
        default:
            break;
        }
    }
    return QStringLiteral("فشل الاقتران بالرمز (") + code +
           QStringLiteral("): تأكد من صحة الرمز ومن أن الشاشة مضافة في لوحة التحكم.");
}
