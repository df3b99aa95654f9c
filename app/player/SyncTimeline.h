#pragma once

#include "model/PlaylistItem.h"

#include <QList>
#include <QtGlobal>

// The playlist of a synchronised group laid end to end on the group's clock: from the reference moment
// each item takes its duration, then the next, and the whole loops. The reference falls on the start of
// the first item, and so does every whole loop before and after it, so a moment before the reference is
// as well defined as one after it. A pure value: every screen of the group that holds the same
// reference and durations finds the same item at the same moment.
class SyncTimeline {
public:
    // One item's turn on the timeline, in milliseconds of the group's clock.
    struct Slot {
        int position = -1;
        qint64 startMs = 0;
        qint64 endMs = 0;

        [[nodiscard]] qint64 durationMs() const { return endMs - startMs; }
        bool operator==(const Slot&) const = default;
    };

    SyncTimeline() = default;
    // Durations of 0 or less are not turns; give the player's own rule (PlaylistSequencer::itemDurationMs).
    SyncTimeline(qint64 referenceMs, QList<qint64> durationsMs);
    // The items' durations as the player shows them (15 s for none above 0).
    [[nodiscard]] static SyncTimeline forItems(qint64 referenceMs, const QList<PlaylistItem>& items);

    [[nodiscard]] bool isEmpty() const { return m_loopMs <= 0; }
    [[nodiscard]] qint64 referenceMs() const { return m_referenceMs; }
    [[nodiscard]] const QList<qint64>& durationsMs() const { return m_durationsMs; }
    [[nodiscard]] qint64 loopMs() const { return m_loopMs; }

    // The turn that holds `groupMs` (a turn holds its start, not its end); position -1 when empty.
    [[nodiscard]] Slot slotAt(qint64 groupMs) const;

    bool operator==(const SyncTimeline& other) const
    {
        return m_referenceMs == other.m_referenceMs && m_durationsMs == other.m_durationsMs;
    }

private:
    qint64 m_referenceMs = 0;
    QList<qint64> m_durationsMs;
    qint64 m_loopMs = 0;
};
