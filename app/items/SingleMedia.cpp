#include "items/SingleMedia.h"

#include "cache/MediaCache.h"
#include "foundation/Log.h"
#include "items/ItemViewRequest.h"
#include "media/video/PlaybackWatch.h"
#include "media/video/VideoFitLayout.h"
#include "media/video/VideoPlayer.h"
#include "media/video/VideoPlayerFactory.h"
#include "media/video/VideoPreload.h"
#include "media/video/VideoReopener.h"
#include "media/video/VideoTimelineFollower.h"
#include "platform/ClockTimer.h"
#include "state/AudioSettings.h"

#include <QVideoSink>

namespace {
void log(const QString& message)
{
    Log::write(u"SingleMedia", message);
}

ItemViewRequest requestOf(ItemViewKind::Value kind, QString identity, QString url, bool isVideo,
                          std::function<void()> onEnded)
{
    ItemViewRequest request;
    request.kind = kind;
    request.identity = std::move(identity);
    request.url = std::move(url);
    request.isVideo = isVideo;
    request.onEnded = std::move(onEnded);
    return request;
}
} // namespace

SingleMedia::SingleMedia(ItemViewKind::Value kind, QString identity, QString url, bool isVideo,
                         std::function<void()> onEnded, Services services, QObject* parent)
    : SingleMedia(requestOf(kind, std::move(identity), std::move(url), isVideo, std::move(onEnded)), services,
                  parent)
{
}

SingleMedia::SingleMedia(const ItemViewRequest& request, Services services, QObject* parent)
    : ItemView(request.kind, request.identity, parent)
    , m_services(services)
    , m_url(request.url)
    , m_isVideo(request.isVideo)
    , m_onEnded(request.onEnded)
    , m_turnElapsedMs(request.turnElapsedMs)
    , m_watch(new PlaybackWatch(services.clock, this))
    , m_reopener(new VideoReopener(services.cache, services.clock, services.spread, this))
    , m_follower(new VideoTimelineFollower(services.clock, this))
{
    if (request.held)
        hold();
    connect(m_watch, &PlaybackWatch::playbackStopped, this, &SingleMedia::onPlaybackStopped);
    connect(m_reopener, &VideoReopener::reopenDue, this, [this] {
        // A view fading out has no turn left to show it in.
        if (m_isVideo && !isRetiring())
            load();
    });
    connect(&m_services.audio, &AudioSettings::effectiveVolumeChanged, this, &SingleMedia::applyVolume);
    connect(&m_services.fit, &VideoFitSetting::modeChanged, this, [this] {
        emit fitChanged();
        refreshVideoRect();
    });
    if (m_isVideo)
        load();
}

SingleMedia::~SingleMedia()
{
    ++m_generation;
    disconnect(&m_services.audio, nullptr, this, nullptr);
    releaseAll();
}

VideoFitMode::Value SingleMedia::fit() const
{
    return m_services.fit.mode();
}

void SingleMedia::update(const ItemViewRequest& request)
{
    setInput(request.url, request.isVideo);
    m_turnElapsedMs = request.turnElapsedMs;
    // The same video plays on into its next turn: it follows that turn from now on.
    if (m_follower->followed() && m_turnElapsedMs)
        m_follower->follow(m_follower->followed(), m_turnElapsedMs);
    else if (!m_turnElapsedMs)
        m_follower->stop();
}

void SingleMedia::setInput(const QString& url, bool isVideo)
{
    if (url == m_url && isVideo == m_isVideo)
        return;
    ++m_generation;
    m_ready = false;
    m_endSignalled = false;
    m_failed = false;
    m_url = url;
    m_isVideo = isVideo;
    m_reopener->reset();
    emit inputChanged();
    if (m_isVideo)
        load();
    else
        releaseAll();
    refreshDisplay();
}

void SingleMedia::beginTurn()
{
    if (!m_isVideo) {
        ++m_turn;
        emit turnChanged();
        return;
    }
    // A video that plays goes on; one that failed is opened afresh, whatever it was waiting for.
    if (m_failed)
        load();
}

void SingleMedia::load()
{
    ++m_generation;
    const quint64 generation = m_generation;
    const QString key = m_services.cache.cacheKey(m_url);
    m_endSignalled = false;
    m_failed = false;
    m_reopener->cancel();

    if (VideoPlayer* prepared = m_services.preload.take(key)) {
        prepared->setParent(this);
        if (prepared->isInitialized()) {
            attach(prepared);
            return;
        }
        prepared->release();
    }

    VideoPlayer* player = nullptr;
    bool streamed = true;
    // A live stream has no end to download: it is always played from the network, never cached.
    if (kind() == ItemViewKind::LiveVideo) {
        player = m_services.players.createNetworkPlayer(QUrl(key), this);
    } else if (const std::optional<QString> file = m_services.cache.findCachedFile(key)) {
        log(QStringLiteral("Playing video locally from cache: ") + *file);
        player = m_services.players.createFilePlayer(*file, this);
        streamed = false;
    } else {
        // Played from the network meanwhile; the next time round it comes from the file.
        (void)m_services.cache.fetchMedia(key, true);
        log(QStringLiteral("Cache miss. Streaming via network temporarily: ") + key);
        player = m_services.players.createNetworkPlayer(QUrl(key), this);
    }
    startPlayer(player, key, streamed, generation);
}

void SingleMedia::startPlayer(VideoPlayer* player, const QString& key, bool streamed, quint64 generation)
{
    QPointer<VideoPlayer> guard(player);
    connect(player, &VideoPlayer::initializeFinished, this,
            [this, guard, key, streamed, generation](const QString& error) {
                if (!guard)
                    return;
                if (generation != m_generation) {
                    guard->release();
                    return;
                }
                if (!error.isEmpty()) {
                    log(QStringLiteral("Error initializing video controller: ") + error +
                        QStringLiteral(" (URL: ") + key + QStringLiteral(")"));
                    guard->release();
                    onOpenFailed(key, streamed);
                    return;
                }
                attach(guard);
            });
    player->initialize();
}

