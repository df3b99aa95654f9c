#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Makes a media reference from the server absolute against `base` (the current server base URL, which
// the caller owns). Media announced under a development host ("localhost" and friends) or under the
// server's storage paths is always fetched from the server this display is paired with. data: and
// file:// references are left alone. Never fails: what cannot be parsed comes back with its blanks
// written as "%20".
[[nodiscard]] QString resolveMediaUrl(const QString& reference, const QString& base);

// The lower-case file extension of a URL's last path segment, dot included (".jpg"), or "" when the
// segment has none or is only a dot and an extension.
[[nodiscard]] QString urlExtension(const QString& url);

// A data:image/ URI or a URL whose extension is one of the picture formats we show.
[[nodiscard]] bool isImageUrl(const QString& url);

// A single media reference member such as "stream_url", resolved; nothing when it is missing, null,
// blank or the text "null" in any case.
[[nodiscard]] std::optional<QString> optionalMediaUrl(const nlohmann::ordered_json* value,
                                                      const QString& base);

// The first usable media reference of an item or zone, trimmed: its own "url", "file_url", "image_url",
// "src", "path", then the same keys of its "media" object, then "url", "image_url", "file_url" of its
// "custom_content". Blank values and the text "null" are skipped.
[[nodiscard]] std::optional<QString> mediaReferenceOf(const nlohmann::ordered_json& object);

// mediaReferenceOf resolved against `base`; "" when there is none.
[[nodiscard]] QString mediaUrlOf(const nlohmann::ordered_json& object, const QString& base);
