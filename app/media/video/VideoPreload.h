#pragma once

#include "media/video/VideoPrewarmer.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

class AudioSettings;
class Clock;
class MediaCache;
class VideoPlayer;
class VideoPlayerFactory;

// The next videos, opened ahead of their turn: one for the whole application. Each prepared player is
// initialised, looping, at the effective volume, sought to 0 and paused, so the video view that takes
// it starts it without opening it again. At most kMaxPrepared are held; preparing one more lets the
// oldest go. Log tag "[VideoPreload]".
//
// Opening a player costs the UI thread a few tens of milliseconds, and the next video is asked for just
// as the current item appears; the player therefore waits `openDelayMs` (the player uses
// kSettleDelayMs: past the cross-fade) so the new item's first pictures are not held up by it.
class VideoPreload : public QObject, public VideoPrewarmer {
    Q_OBJECT
public:
    // The player asks for the next item's video only: one for it, one more for a hand-over (the
    // following video ready before the next one was taken). Each holds a decoding pipeline, its
    // decoder threads and their pictures: tens of megabytes for a 1080p clip.
    static constexpr int kMaxPrepared = 2;
    static constexpr int kSettleDelayMs = 300;

    VideoPreload(MediaCache& cache, VideoPlayerFactory& players, AudioSettings& audio, Clock& clock,
                 int openDelayMs = 0, QObject* parent = nullptr);
    ~VideoPreload() override;

    // Resolves `url`; does nothing when it is empty, held or being prepared. Waits for the cache's
    // download (in the queue's order) and opens the file, or the network copy when the download fails.
    void prepare(const QString& url) override;
    // Lets go of every prepared video that `items` no longer play. Preparations under way go on.
    void pruneTo(const QList<PlaylistItem>& items) override;
    void releaseAll() override;

    // Hands over the prepared player of `key` (a resolved URL, as cacheKey gives it), or null. The
    // caller owns it from then on.
    [[nodiscard]] VideoPlayer* take(const QString& key);

    [[nodiscard]] QStringList preparedKeys() const;
    [[nodiscard]] bool isPreparing(const QString& key) const { return m_preparing.contains(key); }
    [[nodiscard]] int preparedCount() const { return static_cast<int>(m_prepared.size()); }

private:
    void locate(const QString& key, quint64 generation);
    void open(const QString& key, const std::optional<QString>& file, quint64 generation);
    void store(const QString& key, VideoPlayer* player, bool fromCache);
    void applyVolume();
    void releaseOldestBeyond(int keep);

    MediaCache& m_cache;
    VideoPlayerFactory& m_players;
    AudioSettings& m_audio;
    Clock& m_clock;
    int m_openDelayMs;
    // In the order they were prepared: the first is the oldest.
    QList<QPair<QString, VideoPlayer*>> m_prepared;
    QSet<QString> m_preparing;
    // Raised by releaseAll: preparations that finish afterwards belong to a closed player screen.
    quint64 m_generation = 0;
};
