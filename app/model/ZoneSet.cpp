#include "model/ZoneSet.h"

#include "model/ModelTypeError.h"
#include "model/ValueCoercion.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

using Json = nlohmann::ordered_json;

ZoneSet::ZoneSet(QString layout, QList<ZoneItem> zones)
    : m_layout(std::move(layout))
    , m_zones(std::move(zones))
{
}

namespace {

constexpr std::array<std::string_view, 4> zoneListKeys{"zones", "videos", "items", "slots"};

QString layoutOf(const Json* item)
{
    std::optional<QString> layout = textForm(memberOf(objectMember(item, "custom_content"), "layout"));
    if (!layout) {
        layout = textForm(memberOf(item, "layout"));
    }
    return layout.value_or(QStringLiteral("split_2_vertical"));
}

// The first non-null zone list, custom content before the item's own members; nullptr when none.
std::pair<const Json*, QString> zoneListOf(const Json* item)
{
    const Json* custom = objectMember(item, "custom_content");
    for (const auto key : zoneListKeys) {
        const Json* value = memberOf(custom, key);
        if (value && !value->is_null()) {
            return {value, QStringLiteral("custom_content.") +
                               QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()))};
        }
    }
    for (const auto key : zoneListKeys) {
        const Json* value = memberOf(item, key);
        if (value && !value->is_null()) {
            return {value, QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()))};
        }
    }
    return {nullptr, QString()};
}

QList<ZoneItem> zonesOf(const Json& list, const QString& base)
{
    QList<ZoneItem> zones;
    for (const Json& element : list) {
        if (element.is_object()) {
            zones.append(parseZoneItem(element, base));
        }
    }
    return zones;
}

} // namespace

ZoneSet parseZoneSet(const Json& item, const QString& base)
{
    const Json* object = asObject(&item);
    const auto [list, memberPath] = zoneListOf(object);
    if (list && !list->is_array()) {
        throw ModelTypeError(memberPath, QStringLiteral("an array"));
    }
    return ZoneSet(layoutOf(object), list ? zonesOf(*list, base) : QList<ZoneItem>());
}

ZoneSet parseZoneSetOrEmpty(const Json& item, const QString& base)
{
    const Json* object = asObject(&item);
    const Json* list = zoneListOf(object).first;
    return ZoneSet(layoutOf(object), list && list->is_array() ? zonesOf(*list, base) : QList<ZoneItem>());
}
