#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// A release on offer, as a check-update answer describes it, with the running build beside it.
struct UpdateInfo {
    static inline const QString kPlaceholderVersionName = QStringLiteral("الإصدار الأخير");

    bool hasUpdate = false;
    qint64 releaseId = 0;
    QString versionName;
    qint64 versionCode = 0;
    QString downloadUrl;
    std::optional<QString> releaseNotes;
    std::optional<QString> sha256;
    std::optional<qint64> fileSizeBytes;
    bool supportsRangeResume = true;
    bool force = false;
    QString currentVersionName;
    qint64 currentVersionCode = 1;

    // Reads the answer's body leniently; a relative download URL is resolved against `serverBaseUrl`.
    // Nothing when "latest_release" is there but is not an object.
    [[nodiscard]] static std::optional<UpdateInfo> fromCheckAnswer(const nlohmann::ordered_json& body,
                                                                   const QString& serverBaseUrl,
                                                                   const QString& currentVersionName,
                                                                   qint64 currentVersionCode);

    // An empty URL stays empty, an absolute one as it is; a path goes below the server's address.
    [[nodiscard]] static QString resolveAgainstServer(const QString& url, const QString& serverBaseUrl);

    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};
