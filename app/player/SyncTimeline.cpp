/*
 * Maps a moment on the group's clock to the playlist item whose turn it is. The constructor adds
 * the durations up to the loop length, and slotAt reduces a moment to an offset in one loop, then
 * walks the items.
 */
#include "player/SyncTimeline.h"

#include "player/PlaylistSequencer.h"

SyncTimeline::SyncTimeline(qint64 referenceMs, QList<qint64> durationsMs)
    : m_referenceMs(referenceMs)
    , m_durationsMs(std::move(durationsMs))
{
    for (const qint64 duration : std::as_const(m_durationsMs)) {
        // One duration of 0 or less empties the whole timeline: 5000, 0, 3000 leaves no turns, and
        // isEmpty keeps slotAt from dividing by zero.
        if (duration <= 0) {
            m_durationsMs.clear();
            m_loopMs = 0;
            return;
        }
        m_loopMs += duration;
    }
}

SyncTimeline SyncTimeline::forItems(qint64 referenceMs, const QList<PlaylistItem>& items)
{
    QList<qint64> durations;
    durations.reserve(items.size());
    for (const PlaylistItem& item : items)
        durations.append(PlaylistSequencer::itemDurationMs(item));
    return SyncTimeline(referenceMs, std::move(durations));
}

SyncTimeline::Slot SyncTimeline::slotAt(qint64 groupMs) const
{
    if (isEmpty())
        return {};
    // Floor division: before the reference the loops run backwards from it just the same.
    const qint64 elapsed = groupMs - m_referenceMs;
    qint64 loops = elapsed / m_loopMs;
    qint64 intoLoop = elapsed % m_loopMs;
    // With reference 1000 and durations 5000 and 3000, moment 0 gives offset -1000, corrected to
    // 7000 in loop -1: position 1, from -2000 to 1000.
    if (intoLoop < 0) {
        intoLoop += m_loopMs;
        --loops;
    }
    qint64 start = m_referenceMs + loops * m_loopMs;
    for (int position = 0; position < m_durationsMs.size(); ++position) {
        const qint64 duration = m_durationsMs.at(position);
        if (intoLoop < duration)
            return {position, start, start + duration};
        intoLoop -= duration;
        start += duration;
    }
    return {}; // not reached: intoLoop is below the loop's length
}
