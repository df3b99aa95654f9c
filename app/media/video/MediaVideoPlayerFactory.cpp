#include "media/video/MediaVideoPlayerFactory.h"

#include "media/video/MediaVideoPlayer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

MediaVideoPlayerFactory::MediaVideoPlayerFactory(Clock& clock)
    : m_clock(clock)
{
}

void MediaVideoPlayerFactory::tuneProcessAllocator()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

VideoPlayer* MediaVideoPlayerFactory::createFilePlayer(const QString& filePath, QObject* parent)
{
    return new MediaVideoPlayer(QUrl::fromLocalFile(filePath), m_clock, parent);
}

VideoPlayer* MediaVideoPlayerFactory::createNetworkPlayer(const QUrl& url, QObject* parent)
{
    return new MediaVideoPlayer(url, m_clock, parent);
}
