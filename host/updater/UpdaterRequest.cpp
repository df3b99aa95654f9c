/*
 * Turns one line of JSON from a client into a typed request, or into nothing plus an error text.
 * The request name is read first, because it decides which members the line may carry. Unknown
 * members are refused next, and only then are the values read and range-checked, so a caller gets
 * either a request with its required fields filled or none at all.
 */
#include "UpdaterRequest.h"

#include <QSet>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;

namespace {

// `out` is left alone when the key is missing, so an optional field keeps its default of 0. Zero
// itself passes here; callers that need at least 1 test for that themselves.
bool positiveInteger(const Json& object, const char* key, qint64& out, bool required)
{
    const auto it = object.find(key);
    if (it == object.end())
        return !required;
    if (!it->is_number_unsigned() && !it->is_number_integer())
        return false;
    // An unsigned number above the qint64 range, such as 9223372036854775808, turns negative in
    // this conversion and fails the test below.
    out = it->get<qint64>();
    return out >= 0;
}

bool isSha256(const std::string& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace

std::optional<UpdaterRequest> UpdaterRequest::parse(const QByteArray& line, QString& error)
{
    // With exceptions switched off, broken JSON yields a discarded value, which is no object and
    // so gets the same refusal.
    const Json object = Json::parse(line.toStdString(), nullptr, false);
    if (!object.is_object()) {
        error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const auto kind = object.find("request");
    if (kind == object.end() || !kind->is_string()) {
        error = QStringLiteral("no request");
        return std::nullopt;
    }
    const std::string name = kind->get<std::string>();
    UpdaterRequest request;
    QSet<QString> allowed{QStringLiteral("request")};
    if (name == "install") {
        request.kind = Kind::Install;
        allowed += {QStringLiteral("operation_id"), QStringLiteral("release_id"),
                    QStringLiteral("target_build"), QStringLiteral("sha256"), QStringLiteral("size")};
    } else if (name == "status") {
        request.kind = Kind::Status;
    } else if (name == "started" || name == "ready") {
        request.kind = name == "started" ? Kind::Started : Kind::Ready;
        allowed += QStringLiteral("build");
    } else {
        error = QStringLiteral("unknown request");
        return std::nullopt;
    }
    // A status request may carry nothing but "request", so even a stray "build" is refused there.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (!allowed.contains(key)) {
            // Above all "path" or "file": the helper takes no file name from anyone.
            error = QStringLiteral("member not accepted: ") + key;
            return std::nullopt;
        }
    }
    if (request.kind == Kind::Install) {
        const auto sha = object.find("sha256");
        // The two ids may be missing and then stay 0, while target_build and size must be present
        // and at least 1.
        if (!positiveInteger(object, "operation_id", request.operationId, false) ||
            !positiveInteger(object, "release_id", request.releaseId, false) ||
            !positiveInteger(object, "target_build", request.targetBuild, true) ||
            !positiveInteger(object, "size", request.sizeBytes, true) || request.targetBuild < 1 ||
            request.sizeBytes < 1 || sha == object.end() || !sha->is_string() ||
            !isSha256(sha->get<std::string>())) {
            error = QStringLiteral("an install request needs target_build, size and a lower-case sha256");
            return std::nullopt;
        }
        request.sha256 = QString::fromStdString(sha->get<std::string>());
    }
    if (request.kind == Kind::Started || request.kind == Kind::Ready) {
        if (!positiveInteger(object, "build", request.build, true) || request.build < 1) {
            error = QStringLiteral("no build");
            return std::nullopt;
        }
    }
    return request;
}
