#include "player/PlaylistSequencer.h"

#include "media/video/VideoPrewarmer.h"
#include "model/ContentKind.h"
#include "platform/ClockTimer.h"
#include "server/GroupClock.h"

#include <algorithm>
#include <limits>

PlaylistSequencer::PlaylistSequencer(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_itemTimer(new ClockTimer(clock, this))
    , m_prepareTimer(new ClockTimer(clock, this))
{
    m_itemTimer->setSingleShot(true);
    m_prepareTimer->setSingleShot(true);
    connect(m_itemTimer, &ClockTimer::timeout, this, &PlaylistSequencer::onItemTimeout);
    connect(m_prepareTimer, &ClockTimer::timeout, this, &PlaylistSequencer::announceNextTurn);
}

PlaylistSequencer::~PlaylistSequencer() = default;

int PlaylistSequencer::itemDurationMs(const PlaylistItem& item)
{
    const qint64 seconds = item.durationSeconds() > 0 ? item.durationSeconds() : kDefaultItemSeconds;
    // A timer cannot run longer than about 24 days; a duration beyond that is shown for that long.
    constexpr qint64 maxSeconds = std::numeric_limits<int>::max() / 1000;
    return static_cast<int>(std::min(seconds, maxSeconds) * 1000);
}

void PlaylistSequencer::restartWithItems(const QList<PlaylistItem>& items)
{
    m_items = items;
    // On the timeline the position comes from the group's clock, not from where the index stood.
    if (!followsTimeline() && !m_items.isEmpty() && m_currentIndex >= m_items.size()) {
        m_currentIndex = 0;
        emit currentIndexChanged(m_currentIndex);
    }
    scheduleCurrentItem();
}

int PlaylistSequencer::currentPosition() const
{
    if (m_items.isEmpty())
        return -1;
    return m_currentIndex % static_cast<int>(m_items.size());
}

std::optional<PlaylistItem> PlaylistSequencer::currentItem() const
{
    const int position = currentPosition();
    if (position < 0)
        return std::nullopt;
    return m_items.at(position);
}

void PlaylistSequencer::scheduleCurrentItem()
{
    m_itemTimer->stop();
    m_prepareTimer->stop();
    m_armedWithItems = false;
    if (m_items.isEmpty())
        return;
    if (followsTimeline()) {
        scheduleOnTimeline(m_groupClock->nowMs());
        return;
    }
    const int count = static_cast<int>(m_items.size());
    const int position = m_currentIndex % count;
    prewarmNext(position);

    const int durationMs = itemDurationMs(m_items.at(position));
    m_armedWithItems = true;
    m_itemTimer->start(durationMs);
    emit itemScheduled(position, durationMs);
}

void PlaylistSequencer::prewarmNext(int position)
{
    // With a single item the next one is the item itself, whose view stays on and keeps playing: a
    // second player of the same video (a whole decoding pipeline) would be held for nothing.
    const int count = static_cast<int>(m_items.size());
    const PlaylistItem& next = m_items.at((position + 1) % count);
    if (m_prewarmer && count > 1 && next.contentKind() == ContentKind::Video && next.url() &&
        !next.url()->isEmpty())
        m_prewarmer->prepare(*next.url());
}

bool PlaylistSequencer::setTimeline(const std::optional<SyncTimeline>& timeline, GroupClock* clock)
{
    std::optional<SyncTimeline> usable = timeline;
    if (usable && (usable->isEmpty() || !clock))
        usable.reset();
    if (usable == m_timeline && (!usable || clock == m_groupClock))
        return false;
    if (clock != m_groupClock) {
        if (m_groupClock)
            disconnect(m_groupClock, nullptr, this, nullptr);
        m_groupClock = clock;
        // A better estimate, a clock that was set, another source: the turn is looked up again.
        if (m_groupClock)
            connect(m_groupClock, &GroupClock::timeChanged, this, [this] {
                if (followsTimeline() && m_armedWithItems && isShown())
                    scheduleCurrentItem();
            });
    }
    m_timeline = usable;
    m_slot = {};
    return true;
}

std::optional<qint64> PlaylistSequencer::turnElapsedMs() const
{
    if (!followsTimeline() || m_slot.position < 0)
        return std::nullopt;
    const qint64 start = m_items.size() == 1 ? m_timeline->referenceMs() : m_slot.startMs;
    return m_groupClock->nowMs() - start;
}

void PlaylistSequencer::scheduleOnTimeline(qint64 groupMs)
{
    const SyncTimeline::Slot slot = m_timeline->slotAt(groupMs);
    const bool newTurn = slot != m_slot;
    m_slot = slot;
    if (slot.position != currentPosition() || m_currentIndex >= m_items.size()) {
        m_currentIndex = slot.position;
        emit currentIndexChanged(m_currentIndex);
    }
    const qint64 nowMs = m_groupClock->nowMs();
    // Timers run on the monotonic clock, which the group's clock follows between two estimates.
    const qint64 leftMs = std::clamp<qint64>(slot.endMs - nowMs, 1, std::numeric_limits<int>::max());
    m_armedWithItems = true;
    m_itemTimer->start(static_cast<int>(leftMs));
    if (m_items.size() > 1) {
        const qint64 untilPrepareMs = leftMs - kPrepareLeadMs;
        if (untilPrepareMs <= 0)
            announceNextTurn();
        else
            m_prepareTimer->start(
                static_cast<int>(std::min<qint64>(untilPrepareMs, std::numeric_limits<int>::max())));
    }
    if (newTurn) {
        prewarmNext(slot.position);
        emit itemScheduled(slot.position, static_cast<int>(leftMs));
    }
}

void PlaylistSequencer::announceNextTurn()
{
    if (!followsTimeline() || m_slot.position < 0 || !isShown())
        return;
    const int next = (m_slot.position + 1) % static_cast<int>(m_items.size());
    emit nextTurnDue(next, m_slot.endMs);
}

void PlaylistSequencer::advancePlaylist()
{
    // On the group's timeline every screen's turns last the same, whatever a view reports.
    if (followsTimeline())
        return;
    m_itemTimer->stop();
    if (m_items.isEmpty() || !isShown())
        return;
    m_currentIndex = (m_currentIndex + 1) % static_cast<int>(m_items.size());
    emit currentIndexChanged(m_currentIndex);
    scheduleCurrentItem();
}

void PlaylistSequencer::stop()
{
    m_itemTimer->stop();
    m_prepareTimer->stop();
    m_armedWithItems = false;
}

void PlaylistSequencer::onItemTimeout()
{
    if (!isShown() || !m_armedWithItems)
        return;
    if (followsTimeline()) {
        // A timer may come a little early: the turn it was armed for has begun all the same.
        scheduleOnTimeline(std::max(m_groupClock->nowMs(), m_slot.endMs));
        return;
    }
    advancePlaylist();
}

bool PlaylistSequencer::isItemTimerActive() const
{
    return m_itemTimer->isActive();
}

int PlaylistSequencer::itemTimerIntervalMs() const
{
    return m_itemTimer->interval();
}
