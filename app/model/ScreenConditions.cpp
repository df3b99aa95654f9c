/*
 * Derives from a configuration which layers are drawn. An emergency suppresses both the live
 * stream and the live badge, while the ticker is judged on its own.
 */
#include "model/ScreenConditions.h"

bool isEmergencyShown(const ScreenConfig& config)
{
    return config.emergencyActive() && config.emergency().has_value();
}

bool isLiveStreamShown(const ScreenConfig& config)
{
    if (isEmergencyShown(config))
        return false;
    const auto& live = config.liveIndicator();
    // enabled() is not asked here, so a stream can play while its badge is switched off.
    return live && live->isLive() && live->streamUrl() && !live->streamUrl()->isEmpty();
}

bool isLiveBadgeShown(const ScreenConfig& config)
{
    const auto& live = config.liveIndicator();
    return live && live->enabled() && live->isLive() && !isEmergencyShown(config);
}

bool hasBottomTicker(const ScreenConfig& config)
{
    // Text made only of blanks counts as no text.
    return config.tickerEnabled() && config.tickerPosition() == u"bottom" &&
           !config.tickerText().trimmed().isEmpty();
}
