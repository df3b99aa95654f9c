#pragma once

#include "foundation/RetrySpread.h"

#include <QtGlobal>

// How long a live stream that died waits before it is opened again: 2 s, then twice as long each time
// up to a minute, so a stream that is gone for hours costs one attempt a minute. A stream that played
// for kRecoveredAfterMs since it was last reopened starts again from the shortest wait.
//
// Given a RetrySpread, each wait is spread ±25 % around those figures (the same on average): every
// display showing a stream loses it together when its source goes away, and would otherwise knock
// again all in the same instant. Without one the waits are exact.
class ReopenBackoff {
public:
    static constexpr int kFirstDelayMs = 2000;
    static constexpr int kMaxDelayMs = 60000;
    static constexpr qint64 kRecoveredAfterMs = 30000;

    ReopenBackoff() = default;
    explicit ReopenBackoff(RetrySpread spread);

    // The wait before the next attempt, for a stream that died at `nowMs`.
    [[nodiscard]] int nextDelayMs(qint64 nowMs);
    // The stream was opened and plays again from `nowMs`.
    void notePlaying(qint64 nowMs);
    void reset();

    [[nodiscard]] int attempts() const { return m_attempts; }

private:
    RetrySpread m_spread;
    int m_attempts = 0;
    qint64 m_playingSinceMs = -1;
};
