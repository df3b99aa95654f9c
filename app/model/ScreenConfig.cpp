#include "model/ScreenConfig.h"

#include "model/MediaUrl.h"
#include "model/ModelTypeError.h"
#include "model/ValueCoercion.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

ScreenConfig::ScreenConfig()
    : m_revision(1)
    , m_orientation(u"landscape"_s)
    , m_backgroundColor(u"#0f172a"_s)
    , m_syncIntervalSeconds(5)
    , m_clockEnabled(true)
    , m_clockPosition(u"top_left"_s)
    , m_clockFormat(u"24h"_s)
    , m_clockColor(u"#ffffff"_s)
    , m_clockShowDate(true)
    , m_tickerEnabled(false)
    , m_tickerPosition(u"bottom"_s)
    , m_tickerBackgroundColor(u"#b91c1c"_s)
    , m_tickerTextColor(u"#ffffff"_s)
    , m_tickerSpeedSeconds(20)
    , m_tickerDirection(u"rtl"_s)
    , m_tickerFontSize(22.0)
    , m_emergencyActive(false)
{
}

namespace {

// Copying and encoding JSON recurse once per level, so a document nested far deeper than any real
// configuration (a few hundred kilobytes of brackets) would overflow the stack further on.
constexpr int maxNestingDepth = 64;

} // namespace

ScreenConfig parseScreenConfig(const Json& configuration, const QString& serverBaseUrl)
{
    if (!configuration.is_object()) {
        throw ModelTypeError(u"configuration"_s, u"an object"_s);
    }
    if (nestingExceeds(configuration, maxNestingDepth)) {
        throw ModelTypeError(u"configuration"_s, u"nested at most %1 levels deep"_s.arg(maxNestingDepth));
    }
    const Json* screen = objectMember(&configuration, "screen");
    const Json* layout = objectMember(&configuration, "layout");
    const Json* clock = objectMember(&configuration, "clock");
    const Json* ticker = objectMember(&configuration, "ticker");
    const Json* emergency = objectMember(&configuration, "emergency");

    ScreenConfig config;
    config.m_revision = integerMember(screen, "revision", config.m_revision);

    config.m_orientation = textMember(layout, "orientation", config.m_orientation);
    config.m_backgroundColor = textMember(layout, "background_color", config.m_backgroundColor);
    config.m_backgroundImageUrl = optionalMediaUrl(memberOf(layout, "background_image_url"), serverBaseUrl);
    config.m_syncIntervalSeconds =
        static_cast<int>(std::clamp<qint64>(integerMember(layout, "sync_interval_seconds", 5), 3, 5));

    config.m_clockEnabled = strictBoolMember(clock, "enabled", config.m_clockEnabled, u"clock.enabled"_s);
    config.m_clockPosition = textMember(clock, "position", config.m_clockPosition);
    config.m_clockFormat = textMember(clock, "format", config.m_clockFormat);
    config.m_clockColor = textMember(clock, "color", config.m_clockColor);
    config.m_clockShowDate =
        strictBoolMember(clock, "show_date", config.m_clockShowDate, u"clock.show_date"_s);

    config.m_tickerEnabled = strictBoolMember(ticker, "enabled", config.m_tickerEnabled, u"ticker.enabled"_s);
    config.m_tickerPosition = textMember(ticker, "position", config.m_tickerPosition);
    config.m_tickerText = textMember(ticker, "text", config.m_tickerText);
    config.m_tickerBackgroundColor = textMember(ticker, "background_color", config.m_tickerBackgroundColor);
    config.m_tickerTextColor = textMember(ticker, "text_color", config.m_tickerTextColor);
    config.m_tickerSpeedSeconds = integerMember(ticker, "speed_seconds", config.m_tickerSpeedSeconds);
    config.m_tickerDirection = textMember(ticker, "direction", config.m_tickerDirection);
    config.m_tickerFontSize =
        strictNumberMember(ticker, "font_size", config.m_tickerFontSize, u"ticker.font_size"_s);

    config.m_emergencyActive =
        strictBoolMember(emergency, "is_active", config.m_emergencyActive, u"emergency.is_active"_s);
    if (config.m_emergencyActive) {
        config.m_emergency = parseEmergencyAlert(*emergency);
    }

    if (const Json* playlist = objectMember(&configuration, "playlist")) {
        config.m_playlist = parsePlaylist(*playlist, serverBaseUrl);
    }
    if (const Json* syncGroup = objectMember(&configuration, "sync_group")) {
        config.m_syncGroup = parseSyncGroup(*syncGroup);
    }
    if (const Json* liveIndicator = objectMember(&configuration, "live_indicator")) {
        config.m_liveIndicator = parseLiveIndicator(*liveIndicator, serverBaseUrl);
    }
    return config;
}
