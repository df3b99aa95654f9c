#pragma once

#include "media/video/VideoPlayerFactory.h"

class Clock;

// Players on QtMultimedia (MediaVideoPlayer).
class MediaVideoPlayerFactory : public VideoPlayerFactory {
public:
    explicit MediaVideoPlayerFactory(Clock& clock);

    [[nodiscard]] VideoPlayer* createFilePlayer(const QString& filePath, QObject* parent) override;
    [[nodiscard]] VideoPlayer* createNetworkPlayer(const QUrl& url, QObject* parent) override;

private:
    Clock& m_clock;
};
