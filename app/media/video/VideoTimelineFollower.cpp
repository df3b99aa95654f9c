#include "media/video/VideoTimelineFollower.h"

#include "media/video/VideoPlayer.h"
#include "platform/ClockTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

VideoTimelineFollower::VideoTimelineFollower(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(new ClockTimer(clock, this))
{
    m_timer->setInterval(kCheckIntervalMs);
    connect(m_timer, &ClockTimer::timeout, this, &VideoTimelineFollower::check);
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

VideoTimelineFollower::Step VideoTimelineFollower::stepFor(qint64 positionMs, qint64 targetMs,
                                                           qint64 durationMs, double rate)
{
    const qint64 drift = driftMs(positionMs, targetMs, durationMs);
    if (std::abs(drift) > kSeekBeyondMs)
        return {Step::Kind::Seek, targetMs, 1.0};
    double wanted = 1.0;
    if (std::abs(drift) > kInStepMs) {
        // Ahead plays slower, behind faster; in whole percent, so that a drift that wavers by a few
        // milliseconds does not change the rate at every reading (each change costs the backend a seek).
        const double change =
            std::clamp(-static_cast<double>(drift) / kCatchUpMs, -kMaxRateChange, kMaxRateChange);
        wanted = 1.0 + std::round(change * 100.0) / 100.0;
    }
    if (std::abs(wanted - rate) < 0.005)
        return {};
    return {Step::Kind::Rate, 0, wanted};
}

void VideoTimelineFollower::follow(VideoPlayer* player, std::function<qint64()> turnElapsedMs)
{
    if (m_player && m_player != player)
        stop();
    m_player = player;
    m_turnElapsedMs = std::move(turnElapsedMs);
    m_rate = 1.0;
    m_settledAtMs = m_clock.monotonicMs();
    m_timer->start();
    // Placed before it plays: a screen that joins in the middle of a turn starts at the right picture.
    if (!m_player->isReleased() && m_turnElapsedMs) {
        const qint64 duration = m_player->durationMs();
        const qint64 target = targetPositionMs(m_turnElapsedMs(), duration);
        if (std::abs(driftMs(m_player->positionMs(), target, duration)) > kSeekBeyondMs)
            seekTo(target);
    }
}

void VideoTimelineFollower::seekTo(qint64 positionMs)
{
    if (m_rate != 1.0)
        m_player->setPlaybackRate(1.0);
    m_rate = 1.0;
    m_player->seekTo(positionMs);
    m_settledAtMs = m_clock.monotonicMs() + kSettleAfterSeekMs;
}

void VideoTimelineFollower::stop()
{
    m_timer->stop();
    if (m_player && m_rate != 1.0 && !m_player->isReleased())
        m_player->setPlaybackRate(1.0);
    m_player = nullptr;
    m_turnElapsedMs = {};
    m_rate = 1.0;
}

void VideoTimelineFollower::check()
{
    if (!m_player || m_player->isReleased() || !m_turnElapsedMs) {
        m_timer->stop();
        return;
    }
    const qint64 duration = m_player->durationMs();
    if (!m_player->isPlaying() || m_clock.monotonicMs() < m_settledAtMs)
        return;
    const qint64 target = targetPositionMs(m_turnElapsedMs(), duration);
    const qint64 position = m_player->positionMs();
    m_lastDriftMs = driftMs(position, target, duration);
    const Step step = stepFor(position, target, duration, m_rate);
    switch (step.kind) {
    case Step::Kind::Nothing:
        break;
    case Step::Kind::Seek:
        seekTo(step.seekToMs);
        break;
    case Step::Kind::Rate:
        m_rate = step.rate;
        m_player->setPlaybackRate(step.rate);
        break;
    }
}
