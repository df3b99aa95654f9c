#pragma once

#include <QString>
#include <QStringView>
#include <nlohmann/json.hpp>

// A type word the server uses for pictures: "image", "photo", "img", "picture", "banner" or a MIME type
// "image/...", trimmed and in any case.
[[nodiscard]] bool isImageWord(QStringView text);

// The normalised type word of a playlist item or zone: "image" when the type decision says picture,
// otherwise its type word in lower case, "video" when it has none. `url` is its resolved media URL, the
// last resort when nothing else tells.
[[nodiscard]] QString normalisedType(const nlohmann::ordered_json& object, const QString& url);
