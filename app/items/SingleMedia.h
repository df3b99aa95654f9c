#pragma once

#include "foundation/RetrySpread.h"
#include "items/ItemView.h"
#include "state/VideoFitSetting.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <functional>

class AudioSettings;
class Clock;
class ImageServices;
class MediaCache;
class PlaybackWatch;
class QVideoSink;
class VideoPlayer;
class VideoPlayerFactory;
class VideoPreload;
class VideoReopener;
class VideoTimelineFollower;

// The full-screen view of a picture or video item, and of the live stream as video. A picture goes
// through SignageNetworkImage. A video is taken ready from VideoPreload when it was prepared, else
// played from the media cache's file, else streamed while the cache downloads it with priority; it
// loops, follows the sound settings and the fit live, and reports its end once per load, 250 ms before
// the end of the video. A video that cannot be opened leaves the view black; the playlist's timer moves
// on.
//
// A new video replaces the old one without tearing the view down: the old player keeps its place for
// 150 ms and is released then. Every asynchronous step carries the load's generation; a stale result
// releases its player. Log tag "[SingleMedia]".
//
// Playback heals itself: a video whose position stops moving for 4 s (or whose player gives up) is
// opened again at once; the live stream, which dies when its source does, is opened again after a
// growing, spread wait (ReopenBackoff), also when opening it failed. The frozen last picture stays meanwhile.
// A failed open is tried again (VideoReopener): a stream as soon as its file is in the cache (a server that
// cannot seek cannot stream every file), a stream that played before also after the same growing wait, and
// any failed picture or video when its item's turn comes again while the view stays (a playlist of one item).
//
// In a synchronised group the video plays where the group's timeline has it (VideoTimelineFollower), and
// a view made ahead of its turn (held) opens its video and waits on the first picture, paused, until its
// turn begins.
class SingleMedia : public ItemView {
    Q_OBJECT
    Q_MOC_INCLUDE("media/image/ImageServices.h")
    QML_ELEMENT
    QML_UNCREATABLE("Built by the item view factory")
    Q_PROPERTY(QString url READ url NOTIFY inputChanged)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY inputChanged)
    Q_PROPERTY(VideoFitMode::Value fit READ fit NOTIFY fitChanged)
    Q_PROPERTY(ImageServices* images READ images CONSTANT)
    Q_PROPERTY(bool showsVideo READ showsVideo NOTIFY displayChanged)
    Q_PROPERTY(QRectF videoRect READ videoRect NOTIFY videoRectChanged)
    // Counts the turns the item was given again while this view stayed: a picture that failed loads
    // afresh on each.
    Q_PROPERTY(int turn READ turn NOTIFY turnChanged)
    // Set by the view: the size of its box and the sink of its video output.
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
    Q_PROPERTY(QObject* videoSink READ videoSinkObject WRITE setVideoSinkObject NOTIFY videoSinkChanged)
public:
    static constexpr int kRetireDelayMs = 150;
    static constexpr qint64 kEndLeadMs = 250;

    struct Services {
        MediaCache& cache;
        VideoPreload& preload;
        VideoPlayerFactory& players;
        AudioSettings& audio;
        VideoFitSetting& fit;
        Clock& clock;
        // For pictures; null where there are none to show (tests of the video path).
        ImageServices* images = nullptr;
        // The spread of the live stream's reopening waits; exact without a random source.
        RetrySpread spread = {};
    };

    SingleMedia(ItemViewKind::Value kind, QString identity, QString url, bool isVideo,
                std::function<void()> onEnded, Services services, QObject* parent = nullptr);
    // The same from a content request, with its place on a group's timeline and its hold.
    SingleMedia(const ItemViewRequest& request, Services services, QObject* parent = nullptr);
    ~SingleMedia() override;

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("items/SingleMediaView.qml"));
    }
    void update(const ItemViewRequest& request) override;
    void beginTurn() override;
    // The same with the inputs themselves.
    void setInput(const QString& url, bool isVideo);

    [[nodiscard]] const QString& url() const { return m_url; }
    [[nodiscard]] bool isVideo() const { return m_isVideo; }
    [[nodiscard]] VideoFitMode::Value fit() const;
    [[nodiscard]] ImageServices* images() const { return m_services.images; }
    [[nodiscard]] bool showsVideo() const;
    [[nodiscard]] QRectF videoRect() const { return m_videoRect; }
    [[nodiscard]] int turn() const { return m_turn; }
    [[nodiscard]] QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(const QSizeF& size);
    [[nodiscard]] QObject* videoSinkObject() const;
    void setVideoSinkObject(QObject* sink);
    void setVideoSink(QVideoSink* sink);

    // For tests and the benchmark: the players and flags of the view's state.
    [[nodiscard]] VideoPlayer* currentPlayer() const { return m_current; }
    [[nodiscard]] VideoPlayer* retiringPlayer() const { return m_retiring; }
    [[nodiscard]] VideoPlayer* displayedPlayer() const;
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] bool endSignalled() const { return m_endSignalled; }
    [[nodiscard]] quint64 generation() const { return m_generation; }
    [[nodiscard]] bool isLive() const { return kind() == ItemViewKind::LiveVideo; }
    [[nodiscard]] VideoTimelineFollower* timelineFollower() const { return m_follower; }

signals:
    void inputChanged();
    void fitChanged();
    void displayChanged();
    void videoRectChanged();
    void turnChanged();
    void viewSizeChanged();
    void videoSinkChanged();

protected:
    void onHoldReleased() override;

private:
    void load();
    // Starts the attached player: on the group's timeline when there is one.
    void begin(VideoPlayer* player);
    void startPlayer(VideoPlayer* player, const QString& key, bool streamed, quint64 generation);
    void onOpenFailed(const QString& key, bool streamed);
    void attach(VideoPlayer* player);
    void onPlayerState(VideoPlayer* player);
    void onPlaybackStopped(const QString& reason);
    void reopenLater(const QString& key, const QString& what);
    void applyVolume();
    void releasePlayer(VideoPlayer*& player);
    void releaseAll();
    void refreshDisplay();
    void refreshVideoRect();

    Services m_services;
    QString m_url;
    bool m_isVideo = false;
    std::function<void()> m_onEnded;
    std::function<qint64()> m_turnElapsedMs;

    VideoPlayer* m_current = nullptr;
    VideoPlayer* m_retiring = nullptr;
    bool m_ready = false;
    bool m_endSignalled = false;
    bool m_failed = false;
    quint64 m_generation = 0;
    int m_turn = 0;
    PlaybackWatch* m_watch;
    VideoReopener* m_reopener;
    VideoTimelineFollower* m_follower;

    QSizeF m_viewSize;
    QRectF m_videoRect;
    QPointer<QVideoSink> m_sink;
    VideoPlayer* m_shown = nullptr;
    bool m_showsVideo = false;
};
