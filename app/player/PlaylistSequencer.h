#pragma once

#include "model/PlaylistItem.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class Clock;
class ClockTimer;
class VideoPrewarmer;

// The position in the playlist and the one timer of the current item. Each item is shown for its
// duration (15 s when it has none above 0), then the next; the sequence always wraps around. Views that
// finish early (the end of a video, an announcement's own time) call advancePlaylist as well.
class PlaylistSequencer : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultItemSeconds = 15;

    explicit PlaylistSequencer(Clock& clock, QObject* parent = nullptr);
    ~PlaylistSequencer() override;

    // Whether the player is still on screen; timer and advance do nothing once it is not.
    void setShownCheck(std::function<bool()> isShown) { m_isShown = std::move(isShown); }
    void setVideoPrewarmer(VideoPrewarmer* prewarmer) { m_prewarmer = prewarmer; }

    // Takes the items of a newly applied configuration without touching the timer or the position:
    // an unchanged playlist keeps running as it is.
    void setItems(const QList<PlaylistItem>& items) { m_items = items; }
    // A changed playlist: the position goes back to the first item when it is past the new end, and the
    // current item gets its full duration from now.
    void restartWithItems(const QList<PlaylistItem>& items);

    [[nodiscard]] const QList<PlaylistItem>& items() const { return m_items; }
    [[nodiscard]] int currentIndex() const { return m_currentIndex; }
    // The item at currentIndex modulo the playlist length; nothing for an empty playlist.
    [[nodiscard]] std::optional<PlaylistItem> currentItem() const;
    // Its position in the list (currentIndex modulo the length), -1 for an empty playlist.
    [[nodiscard]] int currentPosition() const;

    void scheduleCurrentItem();
    void advancePlaylist();
    // Cancels the item timer; the position stays.
    void stop();

    [[nodiscard]] bool isItemTimerActive() const;
    // The period the item timer was last armed with.
    [[nodiscard]] int itemTimerIntervalMs() const;

    // How long an item is shown: its duration in milliseconds, 15 s for a duration of 0 or less.
    [[nodiscard]] static int itemDurationMs(const PlaylistItem& item);

signals:
    void currentIndexChanged(int index);
    // The item timer was armed for the item at `position`.
    void itemScheduled(int position, int durationMs);

private:
    void onItemTimeout();
    [[nodiscard]] bool isShown() const { return !m_isShown || m_isShown(); }

    ClockTimer* m_itemTimer;
    VideoPrewarmer* m_prewarmer = nullptr;
    std::function<bool()> m_isShown;
    QList<PlaylistItem> m_items;
    int m_currentIndex = 0;
    bool m_armedWithItems = false;
};
