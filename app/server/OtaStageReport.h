#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One report of an update operation's progress to the server ("/device/ota/progress").
struct OtaStageReport {
    QString stage; // "acknowledged", "failed" or "completed" on this host
    std::optional<qint64> operationId;
    std::optional<qint64> releaseId;
    // Extra telemetry entries; "timestamp" is added when the body is built.
    nlohmann::ordered_json telemetry = nlohmann::ordered_json::object();
    std::optional<QString> installedVersionName;
    std::optional<qint64> installedVersionCode;
    std::optional<int> progressPercent;
    std::optional<QString> errorCode;
    std::optional<QString> errorMessage;
    std::optional<QString> newVersion;

    // The JSON body: ids only when above 0, optional members only when given (a new version only when
    // not empty). The installed version must already be filled in by the caller when it is known.
    [[nodiscard]] nlohmann::ordered_json body(const QString& timestamp) const;
    // "Sent stage: acknowledged (op: 7, rel: null, progress: 0%)": absent values read "null".
    [[nodiscard]] QString summary() const;
};
