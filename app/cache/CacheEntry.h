#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One downloaded file as the index file remembers it.
struct CacheEntry {
    QString url;      // the cache key
    QString filePath; // absolute path of the cached file
    qint64 fileSize = 0;
    bool isCompleted = false;
    qint64 timestamp = 0; // ms since the Unix epoch when the entry was made
    QString mediaType = QStringLiteral("video");

    static inline const QString kImage = QStringLiteral("image");
    static inline const QString kVideo = QStringLiteral("video");

    [[nodiscard]] bool isImage() const { return mediaType == kImage; }

    // The members in the order the index file keeps them.
    [[nodiscard]] nlohmann::ordered_json toJson() const;
    // Missing members take their defaults; a present member of another JSON type is an error, written
    // to `error`.
    [[nodiscard]] static std::optional<CacheEntry> fromJson(const nlohmann::ordered_json& value,
                                                            QString& error);
};
