#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class Clock;
class ClockTimer;
class VideoPlayer;

// Keeps a playing video where a synchronised group's timeline has it: at the time its turn has run on
// the group's clock, modulo the video's length, since the video loops on the timeline. Far off (a screen
// that joined late, an open that took long) it seeks there. A little off (a first turn that started
// late, a few loops' gaps), it plays 5 % faster or slower for just as long as it takes to be back, so
// no picture is skipped; in between the rate stays at 1.
//
// Each change of rate, like each seek, costs the video a moment: the backend flushes and prerolls, and
// the video comes back that much behind (some 35 ms with GStreamer). Every screen of a group pays the
// same at the start of a video and at each loop, so that alone keeps them in step and is left alone
// (kInStepMs); a correction plans for its own two changes of rate, and the cost is measured after every
// correction and seek and used for the next.
class VideoTimelineFollower : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 200;
    // Further off than this is not worth catching up by speed (it would take seconds): seek.
    static constexpr qint64 kSeekBeyondMs = 400;
    // Closer than this is in step: the start of a video and a loop's gap cost every screen the same.
    static constexpr qint64 kInStepMs = 45;
    static constexpr double kRateChange = 0.05;
    // A first guess of what one flush of the backend costs the position; learnt from then on.
    static constexpr qint64 kFirstFlushCostMs = 35;
    static constexpr qint64 kMaxFlushCostMs = 200;
    // A new rate or position is not read until the player has settled on it.
    static constexpr int kSettleMs = 600;

    // What to do about one reading while the rate is normal.
    struct Step {
        enum class Kind { Nothing, Seek, Faster, Slower };
        Kind kind = Kind::Nothing;
        // Seek: where to. Faster, Slower: for how long, in milliseconds.
        qint64 value = 0;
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
    // A video `driftMs` off its place, whose backend loses `flushCostMs` at each change.
    [[nodiscard]] static Step stepFor(qint64 driftMs, qint64 targetMs, qint64 durationMs, qint64 flushCostMs);

    [[nodiscard]] qint64 lastDriftMs() const { return m_lastDriftMs; }
    [[nodiscard]] qint64 flushCostMs() const { return m_flushCostMs; }
    [[nodiscard]] bool isCorrecting() const { return m_rate != 1.0; }

private:
    void check();
    void apply(VideoPlayer& player, const Step& step);
    void endCorrection();
    void setRate(VideoPlayer& player, double rate);

    Clock& m_clock;
    ClockTimer* m_timer;
    ClockTimer* m_correctionEnd;
    QPointer<VideoPlayer> m_player;
    std::function<qint64()> m_turnElapsedMs;
    double m_rate = 1.0;
    qint64 m_settledAtMs = 0;
    qint64 m_lastDriftMs = 0;
    qint64 m_flushCostMs = kFirstFlushCostMs;
    // After a correction or a seek, the next reading tells what the flushes really cost.
    bool m_measureCost = false;
    // How many flushes the last correction or seek paid.
    int m_flushesPaid = 0;
};
