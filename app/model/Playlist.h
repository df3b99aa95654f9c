#pragma once

#include "model/PlaylistItem.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

// The ordered items a screen loops through. An immutable value; copies share the item list.
class Playlist {
public:
    Playlist(qint64 id, QList<PlaylistItem> items);

    [[nodiscard]] qint64 id() const { return m_id; }
    [[nodiscard]] const QList<PlaylistItem>& items() const { return m_items; }

private:
    qint64 m_id;
    QList<PlaylistItem> m_items;
};

// Reads "playlist". Throws ModelTypeError when "items" is neither an array nor null or "loop" is not a
// boolean; elements of "items" that are not objects are skipped.
[[nodiscard]] Playlist parsePlaylist(const nlohmann::ordered_json& playlist, const QString& serverBaseUrl);
