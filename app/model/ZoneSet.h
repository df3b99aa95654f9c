#pragma once

#include "model/ZoneItem.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

// What a split-screen item shows: a layout name (placed by the multi-zone view) and its zones in order.
class ZoneSet {
public:
    ZoneSet(QString layout, QList<ZoneItem> zones);

    [[nodiscard]] const QString& layout() const { return m_layout; }
    [[nodiscard]] const QList<ZoneItem>& zones() const { return m_zones; }

private:
    QString m_layout;
    QList<ZoneItem> m_zones;
};

// Reads the zone set of a split item from its source map (see itemSourceMap); zone URLs are resolved
// against `base`. Expects JSON of bounded depth (an item's source map is). Throws ModelTypeError when the
// zone list is neither an array nor null.
[[nodiscard]] ZoneSet parseZoneSet(const nlohmann::ordered_json& item, const QString& base);

// As parseZoneSet, but a zone list of the wrong type gives the layout without zones, so the split view
// shows its "no zones" notice instead of failing.
[[nodiscard]] ZoneSet parseZoneSetOrEmpty(const nlohmann::ordered_json& item, const QString& base);
