#pragma once

#include "foundation/RetrySpread.h"
#include "items/ItemViewFactory.h"
#include "items/ItemViewRequest.h"
#include "model/ZoneItem.h"
#include "state/VideoFitSetting.h"
#include "ui/ModuleUrl.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class AudioSettings;
class Clock;
class ImageServices;
class ItemView;
class MediaCache;
class PlaybackWatch;
class QVideoSink;
class VideoPlayer;
class VideoPlayerFactory;
class VideoReopener;

// What one zone of a split screen shows: a text zone as an announcement card without an end action, a
// picture through SignageNetworkImage, a web page without a refresh interval, or a video. Cards and web
// pages are whole item views of their own, built by the player's item view factory from a request of
// the zone's, so a zone draws them as the full screen does. A video plays from the media cache's
// file, or streams while the cache downloads it; it loops, plays aloud only while the zone has the
// sound, shows the zone's thumbnail until it is open, and shows the slot's error view when it cannot be
// opened. A video that stops moving, or whose player gives up, is opened again at once, as full-screen
// videos are; its last picture stays until then. A failed open is tried again as the full-screen view
// does (VideoReopener): a stream as soon as its file is in the cache, a stream that played before also
// after a growing wait; a cached file that does not open stays failed until the zone's address or type
// changes.
// Every asynchronous step carries the load's generation; a stale result releases its player. Log tag
// "[ZoneMediaSlot]".
//
// Opening a player holds the UI thread for tens of milliseconds, and a split screen opens up to four at
// once just as it fades in: each slot waits openDelayMs plus its position times openStaggerMs before it
// opens, so the cross-fade runs first and the zones open on frames of their own.
class ZoneMediaSlot : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("items/ItemView.h")
    Q_MOC_INCLUDE("media/image/ImageServices.h")
    QML_ELEMENT
    QML_UNCREATABLE("Built by the multi-zone layout")
    Q_PROPERTY(QString identity READ identity NOTIFY inputChanged)
    Q_PROPERTY(int position READ position CONSTANT)
    Q_PROPERTY(Kind kind READ kind NOTIFY inputChanged)
    Q_PROPERTY(QString url READ url NOTIFY inputChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputChanged)
    Q_PROPERTY(bool withSound READ withSound NOTIFY withSoundChanged)
    Q_PROPERTY(VideoFitMode::Value fit READ fit NOTIFY fitChanged)
    Q_PROPERTY(ImageServices* images READ images CONSTANT)
    Q_PROPERTY(ItemView* contentView READ contentView NOTIFY contentViewChanged)
    Q_PROPERTY(QString imageErrorMessage READ imageErrorMessage CONSTANT)
    Q_PROPERTY(QString videoErrorMessage READ videoErrorMessage NOTIFY inputChanged)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl NOTIFY displayChanged)
    Q_PROPERTY(VideoFitMode::Value thumbnailFit READ thumbnailFit CONSTANT)
    Q_PROPERTY(bool failed READ isFailed NOTIFY displayChanged)
    Q_PROPERTY(bool showsVideo READ showsVideo NOTIFY displayChanged)
    Q_PROPERTY(QRectF videoRect READ videoRect NOTIFY videoRectChanged)
    Q_PROPERTY(bool wantsOutput READ wantsOutput NOTIFY wantsOutputChanged)
    Q_PROPERTY(bool discarded READ isDiscarded NOTIFY discardedChanged)
    // Set by the view: the size of its box and the sink of its video output.
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
    Q_PROPERTY(QObject* videoSink READ videoSinkObject WRITE setVideoSinkObject NOTIFY videoSinkChanged)
