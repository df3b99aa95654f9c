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

    [[nodiscard]] static UpdateInstallRequest from(const UpdateInfo& release)
    {
        return {release.releaseId, release.versionCode,   release.versionName,         release.downloadUrl,
                release.sha256,    release.fileSizeBytes, release.supportsRangeResume, release.force};
    }
    [[nodiscard]] static UpdateInstallRequest from(const OtaCommand& command, bool force)
    {
        return {command.releaseId, command.versionCode,   command.versionName,         command.downloadUrl,
                command.sha256,    command.fileSizeBytes, command.supportsRangeResume, force};
    }
};
