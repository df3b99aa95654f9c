#pragma once

#include "media/video/VideoPlayer.h"

#include <QPointer>
#include <QUrl>
#include <QVideoFrame>

class Clock;
class ClockTimer;
class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

// A VideoPlayer on QtMultimedia. The player decodes into a sink of its own and hands each picture to
// the view's sink: a view can then take a player that was opened and paused before the view existed
// (the preloaded next video) and show its first picture at once, and two views never fight over one
// player. Opening counts as done when the backend has the media loaded (its first picture prerolled).
class MediaVideoPlayer : public VideoPlayer {
    Q_OBJECT
public:
    // Give up opening after this long: a stream that never answers would otherwise hold its view (and
    // the preloader's "being prepared" mark) for ever.
    static constexpr int kInitializeTimeoutMs = 30000;

    MediaVideoPlayer(QUrl source, Clock& clock, QObject* parent = nullptr);
    ~MediaVideoPlayer() override;

    void initialize() override;
    [[nodiscard]] bool isInitialized() const override { return m_initialized; }
    [[nodiscard]] qint64 durationMs() const override;
    [[nodiscard]] qint64 positionMs() const override;
    [[nodiscard]] QSize naturalSize() const override { return m_naturalSize; }
    [[nodiscard]] bool isPlaying() const override;
    [[nodiscard]] bool isLooping() const override { return m_looping; }
    [[nodiscard]] double volume() const override;

    void setLooping(bool looping) override;
    void setVolume(double volume) override;
    void seekTo(qint64 positionMs) override;
    void setPlaybackRate(double rate) override;
    void play() override;
    void pause() override;
    void setOutput(QVideoSink* sink) override;

    [[nodiscard]] const QUrl& source() const { return m_source; }

protected:
    void shutDown() override;

private:
    void onFrame(const QVideoFrame& frame);
    void finishInitialize(const QString& error);

    QUrl m_source;
    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    QVideoSink* m_sink;
    ClockTimer* m_timeout;
    QPointer<QVideoSink> m_output;
    QVideoFrame m_lastFrame;
    QSize m_naturalSize;
    bool m_initializing = false;
    bool m_initialized = false;
    bool m_looping = false;
};
