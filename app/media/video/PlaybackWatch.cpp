#include "media/video/PlaybackWatch.h"

#include "media/video/VideoPlayer.h"
#include "platform/ClockTimer.h"

PlaybackWatch::PlaybackWatch(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(new ClockTimer(clock, this))
{
    m_timer->setInterval(kCheckIntervalMs);
    connect(m_timer, &ClockTimer::timeout, this, &PlaybackWatch::check);
}

PlaybackWatch::~PlaybackWatch() = default;

void PlaybackWatch::watch(VideoPlayer* player)
{
    stop();
    if (!player)
        return;
    m_player = player;
    m_lastPositionMs = player->positionMs();
    m_lastProgressAtMs = m_clock.monotonicMs();
    connect(player, &VideoPlayer::playbackFailed, this, &PlaybackWatch::report);
    connect(player, &VideoPlayer::stateChanged, this, &PlaybackWatch::notePosition);
    m_timer->start();
}

void PlaybackWatch::stop()
{
    m_timer->stop();
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = nullptr;
}

qint64 PlaybackWatch::stillForMs() const
{
    return m_player ? m_clock.monotonicMs() - m_lastProgressAtMs : 0;
}

bool PlaybackWatch::notePosition()
{
    const VideoPlayer* player = m_player.data();
    if (!player)
        return false;
    // A loop that wraps round to 0 moves too: any change of position counts as progress.
    const qint64 position = player->positionMs();
    if (position == m_lastPositionMs)
        return false;
    m_lastPositionMs = position;
    m_lastProgressAtMs = m_clock.monotonicMs();
    return true;
}

void PlaybackWatch::check()
{
    const VideoPlayer* player = m_player.data();
    if (!player || player->isReleased()) {
        stop();
        return;
    }
    // Backends do not all announce every position, so it is also read here.
    if (!notePosition() && stillForMs() >= kStallMs)
        report(QStringLiteral("no progress for %1 s").arg(kStallMs / 1000));
}

void PlaybackWatch::report(const QString& reason)
{
    if (!m_player)
        return;
    // Once per load: whoever hears it reopens, and watches the new player.
    stop();
    emit playbackStopped(reason);
}
