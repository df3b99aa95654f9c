/*
 * Computes the whole overlay state from one configuration, without side effects, so equal inputs
 * give equal values that can be compared. The emergency condition is settled first because the
 * clock and the ticker are hidden by it. Their details are filled in whether or not they are
 * shown, while the alert's are filled in only when it is.
 */
#include "player/OverlayState.h"

#include "model/ColorText.h"
#include "model/ScreenConditions.h"
#include "model/ScreenConfig.h"
#include "player/TickerMotion.h"

namespace {

OverlayState::Clock clockOf(const ScreenConfig& config)
{
    OverlayState::Clock clock;
    // With a ticker of font size 22 and text on the clock's edge, the clock stands 22 + 36 = 58
    // from that edge, otherwise 20.
    clock.placement = CornerPlacement::of(config.clockPosition(), config);
    clock.twentyFourHour = config.clockFormat() == u"24h";
    clock.color = parseColorText(config.clockColor(), Qt::white);
    clock.showsDate = config.clockShowDate();
    return clock;
}

OverlayState::Badge badgeOf(const ScreenConfig& config)
{
    OverlayState::Badge badge;
    // Without a live indicator a default one stands in, so the badge still gets a placement and a
    // title.
    const LiveIndicator live = config.liveIndicator().value_or(LiveIndicator());
    badge.placement = CornerPlacement::of(live.position(), config);
    const QString title = live.title().trimmed();
    badge.title = title.isEmpty() ? OverlayState::kDefaultBadgeTitle : title;
    return badge;
}

OverlayState::Ticker tickerOf(const ScreenConfig& config)
{
    OverlayState::Ticker ticker;
    ticker.text = config.tickerText();
    ticker.hasText = !config.tickerText().trimmed().isEmpty();
    ticker.fontSize = config.tickerFontSize();
    // Font size 22 gives a bar of 46.
    ticker.barHeight = config.tickerFontSize() + OverlayState::kTickerBarPadding;
    ticker.backgroundColor =
        parseColorText(config.tickerBackgroundColor(), OverlayState::kDefaultTickerBackground);
    ticker.textColor = parseColorText(config.tickerTextColor(), Qt::white);
    ticker.crossingSeconds =
        config.tickerSpeedSeconds() > 0 ? config.tickerSpeedSeconds() : TickerMotion::kDefaultCrossingSeconds;
    ticker.movesRight = TickerMotion::movesRightFor(config.tickerDirection());
    return ticker;
}

OverlayState::Emergency emergencyOf(const EmergencyAlert& alert)
{
    OverlayState::Emergency emergency;
    emergency.title = alert.title();
    emergency.message = alert.message();
    emergency.banner = EmergencyStyle::isBanner(alert.displayMode());
    emergency.brightColor = EmergencyStyle::brightColor(alert.severity());
    emergency.darkColor = EmergencyStyle::darkColor(alert.severity());
    emergency.icon = EmergencyStyle::iconFor(alert.alertType());
    emergency.soundAlarm = alert.soundAlarm();
    return emergency;
}

} // namespace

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
    // The same sum as the ticker's barHeight, so the watermark is lifted by exactly the height of
    // the bar; the two must change together.
    state.watermarkLift = hasBottomTicker(config) ? config.tickerFontSize() + kTickerBarPadding : 0.0;
    state.clock = clockOf(config);
    state.badge = badgeOf(config);
    state.ticker = tickerOf(config);
    // The dereference relies on isEmergencyShown() being true only when the configuration holds an
    // alert. Otherwise the field keeps its defaults, so edits to an alert that is not shown do not
    // make two states differ.
    if (emergency)
        state.emergency = emergencyOf(*config.emergency());
    return state;
}
