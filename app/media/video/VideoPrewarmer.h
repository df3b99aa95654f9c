#pragma once

#include "model/PlaylistItem.h"

#include <QList>
#include <QString>

// What the player asks of the process-wide video preloader: warm up the next video, forget videos that
// left the playlist, and let go of everything when the player closes. The video playback code fills it.
class VideoPrewarmer {
public:
    virtual ~VideoPrewarmer() = default;

    // Starts loading `url` in the background unless it is held or already being prepared.
    virtual void prepare(const QString& url) = 0;
    // Keeps only the prepared videos that `items` still play.
    virtual void pruneTo(const QList<PlaylistItem>& items) = 0;
    // Releases every prepared player; errors of one release do not stop the others.
    virtual void releaseAll() = 0;
};
