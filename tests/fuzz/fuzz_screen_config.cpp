// Feeds arbitrary JSON to the configuration parser and to everything the player derives from a parsed
// configuration: items, zone sets, content kinds, view identities, web parameters and colours.
#include "model/ColorText.h"
#include "model/ContentKind.h"
#include "model/ModelTypeError.h"
#include "model/PlaylistComparison.h"
#include "model/ScreenConfig.h"
#include "model/ValueCoercion.h"
#include "model/ViewIdentity.h"
#include "model/WebContent.h"
#include "model/ZoneSet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

const QString serverBase = u"https://signage.example.com:8443/"_s;

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void exerciseZones(const ZoneSet& set)
{
    for (const ZoneItem& zone : set.zones()) {
        const int kinds =
            int(isZoneText(zone)) + int(isZoneImage(zone)) + int(isZoneWeb(zone)) + int(isZoneVideo(zone));
        check(kinds == 1);
        (void)hasUsableThumbnail(zone);
        (void)zoneTextKey(zone);
        (void)zoneWebKey(zone);
    }
}

void exerciseItem(const PlaylistItem& item)
{
    (void)item.contentKind();
    (void)itemViewKey(item);
    (void)splitItemKey(item);
    (void)webContentOf(item);

    // The stored JSON text must read back to the same text: member order and number kinds survive.
    if (const Json* custom = item.customContent()) {
        check(Json::parse(item.customContentText()).dump() == item.customContentText());
        check(custom->is_object());
    }

    const Json source = itemSourceMap(item);
    exerciseZones(parseZoneSetOrEmpty(source, serverBase));
    try {
        exerciseZones(parseZoneSet(source, serverBase));
    } catch (const ModelTypeError&) {
        // A zone list of the wrong kind; the prefetch skips such items.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json json = Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    std::optional<ScreenConfig> config;
    try {
        config = parseScreenConfig(json, serverBase);
    } catch (const ModelTypeError&) {
        return 0;
    }

    check(config->syncIntervalSeconds() >= 3 && config->syncIntervalSeconds() <= 5);
    check(config->emergency().has_value() == config->emergencyActive());
    (void)parseColorText(config->backgroundColor(), QColor(15, 23, 42));
    (void)parseColorText(config->clockColor(), Qt::white);
    (void)parseColorText(config->tickerTextColor(), Qt::white);
    (void)parseColorText(config->tickerBackgroundColor(), QColor(185, 28, 28));
    if (config->liveIndicator()) {
        (void)isLiveStreamWeb(*config->liveIndicator());
    }
    if (config->playlist()) {
        for (const PlaylistItem& item : config->playlist()->items()) {
            exerciseItem(item);
        }
        // Zones are read with the same rules from whatever the items hold.
        if (const Json* items = memberOf(objectMember(&json, "playlist"), "items")) {
            for (const Json& element : *items) {
                (void)parseZoneItem(element, serverBase);
            }
        }
    }

    // Parsing is deterministic and a playlist always equals itself.
    check(samePlaylist(config, *config));
    check(samePlaylist(config, parseScreenConfig(json, serverBase)));
    return 0;
}