public:
    enum Kind { Text, Image, Web, Video };
    Q_ENUM(Kind)

    struct Services {
        MediaCache& cache;
        VideoPlayerFactory& players;
        AudioSettings& audio;
        VideoFitSetting& fit;
        Clock& clock;
        // For pictures and thumbnails; null where there are none to show (tests of the video path).
        ImageServices* images = nullptr;
        int openDelayMs = 0;
        int openStaggerMs = 0;
        // Builds the item view of a text or web zone from its request (an announcement without an end
        // action, a web page without a refresh interval): the player's own item view factory.
        ItemViewFactory::Builder views;
        // The spread of a video zone's reopening waits; exact without a random source.
        RetrySpread spread = {};
    };

    [[nodiscard]] static Kind kindOf(const ZoneItem& zone);

    // `position` counts the layout's slots from 0; it only spaces out the opening of videos.
    ZoneMediaSlot(const ZoneItem& zone, int position, bool withSound, Services services,
                  QObject* parent = nullptr);
    ~ZoneMediaSlot() override;

    [[nodiscard]] static QUrl viewUrl()
    {
        return moduleUrl(QStringLiteral("items/zones/ZoneMediaSlotView.qml"));
    }

    // A redraw: a new zone address or type starts the slot over; otherwise only the sound may change.
    void setInput(const ZoneItem& zone, bool withSound);
    void setWithSound(bool withSound);

    [[nodiscard]] const QString& identity() const { return m_identity; }
    [[nodiscard]] int position() const { return m_position; }
    [[nodiscard]] const ZoneItem& zone() const { return m_zone; }
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& url() const { return m_zone.url(); }
    [[nodiscard]] const QString& title() const { return m_zone.title(); }
    [[nodiscard]] bool withSound() const { return m_withSound; }
    [[nodiscard]] VideoFitMode::Value fit() const;
    [[nodiscard]] ImageServices* images() const { return m_services.images; }
    // The item view a text or web zone shows (its card, its page), null for other zones.
    [[nodiscard]] ItemView* contentView() const { return m_contentView; }
    // What a text or web zone asks the item view factory for; an empty identity for other zones.
    [[nodiscard]] static ItemViewRequest contentViewRequest(const ZoneItem& zone);
    [[nodiscard]] static QString imageErrorMessage();
    [[nodiscard]] QString videoErrorMessage() const;
    // The zone's thumbnail while its video is not open yet; "" when there is none to show.
    [[nodiscard]] QString thumbnailUrl() const;
    // Thumbnails cover the slot whatever the fit setting.
    [[nodiscard]] static VideoFitMode::Value thumbnailFit() { return VideoFitMode::Cover; }
    [[nodiscard]] bool isFailed() const { return m_failed; }
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] bool showsVideo() const { return m_ready && m_player; }
    [[nodiscard]] QRectF videoRect() const { return m_videoRect; }
    [[nodiscard]] quint64 generation() const { return m_generation; }
    [[nodiscard]] VideoPlayer* player() const { return m_player; }
    // The volume the zone's video plays at: the effective volume with the sound, otherwise 0.
    [[nodiscard]] double volume() const;

    // The zone's drawing holds a video output from the moment its video begins to open: taking an
    // output can cost the UI thread as much as opening the player, so it waits for the same turn.
    [[nodiscard]] bool wantsOutput() const { return m_wantsOutput; }

    // The layout lets go of the slot: its drawing hands back the video output while still on screen.
    [[nodiscard]] bool isDiscarded() const { return m_discarded; }
    void markDiscarded();

    [[nodiscard]] QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(const QSizeF& size);
    [[nodiscard]] QObject* videoSinkObject() const;
    void setVideoSinkObject(QObject* sink);
    void setVideoSink(QVideoSink* sink);

signals:
    void inputChanged();
    void withSoundChanged();
    void fitChanged();
    void contentViewChanged();
    void displayChanged();
    void videoRectChanged();
    void wantsOutputChanged();
    void discardedChanged();
    void viewSizeChanged();
    void videoSinkChanged();

private:
    void start();
    void scheduleLoad();
    void load(quint64 generation);
    void onInitialized(VideoPlayer* player, const QString& key, bool streamed, quint64 generation,
                       const QString& error);
    void reopen();
    void onPlaybackStopped(const QString& reason);
    void applyVolume();
    void releasePlayer();
    void releaseOpening();
    void setWantsOutput(bool wants);
    void refreshContentView();
    void refreshVideoRect();

    Services m_services;
    ZoneItem m_zone;
    QString m_identity;
    int m_position;
    Kind m_kind;
    bool m_withSound;
    ItemView* m_contentView = nullptr;

    VideoPlayer* m_player = nullptr;
    // The player being opened for the current load, let go at once when the zone changes.
    QPointer<VideoPlayer> m_opening;
    PlaybackWatch* m_watch;
    VideoReopener* m_reopener;
    bool m_ready = false;
    bool m_failed = false;
    quint64 m_generation = 0;
    bool m_wantsOutput = false;
    bool m_discarded = false;

    QSizeF m_viewSize;
    QRectF m_videoRect;
    QPointer<QVideoSink> m_sink;
};
