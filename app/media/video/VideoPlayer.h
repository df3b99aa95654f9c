#pragma once

#include <QObject>
#include <QSize>
#include <QString>

class QVideoSink;

// One video, opened from a local file or a network address: the platform player behind the video
// views. It is initialised once (asynchronously), then looped, played, paused, sought and given a
// volume; every change of its state (position, duration, size, playing) is announced by stateChanged.
// Whoever holds it releases it with release(); a released player does nothing more and goes away on
// the next turn of the event loop.
class VideoPlayer : public QObject {
    Q_OBJECT
public:
    explicit VideoPlayer(QObject* parent = nullptr);
    ~VideoPlayer() override;

    // Opens the video. Ends with initializeFinished, empty on success, never inside this call.
    virtual void initialize() = 0;
    [[nodiscard]] virtual bool isInitialized() const = 0;

    // Milliseconds; the duration is 0 or less while unknown (live streams may never know it).
    [[nodiscard]] virtual qint64 durationMs() const = 0;
    [[nodiscard]] virtual qint64 positionMs() const = 0;
    // The picture's own size; empty while unknown.
    [[nodiscard]] virtual QSize naturalSize() const = 0;
    [[nodiscard]] virtual bool isPlaying() const = 0;
    [[nodiscard]] virtual bool isLooping() const = 0;
    [[nodiscard]] virtual double volume() const = 0;

    virtual void setLooping(bool looping) = 0;
    // Clamped to 0.0 .. 1.0.
    virtual void setVolume(double volume) = 0;
    virtual void seekTo(qint64 positionMs) = 0;
    // 1.0 is normal speed; a synchronised group's video is nudged a few percent either way to stay in
    // step with the other screens.
    virtual void setPlaybackRate(double rate) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;

    // Where the pictures go: the sink of the view that shows this player, or null for none. The last
    // picture decoded is handed over at once, so a view that takes a paused player is not black.
    virtual void setOutput(QVideoSink* sink) = 0;

    // Stops the player and lets it go; safe to call more than once.
    void release();
    [[nodiscard]] bool isReleased() const { return m_released; }

    // Players alive in the process: a view that forgets to release one shows up here.
    [[nodiscard]] static int liveCount();

signals:
    void initializeFinished(const QString& error);
    void stateChanged();
    // After a successful open, playback broke off for good (a stream that went away, a decode error).
    void playbackFailed(const QString& error);

protected:
    // Frees what the player holds; called once by release().
    virtual void shutDown() = 0;

private:
    bool m_released = false;
};
