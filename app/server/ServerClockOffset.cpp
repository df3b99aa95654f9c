/*
 * Reduces request timings to one kept sample, whose error is aged before each comparison and each
 * reading, so an old exact sample gradually loses to fresher ones.
 */
#include "server/ServerClockOffset.h"

#include <algorithm>
#include <cstdlib>

bool ServerClockOffset::addSample(qint64 sentMs, qint64 receivedMs, qint64 serverMs)
{
    if (serverMs <= 0 || receivedMs < sentMs)
        return false;
    const qint64 roundTripMs = receivedMs - sentMs;
    // Halves rounded up: the error is a bound, and 1 ms of round trip does not make an exact answer.
    const Sample sample{serverMs - (sentMs + roundTripMs / 2), (roundTripMs + 1) / 2, receivedMs};
    if (m_sample) {
        const qint64 keptErrorMs = agedErrorMs(*m_sample, receivedMs);
        // Each sample covers offset ± error, and two ranges are disjoint only when the offsets
        // differ by more than both errors: 100 ± 5 and 120 ± 10 contradict, since 20 > 15.
        const bool contradicts =
            std::abs(sample.offsetMs - m_sample->offsetMs) > sample.errorMs + keptErrorMs;
        if (!contradicts && sample.errorMs > keptErrorMs)
            return false;
    }
    m_sample = sample;
    return true;
}

std::optional<ServerClockOffset::Estimate> ServerClockOffset::estimateAt(qint64 nowMs) const
{
    if (!m_sample)
        return std::nullopt;
    return Estimate{m_sample->offsetMs, agedErrorMs(*m_sample, nowMs)};
}

qint64 ServerClockOffset::agedErrorMs(const Sample& sample, qint64 nowMs)
{
    const qint64 ageMs = std::max<qint64>(0, nowMs - sample.takenAtMs);
    // Rounds up: an age of 1 ms already adds 1 ms, and 10,001 ms adds 2.
    return sample.errorMs + (ageMs * kDriftPartsPerMillion + 999'999) / 1'000'000;
}
