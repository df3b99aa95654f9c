#include "items/zones/ZoneMediaSlot.h"

#include "cache/MediaCache.h"
#include "foundation/Log.h"
#include "items/ItemView.h"
#include "media/video/PlaybackWatch.h"
#include "media/video/VideoFitLayout.h"
#include "media/video/VideoPlayer.h"
#include "media/video/VideoPlayerFactory.h"
#include "media/video/VideoReopener.h"
#include "model/ContentKind.h"
#include "model/ViewIdentity.h"
#include "platform/ClockTimer.h"
#include "state/AudioSettings.h"

#include <QVideoSink>
#include <optional>

namespace {
void log(const QString& message)
{
    Log::write(u"ZoneMediaSlot", message);
}

bool sameCustomContent(const ZoneItem& a, const ZoneItem& b)
{
    if (!a.customContent() || !b.customContent())
        return a.customContent() == b.customContent();
    return *a.customContent() == *b.customContent();
}

bool hasAddress(const ZoneItem& zone)
{
    return !zone.url().trimmed().isEmpty();
}
} // namespace

ItemViewRequest ZoneMediaSlot::contentViewRequest(const ZoneItem& zone)
{
    ItemViewRequest request;
    switch (kindOf(zone)) {
    case Text:
        // The zone's id, title and custom content; no duration of its own and no end.
        request.kind = ItemViewKind::Announcement;
        request.identity = zoneTextKey(zone);
        request.sourceMap = nlohmann::ordered_json::object();
        request.sourceMap["id"] = zone.id();
        request.sourceMap["title"] = zone.title().toStdString();
        request.sourceMap["custom_content"] =
            zone.customContent() ? *zone.customContent() : nlohmann::ordered_json();
        break;
    case Web:
        request.kind = ItemViewKind::Web;
        request.identity = zoneWebKey(zone);
        request.url = zone.url();
        request.web = WebContent(zone.url(), std::nullopt, 0);
        break;
    case Image:
    case Video:
        break;
    }
    return request;
}

ZoneMediaSlot::Kind ZoneMediaSlot::kindOf(const ZoneItem& zone)
{
    if (isZoneText(zone))
        return Text;
    if (isZoneImage(zone))
        return Image;
    if (isZoneWeb(zone))
        return Web;
    return Video;
}

