/*
 * Turns an update progress report into the JSON body for the server and into a one-line text. Both
 * only read the struct, so one report can be used for either, repeatedly.
 */
#include "server/OtaStageReport.h"

using Json = nlohmann::ordered_json;

namespace {

template <typename T> QString orNull(const std::optional<T>& value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

Json OtaStageReport::body(const QString& timestamp) const
{
    // Works on a copy. Telemetry that is not an object is replaced by an empty one, and a
    // "timestamp" already in it is overwritten.
    Json entries = telemetry.is_object() ? telemetry : Json::object();
    entries["timestamp"] = timestamp.toStdString();

    Json body = Json::object();
    body["stage"] = stage.toStdString();
    body["telemetry"] = std::move(entries);
    // Id 7 is written; 0 or a negative id is left out, although summary() still prints it.
    if (operationId && *operationId > 0)
        body["operation_id"] = *operationId;
    if (releaseId && *releaseId > 0)
        body["release_id"] = *releaseId;
    // Tests presence, not value, so a progress of 0 is sent.
    if (progressPercent)
        body["progress_percent"] = *progressPercent;
    if (errorCode)
        body["error_code"] = errorCode->toStdString();
    if (errorMessage)
        body["error_message"] = errorMessage->toStdString();
    if (installedVersionName)
        body["installed_version_name"] = installedVersionName->toStdString();
    if (installedVersionCode)
        body["installed_version_code"] = *installedVersionCode;
    if (newVersion && !newVersion->isEmpty())
        body["new_version"] = newVersion->toStdString();
    return body;
}

QString OtaStageReport::summary() const
{
    return stage + QStringLiteral(" (op: ") + orNull(operationId) + QStringLiteral(", rel: ") +
           orNull(releaseId) + QStringLiteral(", progress: ") + orNull(progressPercent) +
           QStringLiteral("%)");
}
