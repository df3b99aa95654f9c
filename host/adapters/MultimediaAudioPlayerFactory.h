#pragma once

#include "platform/AudioPlayerFactory.h"

// Sound players on QtMultimedia (MultimediaAudioPlayer).
class MultimediaAudioPlayerFactory : public AudioPlayerFactory {
public:
    [[nodiscard]] std::unique_ptr<AudioPlayer> createPlayer() override;
};
