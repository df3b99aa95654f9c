#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// A silent update command, the "ota_update" object of a heartbeat answer. Its "action", "app_name",
// "min_supported_version_code" and "checksum_algorithm" are read by nobody here.
struct OtaCommand {
    qint64 operationId = 0;
    qint64 releaseId = 0;
    bool silentInstall = true;
    QString packageName;
    QString versionName;
    qint64 versionCode = 0;
    QString downloadUrl;
    std::optional<QString> sha256;
    std::optional<qint64> fileSizeBytes;
    bool force = false;
    bool supportsRangeResume = true;
    qint64 maxRetries = 3;

    [[nodiscard]] static OtaCommand fromJson(const nlohmann::ordered_json& object);
    // A command names something to install: a download URL and a version code of at least 1.
    [[nodiscard]] bool isActionable() const { return !downloadUrl.isEmpty() && versionCode >= 1; }
};