ZoneMediaSlot::ZoneMediaSlot(const ZoneItem& zone, int position, bool withSound, Services services,
                             QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_zone(zone)
    , m_identity(zoneSlotKey(zone))
    , m_position(position)
    , m_kind(kindOf(zone))
    , m_withSound(withSound)
    , m_watch(new PlaybackWatch(services.clock, this))
    , m_reopener(new VideoReopener(services.cache, services.clock, services.spread, this))
{
    connect(m_watch, &PlaybackWatch::playbackStopped, this, &ZoneMediaSlot::onPlaybackStopped);
    connect(m_reopener, &VideoReopener::reopenDue, this, &ZoneMediaSlot::reopen);
    connect(&m_services.audio, &AudioSettings::effectiveVolumeChanged, this, &ZoneMediaSlot::applyVolume);
    connect(&m_services.fit, &VideoFitSetting::modeChanged, this, [this] {
        emit fitChanged();
        refreshVideoRect();
    });
    start();
}

ZoneMediaSlot::~ZoneMediaSlot()
{
    ++m_generation;
    disconnect(&m_services.audio, nullptr, this, nullptr);
    releaseOpening();
    releasePlayer();
}

void ZoneMediaSlot::start()
{
    refreshContentView();
    if (m_kind == Video && hasAddress(m_zone))
        scheduleLoad();
}

void ZoneMediaSlot::setInput(const ZoneItem& zone, bool withSound)
{
    if (zone.url() == m_zone.url() && zone.type() == m_zone.type()) {
        // Same content: a new title or custom content is redrawn, the video plays on.
        if (zone.id() != m_zone.id() || zone.title() != m_zone.title() ||
            zone.thumbnailUrl() != m_zone.thumbnailUrl() || !sameCustomContent(zone, m_zone)) {
            m_zone = zone;
            m_identity = zoneSlotKey(zone);
            emit inputChanged();
            emit displayChanged();
            refreshContentView();
        }
        setWithSound(withSound);
        return;
    }
    ++m_generation;
    releaseOpening();
    releasePlayer();
    m_reopener->reset();
    setWantsOutput(false);
    m_ready = false;
    m_failed = false;
    m_zone = zone;
    m_identity = zoneSlotKey(zone);
    m_kind = kindOf(zone);
    emit inputChanged();
    if (withSound != m_withSound) {
        m_withSound = withSound;
        emit withSoundChanged();
    }
    start();
    emit displayChanged();
}

void ZoneMediaSlot::setWithSound(bool withSound)
{
    if (withSound == m_withSound)
        return;
    m_withSound = withSound;
    emit withSoundChanged();
    applyVolume();
}

double ZoneMediaSlot::volume() const
{
    return m_withSound ? m_services.audio.effectiveVolume() : 0.0;
}

void ZoneMediaSlot::applyVolume()
{
    if (m_player && m_ready)
        m_player->setVolume(volume());
}

void ZoneMediaSlot::scheduleLoad()
{
    ++m_generation;
    const quint64 generation = m_generation;
    const int delay = m_services.openDelayMs + m_position * m_services.openStaggerMs;
    if (delay <= 0) {
        load(generation);
        return;
    }
    ClockTimer::singleShot(m_services.clock, delay, this, [this, generation] {
        if (generation == m_generation)
            load(generation);
    });
}

void ZoneMediaSlot::load(quint64 generation)
{
    setWantsOutput(true);
    m_reopener->cancel();
    const QString key = m_services.cache.cacheKey(m_zone.url());
    VideoPlayer* player = nullptr;
    const std::optional<QString> file = m_services.cache.findCachedFile(key);
    if (file) {
        player = m_services.players.createFilePlayer(*file, this);
    } else {
        // Streamed meanwhile; the next time round it comes from the file.
        (void)m_services.cache.fetchMedia(key);
        player = m_services.players.createNetworkPlayer(QUrl(key), this);
    }
    m_opening = player;
    QPointer<VideoPlayer> guard(player);
    const bool streamed = !file;
    connect(player, &VideoPlayer::initializeFinished, this,
            [this, guard, key, streamed, generation](const QString& error) {
                if (guard)
                    onInitialized(guard, key, streamed, generation, error);
            });
    player->initialize();
}

void ZoneMediaSlot::onInitialized(VideoPlayer* player, const QString& key, bool streamed, quint64 generation,
                                  const QString& error)
{
    if (player == m_opening)
        m_opening = nullptr;
    if (!error.isEmpty()) {
        player->release();
        log(QStringLiteral("Error initializing video: ") + error + QStringLiteral(" (URL: ") + key +
            QStringLiteral(")"));
        if (generation == m_generation) {
            // A reopened video that fails lets its frozen picture go as well.
            releasePlayer();
            m_failed = true;
            m_ready = false;
            emit displayChanged();
            if (const int delayMs = m_reopener->openFailed(key, streamed))
                log(QStringLiteral("Video did not open again, reopening in %1 s: ").arg(delayMs / 1000) +
                    key);
        }
        return;
    }
    if (generation != m_generation) {
        player->release();
        return;
    }
    player->setLooping(true);
    player->setVolume(volume());
    player->play();
    releasePlayer();
    m_player = player;
    m_ready = true;
    m_failed = false;
    connect(player, &VideoPlayer::stateChanged, this, &ZoneMediaSlot::refreshVideoRect);
    player->setOutput(m_sink);
    m_watch->watch(player);
    m_reopener->notePlaying();
    emit displayChanged();
    refreshVideoRect();
}

void ZoneMediaSlot::onPlaybackStopped(const QString& reason)
{
    log(QStringLiteral("Video stopped (") + reason + QStringLiteral("), reopening: ") +
        m_services.cache.cacheKey(m_zone.url()));
    // The zone's turn to open came long ago: at once, with the old picture shown meanwhile.
    ++m_generation;
    load(m_generation);
}

void ZoneMediaSlot::reopen()
{
    // The error view stays until the new player is open.
    if (m_discarded || m_kind != Video || !hasAddress(m_zone))
        return;
    ++m_generation;
    load(m_generation);
}

void ZoneMediaSlot::releasePlayer()
{
    if (!m_player)
        return;
    VideoPlayer* player = std::exchange(m_player, nullptr);
    disconnect(player, &VideoPlayer::stateChanged, this, nullptr);
    if (m_watch->watched() == player)
        m_watch->stop();
    player->setOutput(nullptr);
    player->release();
    refreshVideoRect();
}

void ZoneMediaSlot::releaseOpening()
{
    if (VideoPlayer* player = m_opening.data()) {
        m_opening = nullptr;
        player->release();
    }
}

void ZoneMediaSlot::refreshContentView()
{
    const ItemViewRequest request = contentViewRequest(m_zone);
    if (m_contentView && m_contentView->identity() == request.identity) {
        // New texts and colours for the same card; its clock runs on.
        m_contentView->update(request);
        return;
    }
    ItemView* view =
        !request.identity.isEmpty() && m_services.views ? m_services.views(request, this) : nullptr;
    ItemView* previous = std::exchange(m_contentView, view);
    if (previous == m_contentView)
        return;
    emit contentViewChanged();
    if (previous) {
        previous->markDiscarded();
        // Deferred: its drawing is torn down by the change first.
        previous->deleteLater();
    }
}

VideoFitMode::Value ZoneMediaSlot::fit() const
{
    return m_services.fit.mode();
}

QString ZoneMediaSlot::imageErrorMessage()
{
    return QStringLiteral("تعذر تحميل الصورة");
}

QString ZoneMediaSlot::videoErrorMessage() const
{
    return m_zone.title().trimmed().isEmpty() ? QStringLiteral("تعذر تشغيل المقطع") : m_zone.title();
}

QString ZoneMediaSlot::thumbnailUrl() const
{
    if (m_kind != Video || m_ready || m_failed || !hasUsableThumbnail(m_zone))
        return QString();
    return m_zone.thumbnailUrl();
}

void ZoneMediaSlot::setWantsOutput(bool wants)
{
    if (wants == m_wantsOutput)
        return;
    m_wantsOutput = wants;
    emit wantsOutputChanged();
}

void ZoneMediaSlot::markDiscarded()
{
    if (m_discarded)
        return;
    m_discarded = true;
    m_reopener->cancel();
    emit discardedChanged();
    if (m_contentView)
        m_contentView->markDiscarded();
}

void ZoneMediaSlot::refreshVideoRect()
{
    const QSize natural = m_player ? m_player->naturalSize() : QSize();
    const QRectF rect = VideoFitLayout::videoRect(natural, m_viewSize, m_services.fit.mode());
    if (rect != m_videoRect) {
        m_videoRect = rect;
        emit videoRectChanged();
    }
}

void ZoneMediaSlot::setViewSize(const QSizeF& size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    emit viewSizeChanged();
    refreshVideoRect();
}

QObject* ZoneMediaSlot::videoSinkObject() const
{
    return m_sink;
}

void ZoneMediaSlot::setVideoSinkObject(QObject* sink)
{
    setVideoSink(qobject_cast<QVideoSink*>(sink));
}

void ZoneMediaSlot::setVideoSink(QVideoSink* sink)
{
    if (sink == m_sink)
        return;
    m_sink = sink;
    if (m_player)
        m_player->setOutput(m_sink);
    emit videoSinkChanged();
}
