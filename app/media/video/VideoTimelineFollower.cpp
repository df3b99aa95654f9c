#include "media/video/VideoTimelineFollower.h"

#include "media/video/VideoPlayer.h"
#include "platform/ClockTimer.h"

#include <algorithm>
#include <cstdlib>

VideoTimelineFollower::VideoTimelineFollower(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(new ClockTimer(clock, this))
    , m_correctionEnd(new ClockTimer(clock, this))
{
    m_timer->setInterval(kCheckIntervalMs);
    m_correctionEnd->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &VideoTimelineFollower::check);
    connect(m_correctionEnd, &ClockTimer::timeout, this, &VideoTimelineFollower::endCorrection);
}

VideoTimelineFollower::~VideoTimelineFollower() = default;

qint64 VideoTimelineFollower::targetPositionMs(qint64 elapsedMs, qint64 durationMs)
{
    if (durationMs <= 0)
        return std::max<qint64>(0, elapsedMs);
    const qint64 into = elapsedMs % durationMs;
    return into < 0 ? into + durationMs : into;
}

qint64 VideoTimelineFollower::driftMs(qint64 positionMs, qint64 targetMs, qint64 durationMs)
{
    qint64 drift = positionMs - targetMs;
    if (durationMs > 0) {
        // A video just past its loop's end is a little ahead, not almost a whole loop behind.
        drift %= durationMs;
        if (drift > durationMs / 2)
            drift -= durationMs;
        else if (drift < -durationMs / 2)
            drift += durationMs;
    }
    return drift;
}

VideoTimelineFollower::Step VideoTimelineFollower::stepFor(qint64 driftMs, qint64 targetMs, qint64 durationMs,
                                                           qint64 flushCostMs)
{
    if (std::abs(driftMs) > kSeekBeyondMs) {
        // The position comes back one flush late: aim that much ahead.
        return {Step::Kind::Seek, targetPositionMs(targetMs + flushCostMs, durationMs)};
    }
    if (std::abs(driftMs) <= kInStepMs)
        return {};
    // The two changes of rate lose two flushes; the rest is made up (or lost) by the rate.
    const qint64 byRateMs = -driftMs + 2 * flushCostMs;
    const qint64 forMs = static_cast<qint64>(std::abs(byRateMs) / kRateChange);
    if (std::abs(byRateMs) < kInStepMs / 3)
        return {};
    return {byRateMs > 0 ? Step::Kind::Faster : Step::Kind::Slower, forMs};
}

void VideoTimelineFollower::follow(VideoPlayer* player, std::function<qint64()> turnElapsedMs)
{
    // The same player into its next turn: whatever correction runs goes on.
    if (player && player == m_player && m_timer->isActive()) {
        m_turnElapsedMs = std::move(turnElapsedMs);
        return;
    }
    stop();
    m_turnElapsedMs = std::move(turnElapsedMs);
    m_player = player;
    m_settledAtMs = m_clock.monotonicMs();
    m_timer->start();
    // Placed before it plays: a screen that joins in the middle of a turn starts at the right picture.
    if (player && !player->isReleased() && m_turnElapsedMs) {
        const qint64 duration = player->durationMs();
        const qint64 target = targetPositionMs(m_turnElapsedMs(), duration);
        const qint64 drift = driftMs(player->positionMs(), target, duration);
        if (std::abs(drift) > kSeekBeyondMs)
            apply(*player, stepFor(drift, target, duration, m_flushCostMs));
    }
}

void VideoTimelineFollower::stop()
{
    m_timer->stop();
    m_correctionEnd->stop();
    VideoPlayer* player = m_player;
    if (player && !player->isReleased() && isCorrecting())
        player->setPlaybackRate(1.0);
    m_rate = 1.0;
    m_player = nullptr;
    m_turnElapsedMs = {};
    m_measureCost = false;
}

void VideoTimelineFollower::setRate(VideoPlayer& player, double rate)
{
    m_rate = rate;
    player.setPlaybackRate(rate);
    m_settledAtMs = m_clock.monotonicMs() + kSettleMs;
}

void VideoTimelineFollower::apply(VideoPlayer& player, const Step& step)
{
    switch (step.kind) {
    case Step::Kind::Nothing:
        return;
    case Step::Kind::Seek:
        player.seekTo(step.value);
        m_settledAtMs = m_clock.monotonicMs() + kSettleMs;
        m_flushesPaid = 1;
        m_measureCost = true;
        return;
    case Step::Kind::Faster:
    case Step::Kind::Slower:
        setRate(player, step.kind == Step::Kind::Faster ? 1.0 + kRateChange : 1.0 - kRateChange);
        m_correctionEnd->start(static_cast<int>(std::min<qint64>(step.value, 60'000)));
        return;
    }
}

void VideoTimelineFollower::endCorrection()
{
    VideoPlayer* player = m_player;
    if (!player || player->isReleased() || !isCorrecting())
        return;
    setRate(*player, 1.0);
    m_flushesPaid = 2;
    m_measureCost = true;
}

void VideoTimelineFollower::check()
{
    VideoPlayer* player = m_player;
    if (!player || player->isReleased() || !m_turnElapsedMs) {
        m_timer->stop();
        return;
    }
    if (!player->isPlaying() || isCorrecting() || m_clock.monotonicMs() < m_settledAtMs)
        return;
    const qint64 duration = player->durationMs();
    const qint64 target = targetPositionMs(m_turnElapsedMs(), duration);
    m_lastDriftMs = driftMs(player->positionMs(), target, duration);
    if (m_measureCost) {
        // The correction aimed at no drift at all: what is left is what the flushes cost beyond the
        // guess, shared between them. Half of it is taken, so one odd reading does not throw it off.
        m_measureCost = false;
        const qint64 missedByMs = -m_lastDriftMs / std::max(1, m_flushesPaid);
        m_flushCostMs = std::clamp<qint64>(m_flushCostMs + missedByMs / 2, 0, kMaxFlushCostMs);
    }
    apply(*player, stepFor(m_lastDriftMs, target, duration, m_flushCostMs));
}
