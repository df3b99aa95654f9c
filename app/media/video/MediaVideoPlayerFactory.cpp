#include "media/video/MediaVideoPlayerFactory.h"

#include "media/video/MediaVideoPlayer.h"

MediaVideoPlayerFactory::MediaVideoPlayerFactory(Clock& clock)
    : m_clock(clock)
{
}

VideoPlayer* MediaVideoPlayerFactory::createFilePlayer(const QString& filePath, QObject* parent)
{
    return new MediaVideoPlayer(QUrl::fromLocalFile(filePath), m_clock, parent);
}

VideoPlayer* MediaVideoPlayerFactory::createNetworkPlayer(const QUrl& url, QObject* parent)
{
    return new MediaVideoPlayer(url, m_clock, parent);
}
