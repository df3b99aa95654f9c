#pragma once

#include "model/PlaylistItem.h"
#include "player/SyncTimeline.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class Clock;
class ClockTimer;
class GroupClock;
class VideoPrewarmer;

// The position in the playlist and the one timer of the current item. Each item is shown for its
// duration (15 s when it has none above 0), then the next; the sequence always wraps around. Views that
// finish early (the end of a video, an announcement's own time) call advancePlaylist as well.
//
// A screen of a synchronised group follows the group's timeline instead (followTimeline): the item and
// the time left of it are looked up on the group's clock at every turn, so a timer that fires late
// does not move the turns after it, and a screen that starts late, restarts or comes back enters at the
// item the others show. The views' own ends do not move the sequence then (every screen's turn lasts
// the same), and the next item is announced kPrepareLeadMs ahead (nextTurnDue) so that its view can be
// made ready and released on time.
class PlaylistSequencer : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultItemSeconds = 15;
    // Long enough to decode a full-screen picture or open a video and show its first picture; well
    // below the 4 s after which a video that does not move counts as stalled.
    static constexpr int kPrepareLeadMs = 1500;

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

    // Sets the group's timeline, or none; true when that changed anything. Takes effect with the next
    // scheduleCurrentItem (a changed timeline needs one at once). Without a timeline the item timer
    // works as above, from the position where the timeline left it.
    bool setTimeline(const std::optional<SyncTimeline>& timeline, GroupClock* clock);
    [[nodiscard]] bool followsTimeline() const { return m_timeline.has_value() && m_groupClock; }
    // On the timeline: how long the current item's turn has run on the group's clock (negative before
    // it began). For a playlist of one item the turns run on into each other, so this counts from the
    // reference, and a looping video of it plays on unbroken. Nothing without a timeline.
    [[nodiscard]] std::optional<qint64> turnElapsedMs() const;

    [[nodiscard]] bool isItemTimerActive() const;
    // The period the item timer was last armed with.
    [[nodiscard]] int itemTimerIntervalMs() const;

    // How long an item is shown: its duration in milliseconds, 15 s for a duration of 0 or less.
    [[nodiscard]] static int itemDurationMs(const PlaylistItem& item);

signals:
    void currentIndexChanged(int index);
    // The item timer was armed for the item at `position`. On the timeline: once per turn, with the
    // time left of it.
    void itemScheduled(int position, int durationMs);
    // On the timeline: the turn of the item at `position` begins at `startMs` on the group's clock,
    // kPrepareLeadMs from now or less.
    void nextTurnDue(int position, qint64 startMs);

private:
    void onItemTimeout();
    void scheduleOnTimeline(qint64 groupMs);
    void announceNextTurn();
    void prewarmNext(int position);
    [[nodiscard]] bool isShown() const { return !m_isShown || m_isShown(); }

    ClockTimer* m_itemTimer;
    ClockTimer* m_prepareTimer;
    std::optional<SyncTimeline> m_timeline;
    GroupClock* m_groupClock = nullptr;
    // The current turn on the timeline, in the group's milliseconds.
    SyncTimeline::Slot m_slot;
    VideoPrewarmer* m_prewarmer = nullptr;
    std::function<bool()> m_isShown;
    QList<PlaylistItem> m_items;
    int m_currentIndex = 0;
    bool m_armedWithItems = false;
};
