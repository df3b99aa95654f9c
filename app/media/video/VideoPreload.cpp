#include "media/video/VideoPreload.h"

#include "cache/MediaCache.h"
#include "cache/MediaFetch.h"
#include "foundation/Log.h"
#include "media/video/VideoPlayer.h"
#include "media/video/VideoPlayerFactory.h"
#include "model/ContentKind.h"
#include "platform/ClockTimer.h"
#include "state/AudioSettings.h"

#include <QPointer>

namespace {
void log(const QString& message)
{
    Log::write(u"VideoPreload", message);
}
} // namespace

VideoPreload::VideoPreload(MediaCache& cache, VideoPlayerFactory& players, AudioSettings& audio, Clock& clock,
                           int openDelayMs, QObject* parent)
    : QObject(parent)
    , m_cache(cache)
    , m_players(players)
    , m_audio(audio)
    , m_clock(clock)
    , m_openDelayMs(openDelayMs)
{
    connect(&m_audio, &AudioSettings::effectiveVolumeChanged, this, &VideoPreload::applyVolume);
}

VideoPreload::~VideoPreload()
{
    releaseAll();
}

void VideoPreload::prepare(const QString& url)
{
    const QString key = m_cache.cacheKey(url);
    if (key.isEmpty() || m_preparing.contains(key))
        return;
    for (const auto& entry : std::as_const(m_prepared)) {
        if (entry.first == key)
            return;
    }
    releaseOldestBeyond(kMaxPrepared - 1);
    m_preparing.insert(key);
    const quint64 generation = m_generation;
    if (m_openDelayMs <= 0) {
        locate(key, generation);
        return;
    }
    ClockTimer::singleShot(m_clock, m_openDelayMs, this, [this, key, generation] {
        if (generation == m_generation)
            locate(key, generation);
    });
}

void VideoPreload::locate(const QString& key, quint64 generation)
{
    if (const std::optional<QString> file = m_cache.findCachedFile(key)) {
        open(key, file, generation);
        return;
    }
    MediaFetch* fetch = m_cache.fetchMedia(key);
    if (!fetch) {
        open(key, std::nullopt, generation);
        return;
    }
    connect(fetch, &MediaFetch::finished, this,
            [this, key, generation](const std::optional<QString>& file) { open(key, file, generation); });
}

void VideoPreload::open(const QString& key, const std::optional<QString>& file, quint64 generation)
{
    if (generation != m_generation)
        return;
    VideoPlayer* player =
        file ? m_players.createFilePlayer(*file, this) : m_players.createNetworkPlayer(QUrl(key), this);
    const bool fromCache = file.has_value();
    QPointer<VideoPlayer> guard(player);
    connect(player, &VideoPlayer::initializeFinished, this,
            [this, guard, key, fromCache, generation](const QString& error) {
                if (!guard)
                    return;
                if (generation != m_generation) {
                    guard->release();
                    return;
                }
                m_preparing.remove(key);
                if (!error.isEmpty()) {
                    log(QStringLiteral("Note: preload skipped for ") + key + QStringLiteral(": ") + error);
                    guard->release();
                    return;
                }
                store(key, guard, fromCache);
            });
    player->initialize();
}

void VideoPreload::store(const QString& key, VideoPlayer* player, bool fromCache)
{
    player->setLooping(true);
    player->setVolume(m_audio.effectiveVolume());
    player->seekTo(0);
    player->pause();
    // Several preparations may finish close together; the limit holds at every moment.
    releaseOldestBeyond(kMaxPrepared - 1);
    m_prepared.append({key, player});
    log(QStringLiteral("Pre-warmed video ready (from ") +
        (fromCache ? QStringLiteral("local cache") : QStringLiteral("network")) + QStringLiteral("): ") +
        key);
}

void VideoPreload::releaseOldestBeyond(int keep)
{
    while (m_prepared.size() > keep) {
        VideoPlayer* oldest = m_prepared.takeFirst().second;
        oldest->release();
    }
}

VideoPlayer* VideoPreload::take(const QString& key)
{
    for (qsizetype i = 0; i < m_prepared.size(); ++i) {
        if (m_prepared.at(i).first == key) {
            VideoPlayer* player = m_prepared.takeAt(i).second;
            player->setParent(nullptr);
            return player;
        }
    }
    return nullptr;
}

void VideoPreload::pruneTo(const QList<PlaylistItem>& items)
{
    QSet<QString> keep;
    for (const PlaylistItem& item : items) {
        if (item.contentKind() == ContentKind::Video && item.url())
            keep.insert(m_cache.cacheKey(*item.url()));
    }
    for (qsizetype i = m_prepared.size() - 1; i >= 0; --i) {
        if (!keep.contains(m_prepared.at(i).first))
            m_prepared.takeAt(i).second->release();
    }
}

void VideoPreload::releaseAll()
{
    ++m_generation;
    const auto prepared = std::exchange(m_prepared, {});
    for (const auto& entry : prepared)
        entry.second->release();
    m_preparing.clear();
}

QStringList VideoPreload::preparedKeys() const
{
    QStringList keys;
    for (const auto& entry : m_prepared)
        keys.append(entry.first);
    return keys;
}

void VideoPreload::applyVolume()
{
    const double volume = m_audio.effectiveVolume();
    for (const auto& entry : std::as_const(m_prepared)) {
        if (entry.second->isInitialized())
            entry.second->setVolume(volume);
    }
}
