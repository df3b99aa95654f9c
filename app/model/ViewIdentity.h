#pragma once

#include "model/PlaylistItem.h"
#include "model/ZoneItem.h"

#include <QString>

// Identity keys of the content views. A view whose key stays the same survives a redraw with its players
// and loading state; a changed key builds a fresh view.

[[nodiscard]] QString textItemKey(const PlaylistItem& item);
// Carries the custom content's JSON text, so an edited split item is rebuilt even when its id stays.
[[nodiscard]] QString splitItemKey(const PlaylistItem& item);
[[nodiscard]] QString webItemKey(const PlaylistItem& item);
[[nodiscard]] QString mediaItemKey(const PlaylistItem& item);
// The key of whichever view the item gets (text, split, web, else image or video).
[[nodiscard]] QString itemViewKey(const PlaylistItem& item);

[[nodiscard]] QString liveVideoKey(const QString& streamUrl);
[[nodiscard]] QString liveWebKey(const QString& streamUrl);

// A zone's slot in a split screen: a zone whose type or address changes starts again from scratch.
[[nodiscard]] QString zoneSlotKey(const ZoneItem& zone);
[[nodiscard]] QString zoneTextKey(const ZoneItem& zone);
[[nodiscard]] QString zoneWebKey(const ZoneItem& zone);

// A network picture; a retry counts up so that the retried picture loads afresh.
[[nodiscard]] QString networkImageKey(const QString& resolvedUrl, int retryCount);
