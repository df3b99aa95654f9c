#pragma once

#include "platform/AudioPlayer.h"

#include <memory>

// Makes the application's sound players; each caller owns and frees its own.
class AudioPlayerFactory {
public:
    virtual ~AudioPlayerFactory() = default;

    [[nodiscard]] virtual std::unique_ptr<AudioPlayer> createPlayer() = 0;
};
