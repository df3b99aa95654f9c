#pragma once

#include "model/LiveIndicator.h"
#include "model/PlaylistItem.h"
#include "model/ZoneItem.h"

// Which view shows a playlist item. The player asks in the order text, split, web; what is left is an
// image or a video.
[[nodiscard]] bool isTextItem(const PlaylistItem& item);
[[nodiscard]] bool isSplitItem(const PlaylistItem& item);
[[nodiscard]] bool isImageItem(const PlaylistItem& item);
// Also ".php" pages; "youtube" and "iframe" type words are not web here (they are for zones).
[[nodiscard]] bool isWebItem(const PlaylistItem& item);
[[nodiscard]] bool isVideoItem(const PlaylistItem& item);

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
