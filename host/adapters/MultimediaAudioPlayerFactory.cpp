#include "adapters/MultimediaAudioPlayerFactory.h"

#include "adapters/MultimediaAudioPlayer.h"

std::unique_ptr<AudioPlayer> MultimediaAudioPlayerFactory::createPlayer()
{
    return std::make_unique<MultimediaAudioPlayer>();
}
