#pragma once

#include "model/PlaylistItem.h"
#include "model/ScreenConfig.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

inline const QString kTestServer = QStringLiteral("https://signage.test");

inline Json jsonOf(const char* text)
{
    return Json::parse(text);
}

inline PlaylistItem itemOf(const Json& item)
{
    return parsePlaylistItem(item, kTestServer);
}

// Picture items with the given ids and durations.
inline QList<PlaylistItem> pictures(std::initializer_list<std::pair<int, int>> idsAndDurations)
{
    QList<PlaylistItem> items;
    for (const auto& [id, duration] : idsAndDurations)
        items.append(itemOf({{"id", id},
                             {"type", "image"},
                             {"duration", duration},
                             {"url", "/media/p" + std::to_string(id) + ".png"}}));
    return items;
}

inline ScreenConfig configOf(const Json& configuration)
{
    return parseScreenConfig(configuration, kTestServer);
}
