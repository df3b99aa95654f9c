#include "player/PlaylistSequencer.h"

#include "media/video/VideoPrewarmer.h"
#include "model/ContentKind.h"
#include "platform/ClockTimer.h"

#include <algorithm>
#include <limits>

PlaylistSequencer::PlaylistSequencer(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_itemTimer(new ClockTimer(clock, this))
{
    m_itemTimer->setSingleShot(true);
    connect(m_itemTimer, &ClockTimer::timeout, this, &PlaylistSequencer::onItemTimeout);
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
    if (!m_items.isEmpty() && m_currentIndex >= m_items.size()) {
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
    m_armedWithItems = false;
    if (m_items.isEmpty())
        return;
    const int count = static_cast<int>(m_items.size());
    const int position = m_currentIndex % count;

    // With a single item the next one is the item itself, whose view stays on and keeps playing: a
    // second player of the same video (a whole decoding pipeline) would be held for nothing.
    const PlaylistItem& next = m_items.at((position + 1) % count);
    if (m_prewarmer && count > 1 && next.contentKind() == ContentKind::Video && next.url() &&
        !next.url()->isEmpty())
        m_prewarmer->prepare(*next.url());

    const int durationMs = itemDurationMs(m_items.at(position));
    m_armedWithItems = true;
    m_itemTimer->start(durationMs);
    emit itemScheduled(position, durationMs);
}

void PlaylistSequencer::advancePlaylist()
{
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
}

void PlaylistSequencer::onItemTimeout()
{
    if (isShown() && m_armedWithItems)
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
