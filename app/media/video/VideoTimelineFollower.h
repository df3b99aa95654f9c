#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class Clock;
class ClockTimer;
class VideoPlayer;

// Keeps a playing video where a synchronised group's timeline has it: at the time its turn has run on
// the group's clock, modulo the video's length, since the video loops on the timeline. Far off (a screen
// that joined late, an open that took long) it seeks there; a little off (the start of playback, the
// gap of a loop, a seek that landed short) it plays up to 5 % faster or slower until it is back in step,
// so no picture is skipped. Read every kCheckIntervalMs, and at once when it starts following.
class VideoTimelineFollower : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 200;
    // Further off than this is not worth catching up by speed (it would take seconds): seek.
    static constexpr qint64 kSeekBeyondMs = 400;
    // Closer than this is in step: under half a picture at 30 a second.
    static constexpr qint64 kInStepMs = 12;
    static constexpr double kMaxRateChange = 0.05;
    // A drift is made up over about this long, within the rate's limit.
    static constexpr qint64 kCatchUpMs = 1000;
    // A seek's new position is not read until the player has settled on it.
    static constexpr int kSettleAfterSeekMs = 600;

    // What to do about one reading.
    struct Step {
        enum class Kind { Nothing, Seek, Rate };
        Kind kind = Kind::Nothing;
        qint64 seekToMs = 0;
        double rate = 1.0;
        bool operator==(const Step&) const = default;
    };

    explicit VideoTimelineFollower(Clock& clock, QObject* parent = nullptr);
    ~VideoTimelineFollower() override;

    // Follows `player` from now on; `turnElapsedMs` tells how long the item's turn has run on the
    // group's clock. A player far from its place is sought there at once; it is not started or paused
    // here, and only read while it plays.
    void follow(VideoPlayer* player, std::function<qint64()> turnElapsedMs);
    // Lets the player go (at its normal rate, if it is still there).
    void stop();
    [[nodiscard]] VideoPlayer* followed() const { return m_player; }

    // Where the timeline has a video of `durationMs` after its turn ran `elapsedMs` (either may be
    // anything; 0 for a video whose length is unknown).
    [[nodiscard]] static qint64 targetPositionMs(qint64 elapsedMs, qint64 durationMs);
    // How far `positionMs` is ahead of `targetMs` (negative: behind), the shorter way round the loop.
    [[nodiscard]] static qint64 driftMs(qint64 positionMs, qint64 targetMs, qint64 durationMs);
    [[nodiscard]] static Step stepFor(qint64 positionMs, qint64 targetMs, qint64 durationMs, double rate);

    // The last drift read, for the log and the tests.
    [[nodiscard]] qint64 lastDriftMs() const { return m_lastDriftMs; }

private:
    void check();
    void seekTo(qint64 positionMs);

    Clock& m_clock;
    ClockTimer* m_timer;
    QPointer<VideoPlayer> m_player;
    std::function<qint64()> m_turnElapsedMs;
    double m_rate = 1.0;
    qint64 m_settledAtMs = 0;
    qint64 m_lastDriftMs = 0;
};
