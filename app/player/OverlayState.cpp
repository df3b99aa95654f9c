#include "player/OverlayState.h"

#include "model/ColorText.h"
#include "model/ScreenConditions.h"
#include "model/ScreenConfig.h"

OverlayState OverlayState::of(const ScreenConfig& config)
{
    const bool emergency = isEmergencyShown(config);
    OverlayState state;
    state.backgroundColor = parseColorText(config.backgroundColor(), kDefaultBackground);
    state.backgroundImageUrl = config.backgroundImageUrl().value_or(QString());
    state.emergencyShown = emergency;
    state.clockShown = config.clockEnabled() && !emergency;
    state.liveBadgeShown = isLiveBadgeShown(config);
    state.tickerShown = config.tickerEnabled() && !emergency;
    state.tickerAtBottom = config.tickerPosition() == u"bottom";
    state.watermarkLift = hasBottomTicker(config) ? config.tickerFontSize() + 24 : 0.0;
    return state;
}
