#include "media/video/VideoReopener.h"

#include "cache/MediaCache.h"
#include "platform/ClockTimer.h"

VideoReopener::VideoReopener(MediaCache& cache, Clock& clock, RetrySpread spread, QObject* parent)
    : QObject(parent)
    , m_cache(cache)
    , m_clock(clock)
    , m_timer(new ClockTimer(clock, this))
    , m_backoff(std::move(spread))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &VideoReopener::fire);
    connect(&m_cache, &MediaCache::mediaCached, this, [this](const QString& key) {
        if (!m_awaitedKey.isEmpty() && key == m_awaitedKey)
            fire();
    });
}

VideoReopener::~VideoReopener() = default;

int VideoReopener::openFailed(const QString& key, bool streamed)
{
    if (!streamed)
        return 0;
    // The cache's copy needs no seeking over the network: it opens where the stream could not.
    awaitFile(key);
    // It played, so it was there: its failure is taken as passing (a server away for a while).
    return m_hasPlayed ? retryLater() : 0;
}

void VideoReopener::awaitFile(const QString& key)
{
    if (key.isEmpty())
        return;
    m_awaitedKey = key;
    if (!m_cache.findCachedFile(key))
        return;
    // The download ended while the stream was being opened. From the event loop, like every answer.
    const quint64 round = m_round;
    QMetaObject::invokeMethod(
        this,
        [this, round] {
            if (round == m_round && !m_awaitedKey.isEmpty())
                fire();
        },
        Qt::QueuedConnection);
}

int VideoReopener::retryLater()
{
    const int delayMs = m_backoff.nextDelayMs(m_clock.monotonicMs());
    m_timer->start(delayMs);
    return delayMs;
}

void VideoReopener::notePlaying()
{
    m_hasPlayed = true;
    m_backoff.notePlaying(m_clock.monotonicMs());
}

void VideoReopener::cancel()
{
    ++m_round;
    m_timer->stop();
    m_awaitedKey.clear();
}

void VideoReopener::reset()
{
    cancel();
    m_backoff.reset();
    m_hasPlayed = false;
}

void VideoReopener::fire()
{
    cancel();
    emit reopenDue();
}
