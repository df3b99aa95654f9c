/*
 * Compares the playlists of two configurations and stops at the first difference. Presence, id and
 * length are checked first, and the walk by index relies on the equal lengths.
 */
#include "model/PlaylistComparison.h"

namespace {

bool sameItem(const PlaylistItem& a, const PlaylistItem& b)
{
    // The title is left out, so a changed title alone keeps the playlist the same. The content
    // kind is derived from fields compared here.
    return a.id() == b.id() && a.url() == b.url() && a.durationSeconds() == b.durationSeconds() &&
           a.type() == b.type() && a.customContentText() == b.customContentText();
}

} // namespace

bool samePlaylist(const std::optional<ScreenConfig>& previous, const ScreenConfig& next)
{
    if (!previous) {
        return false;
    }
    const std::optional<Playlist>& before = previous->playlist();
    const std::optional<Playlist>& after = next.playlist();
    if (before.has_value() != after.has_value()) {
        return false;
    }
    // Presence is equal at this point, so one missing playlist means both are missing.
    if (!before) {
        return true;
    }
    if (before->id() != after->id() || before->items().size() != after->items().size()) {
        return false;
    }
    for (qsizetype i = 0; i < before->items().size(); ++i) {
        if (!sameItem(before->items().at(i), after->items().at(i))) {
            return false;
        }
    }
    return true;
}
