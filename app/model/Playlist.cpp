/*
 * Turns a playlist object into an immutable value, handing its object elements to
 * parsePlaylistItem in server order. A type error leaves before anything is returned, so the
 * caller gets a whole playlist or an exception.
 */
#include "model/Playlist.h"

#include "model/ModelTypeError.h"
#include "model/ValueCoercion.h"

#include <utility>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

Playlist::Playlist(qint64 id, QList<PlaylistItem> items)
    : m_id(id)
    , m_items(std::move(items))
{
}

Playlist parsePlaylist(const Json& playlist, const QString& serverBaseUrl)
{
    // A value that is not an object becomes nullptr, which the member readers below take as
    // absent: the result is an empty playlist with id 0.
    const Json* object = asObject(&playlist);
    // Playback always loops, so "loop" is not kept; a mistyped one still rejects the configuration.
    (void)strictBoolMember(object, "loop", true, u"playlist.loop"_s);

    QList<PlaylistItem> items;
    if (const Json* list = memberOf(object, "items"); list && !list->is_null()) {
        if (!list->is_array()) {
            throw ModelTypeError(u"playlist.items"_s, u"an array"_s);
        }
        items.reserve(static_cast<qsizetype>(list->size()));
        for (const Json& element : *list) {
            // Skipped elements leave no gap: an object, the number 5 and another object give two
            // items.
            if (element.is_object()) {
                items.append(parsePlaylistItem(element, serverBaseUrl));
            }
        }
    }
    return Playlist(integerMember(object, "id", 0), std::move(items));
}
