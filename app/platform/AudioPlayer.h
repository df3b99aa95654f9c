#pragma once

#include <QUrl>

// One sound the application plays on its own, outside any video: the emergency siren. Failures (a
// missing file, no sound device) are the player's own business and never reach the caller.
class AudioPlayer {
public:
    // Destroying the player stops it and releases the sound device.
    virtual ~AudioPlayer() = default;

    // Plays `source` (a file or a "qrc:" asset) from its start, over and over, at `volume` (clamped to
    // 0.0 .. 1.0), until stop(). A second call replaces the first sound.
    virtual void playLooping(const QUrl& source, double volume) = 0;
    virtual void setVolume(double volume) = 0;
    // Stops and lets go of the decoder and the sound device; playLooping() starts anew.
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isPlaying() const = 0;
};
