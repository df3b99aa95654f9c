#pragma once

#include "model/ContentKind.h"

#include <QString>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// One entry of a playlist as the server described it. Its content kind is decided once, from the
// normalised type word, the URL and the custom content, and travels with it. An immutable value; copies
// share the custom content.
class PlaylistItem {
public:
    // customContent is kept only when it is a JSON object.
    PlaylistItem(qint64 id, QString type, QString title, std::optional<QString> url, qint64 durationSeconds,
                 const nlohmann::ordered_json* customContent);

    [[nodiscard]] qint64 id() const { return m_id; }
    [[nodiscard]] const QString& type() const { return m_type; }
    [[nodiscard]] const QString& title() const { return m_title; }
    // Resolved media URL; nothing when the item names no media.
    [[nodiscard]] const std::optional<QString>& url() const { return m_url; }
    [[nodiscard]] qint64 durationSeconds() const { return m_durationSeconds; }
    // The "custom_content" object, nullptr when there is none.
    [[nodiscard]] const nlohmann::ordered_json* customContent() const
    {
        return m_customContent ? &m_customContent->value : nullptr;
    }
    // JSON text of customContent in stored member order, "null" when there is none. Written on first use
    // and shared by the copies: most items are only ever compared, which needs no text.
    [[nodiscard]] const std::string& customContentText() const;
    [[nodiscard]] ContentKind contentKind() const { return m_contentKind; }

private:
    qint64 m_id;
    QString m_type;
    QString m_title;
    std::optional<QString> m_url;
    qint64 m_durationSeconds;
    struct CustomContent {
        explicit CustomContent(const nlohmann::ordered_json& content)
            : value(content)
        {
        }
        nlohmann::ordered_json value;
        mutable std::once_flag written;
        mutable std::string text;
    };
    std::shared_ptr<const CustomContent> m_customContent;
    ContentKind m_contentKind;
};

// Reads one element of "playlist"."items"; media URLs are resolved against serverBaseUrl. Expects JSON of
// bounded depth, as parseScreenConfig checks it. Never fails:
// a value that is not an object reads as an item without members.
[[nodiscard]] PlaylistItem parsePlaylistItem(const nlohmann::ordered_json& item,
                                             const QString& serverBaseUrl);

// The map a split or text view is built from: "id", "title", "duration" and "custom_content" (null when
// the item has none).
[[nodiscard]] nlohmann::ordered_json itemSourceMap(const PlaylistItem& item);
