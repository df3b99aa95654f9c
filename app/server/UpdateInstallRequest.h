#pragma once

#include "server/OtaCommand.h"
#include "server/UpdateInfo.h"

#include <QString>
#include <optional>

// What an install step needs to fetch and check a build: from a release on offer or a silent command.
struct UpdateInstallRequest {
    qint64 releaseId = 0;
    qint64 versionCode = 0;
    QString versionName;
    QString downloadUrl;
    std::optional<QString> sha256;
    std::optional<qint64> fileSizeBytes;
    bool supportsRangeResume = true;
    bool force = false;
    // A silent command's operation; 0 for a release the operator started from the update dialog.
    qint64 operationId = 0;
    // How often a download that broke off is tried again.
    qint64 maxRetries = 3;

    [[nodiscard]] static UpdateInstallRequest from(const UpdateInfo& release)
    {
        return {release.releaseId, release.versionCode,   release.versionName,         release.downloadUrl,
                release.sha256,    release.fileSizeBytes, release.supportsRangeResume, release.force};
    }
    [[nodiscard]] static UpdateInstallRequest from(const OtaCommand& command, bool force)
    {
        return {command.releaseId,   command.versionCode,   command.versionName,         command.downloadUrl,
                command.sha256,      command.fileSizeBytes, command.supportsRangeResume, force,
                command.operationId, command.maxRetries};
    }
};
