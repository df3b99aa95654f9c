#pragma once

#include "model/LiveIndicator.h"
#include "model/ZoneItem.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Which view shows a playlist item. Decided once, when the item is read, and carried with it.
enum class ContentKind { Text, Split, Web, Image, Video };

// The decision for an item's type word, resolved URL and custom content, in the order text, split,
// web; what is left is an image or a video. Web includes ".php" pages; the "youtube" and "iframe" type
// words are not web here (they are for zones).
[[nodiscard]] ContentKind decideContentKind(const QString& type, const std::optional<QString>& url,
                                            const nlohmann::ordered_json* customContent);

// Which content a zone of a split item shows. Unlike items, "youtube" and "iframe" are web, ".php" is
// not, and the video hosts are looked for in the URL as written.
[[nodiscard]] bool isZoneText(const ZoneItem& zone);
[[nodiscard]] bool isZoneImage(const ZoneItem& zone);
[[nodiscard]] bool isZoneWeb(const ZoneItem& zone);
[[nodiscard]] bool isZoneVideo(const ZoneItem& zone);
// A thumbnail worth prefetching: a picture URL or one that says "thumb", never a stream.
[[nodiscard]] bool hasUsableThumbnail(const ZoneItem& zone);

// A live stream shown in a web view (YouTube, embedded pages) rather than played as a video.
[[nodiscard]] bool isLiveStreamWeb(const LiveIndicator& live);
