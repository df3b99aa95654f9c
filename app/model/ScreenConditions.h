#pragma once

#include "model/ScreenConfig.h"

// Conditions of a configuration that decide which layers of the player are drawn.

// An emergency is on when the configuration says so and carries its alert; either alone is none.
[[nodiscard]] bool isEmergencyShown(const ScreenConfig& config);

// The live stream replaces the playlist: it is on air with a stream address, and no emergency is on.
[[nodiscard]] bool isLiveStreamShown(const ScreenConfig& config);

// The "live" badge: a live indicator that is both enabled and on air, and no emergency.
[[nodiscard]] bool isLiveBadgeShown(const ScreenConfig& config);

// A ticker that takes room at the bottom edge: enabled, placed exactly at "bottom", with text.
[[nodiscard]] bool hasBottomTicker(const ScreenConfig& config);
