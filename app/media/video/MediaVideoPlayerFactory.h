#pragma once

#include "media/video/VideoPlayerFactory.h"

class Clock;

// Players on QtMultimedia (MediaVideoPlayer).
class MediaVideoPlayerFactory : public VideoPlayerFactory {
public:
    explicit MediaVideoPlayerFactory(Clock& clock);

    // For the host, before any thread starts. Decoded frames are blocks of megabytes, allocated and
    // freed on the decoders' threads: with glibc's defaults each thread gets an arena of its own and the
    // mmap threshold rises past the frame size, so freed frames stay in arenas that never shrink and a
    // player that switches videos all day grows by megabytes per switch (measured by bench/video).
    // Two arenas and a fixed 1 MiB threshold give the frames back to the system when they are freed.
    static void tuneProcessAllocator();

    [[nodiscard]] VideoPlayer* createFilePlayer(const QString& filePath, QObject* parent) override;
    [[nodiscard]] VideoPlayer* createNetworkPlayer(const QUrl& url, QObject* parent) override;

private:
    Clock& m_clock;
};
