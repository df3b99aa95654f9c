#include "media/video/ReopenBackoff.h"

#include <algorithm>

ReopenBackoff::ReopenBackoff(RetrySpread spread)
    : m_spread(std::move(spread))
{
}

int ReopenBackoff::nextDelayMs(qint64 nowMs)
{
    if (m_playingSinceMs >= 0 && nowMs - m_playingSinceMs >= kRecoveredAfterMs)
        m_attempts = 0;
    m_playingSinceMs = -1;
    // Doubling stops well before it could overflow.
    const int doublings = std::min(m_attempts, 10);
    ++m_attempts;
    const int delayMs = static_cast<int>(std::min<qint64>(qint64(kFirstDelayMs) << doublings, kMaxDelayMs));
    return m_spread.around(delayMs, RetrySpread::kRetry);
}

void ReopenBackoff::notePlaying(qint64 nowMs)
{
    m_playingSinceMs = nowMs;
}

void ReopenBackoff::reset()
{
    m_attempts = 0;
    m_playingSinceMs = -1;
}
