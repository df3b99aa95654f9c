#pragma once

#include "model/ScreenConfig.h"

#include <optional>

// Whether a newly applied configuration keeps the playlist on screen: same playlist id (no playlist only
// equals no playlist) and, position by position, the same id, url, duration, type and custom content
// JSON text (member order counts). Without a previous configuration the playlist always changed.
[[nodiscard]] bool samePlaylist(const std::optional<ScreenConfig>& previous, const ScreenConfig& next);
