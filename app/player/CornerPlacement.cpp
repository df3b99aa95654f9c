#include "player/CornerPlacement.h"

#include "model/ScreenConfig.h"

namespace {

// A ticker takes room on an edge only when it runs there with something to say; any position other
// than exactly "top" or "bottom" draws the bar at the top but keeps no room for it.
bool tickerTakes(const ScreenConfig& config, QStringView edge)
{
    return config.tickerEnabled() && config.tickerPosition() == edge &&
           !config.tickerText().trimmed().isEmpty();
}

} // namespace

CornerPlacement::CornerPlacement(bool atBottom, bool atRight, double edgeDistance)
    : m_atBottom(atBottom)
    , m_atRight(atRight)
    , m_edgeDistance(edgeDistance)
{
}

CornerPlacement CornerPlacement::of(const QString& position, const ScreenConfig& config)
{
    const QString p = position.trimmed().toLower();
    const bool bottom = p.startsWith(u"bottom");
    const bool right = p.endsWith(u"right");
    const double clearance = config.tickerFontSize() + kTickerClearance;
    const bool clear = tickerTakes(config, bottom ? u"bottom" : u"top");
    return {bottom, right, clear ? clearance : kMargin};
}
