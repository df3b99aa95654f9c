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

// The view a playlist item gets, as a word for the tables.
inline QString itemKind(const PlaylistItem& item)
{
    switch (item.contentKind()) {
    case ContentKind::Text:
        return QStringLiteral("text");
    case ContentKind::Split:
        return QStringLiteral("split");
    case ContentKind::Web:
        return QStringLiteral("web");
    case ContentKind::Image:
        return QStringLiteral("image");
    case ContentKind::Video:
        break;
    }
    return QStringLiteral("video");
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
