#include "model/PlaylistComparison.h"

#include "model/JsonTextComparison.h"

namespace {

// Decided by the text, as it always was; comparing the values first spares writing it for contents
// that are the same. Only strings of invalid UTF-8 (which a replacing dump writes alike) need the texts.
bool sameCustomContent(const PlaylistItem& a, const PlaylistItem& b)
{
    if (!a.customContent() || !b.customContent())
        return !a.customContent() && !b.customContent(); // an object is never written "null"
    return sameJsonText(*a.customContent(), *b.customContent()) ||
           a.customContentText() == b.customContentText();
}

bool sameItem(const PlaylistItem& a, const PlaylistItem& b)
{
    return a.id() == b.id() && a.url() == b.url() && a.durationSeconds() == b.durationSeconds() &&
           a.type() == b.type() && sameCustomContent(a, b);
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