void SingleMedia::onOpenFailed(const QString& key, bool streamed)
{
    m_failed = true;
    // A stream that is not on air yet, or not again, is tried again by the clock, and only so.
    if (isLive()) {
        reopenLater(key, QStringLiteral("Live stream did not open"));
        return;
    }
    if (const int delayMs = m_reopener->openFailed(key, streamed))
        log(QStringLiteral("Video did not open again, reopening in %1 s: ").arg(delayMs / 1000) + key);
}

void SingleMedia::attach(VideoPlayer* player)
{
    player->setLooping(true);
    player->setVolume(m_services.audio.effectiveVolume());
    connect(player, &VideoPlayer::stateChanged, this, [this, player] { onPlayerState(player); });
    if (player->durationMs() > 0 && player->positionMs() >= player->durationMs())
        player->seekTo(0);
    // Held, it waits on its first picture for its turn.
    if (isHeld())
        player->pause();
    else
        begin(player);

    if (m_retiring)
        releasePlayer(m_retiring);
    m_retiring = m_current;
    m_current = player;
    m_ready = true;
    if (!isHeld())
        m_watch->watch(player);
    m_reopener->notePlaying();

    if (m_retiring) {
        QPointer<VideoPlayer> replaced(m_retiring);
        ClockTimer::singleShot(m_services.clock, kRetireDelayMs, this, [this, replaced] {
            if (replaced && m_retiring == replaced) {
                releasePlayer(m_retiring);
                refreshDisplay();
            }
        });
    }
    refreshDisplay();
}

void SingleMedia::begin(VideoPlayer* player)
{
    // The live stream has no place on a timeline: it is live.
    if (m_turnElapsedMs && !isLive())
        m_follower->follow(player, m_turnElapsedMs);
    player->play();
}

void SingleMedia::onHoldReleased()
{
    if (!m_isVideo || !m_current || !m_ready)
        return; // a video still opening starts when it is attached
    begin(m_current);
    m_watch->watch(m_current);
}

void SingleMedia::onPlayerState(VideoPlayer* player)
{
    if (player != m_current)
        return;
    refreshVideoRect();
    // A view without an end action (the live stream) has nobody to report its end to.
    if (!m_ready || m_endSignalled || !m_onEnded)
        return;
    const qint64 duration = player->durationMs();
    if (duration <= 0 || player->positionMs() < duration - kEndLeadMs)
        return;
    m_endSignalled = true;
    m_onEnded();
}

void SingleMedia::onPlaybackStopped(const QString& reason)
{
    const QString key = m_services.cache.cacheKey(m_url);
    if (isLive()) {
        reopenLater(key, QStringLiteral("Live stream stopped (") + reason + QLatin1Char(')'));
        return;
    }
    log(QStringLiteral("Video stopped (") + reason + QStringLiteral("), reopening: ") + key);
    load();
}

void SingleMedia::reopenLater(const QString& key, const QString& what)
{
    // A new input or a newer load in between cancels the attempt.
    const int delayMs = m_reopener->retryLater();
    log(what + QStringLiteral(", reopening in %1 s: ").arg(delayMs / 1000) + key);
}

void SingleMedia::applyVolume()
{
    if (m_current && m_ready)
        m_current->setVolume(m_services.audio.effectiveVolume());
}

void SingleMedia::releasePlayer(VideoPlayer*& player)
{
    if (!player)
        return;
    disconnect(player, &VideoPlayer::stateChanged, this, nullptr);
    if (m_watch->watched() == player)
        m_watch->stop();
    if (m_follower->followed() == player)
        m_follower->stop();
    if (m_shown == player)
        m_shown = nullptr;
    player->setOutput(nullptr);
    player->release();
    player = nullptr;
}

void SingleMedia::releaseAll()
{
    releasePlayer(m_current);
    releasePlayer(m_retiring);
}

VideoPlayer* SingleMedia::displayedPlayer() const
{
    return m_ready ? m_current : m_retiring;
}

bool SingleMedia::showsVideo() const
{
    return m_showsVideo;
}

void SingleMedia::refreshDisplay()
{
    VideoPlayer* displayed = m_isVideo ? displayedPlayer() : nullptr;
    if (displayed != m_shown) {
        if (m_shown)
            m_shown->setOutput(nullptr);
        m_shown = displayed;
        if (m_shown)
            m_shown->setOutput(m_sink);
    }
    const bool shows = m_shown && m_shown->isInitialized();
    if (shows != m_showsVideo) {
        m_showsVideo = shows;
        emit displayChanged();
    }
    refreshVideoRect();
}

void SingleMedia::refreshVideoRect()
{
    const QSize natural = m_shown ? m_shown->naturalSize() : QSize();
    const QRectF rect = VideoFitLayout::videoRect(natural, m_viewSize, m_services.fit.mode());
    if (rect != m_videoRect) {
        m_videoRect = rect;
        emit videoRectChanged();
    }
}

void SingleMedia::setViewSize(const QSizeF& size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    emit viewSizeChanged();
    refreshVideoRect();
}

QObject* SingleMedia::videoSinkObject() const
{
    return m_sink;
}

void SingleMedia::setVideoSinkObject(QObject* sink)
{
    setVideoSink(qobject_cast<QVideoSink*>(sink));
}

void SingleMedia::setVideoSink(QVideoSink* sink)
{
    if (sink == m_sink)
        return;
    m_sink = sink;
    if (m_shown)
        m_shown->setOutput(m_sink);
    emit videoSinkChanged();
}
