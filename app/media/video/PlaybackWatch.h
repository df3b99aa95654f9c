#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Clock;
class ClockTimer;
class VideoPlayer;

// Watches the one player a view is playing and says when it has stopped: its position has not moved
// for kStallMs although it should be playing, or the player reported that playback broke off. It says
// so once per watched load; watching again (the reopened player) arms it anew.
class PlaybackWatch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kStallMs = 4000;
    // The position is read this often; the backend itself updates it about every 100 ms.
    static constexpr int kCheckIntervalMs = 1000;

    PlaybackWatch(Clock& clock, QObject* parent = nullptr);
    ~PlaybackWatch() override;

    void watch(VideoPlayer* player);
    void stop();
    [[nodiscard]] VideoPlayer* watched() const { return m_player; }
    // Milliseconds since the watched player last moved on (or was handed over).
    [[nodiscard]] qint64 stillForMs() const;

signals:
    // Why, in a few words: "no progress for 4 s" or the player's own error text.
    void playbackStopped(const QString& reason);

private:
    bool notePosition();
    void check();
    void report(const QString& reason);

    Clock& m_clock;
    ClockTimer* m_timer;
    QPointer<VideoPlayer> m_player;
    qint64 m_lastPositionMs = 0;
    qint64 m_lastProgressAtMs = 0;
};
