#pragma once

#include "model/ContentKind.h"
#include "model/PlaylistItem.h"
#include "model/ZoneItem.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

inline const QString testBase = QStringLiteral("https://signage.test:8443/");
inline const QString testRoot = QStringLiteral("https://signage.test:8443");

inline Json jsonFrom(const QByteArray& text)
{
    return Json::parse(text.toStdString());
}

// The view a playlist item gets, asked in the player's order.
inline QString itemKind(const PlaylistItem& item)
{
    if (isTextItem(item)) {
        return QStringLiteral("text");
    }
    if (isSplitItem(item)) {
        return QStringLiteral("split");
    }
    if (isWebItem(item)) {
        return QStringLiteral("web");
    }
    return isImageItem(item) ? QStringLiteral("image") : QStringLiteral("video");
}

inline QString zoneKind(const ZoneItem& zone)
{
    if (isZoneText(zone)) {
        return QStringLiteral("text");
    }
    if (isZoneImage(zone)) {
        return QStringLiteral("image");
    }
    return isZoneWeb(zone) ? QStringLiteral("web") : QStringLiteral("video");
}
