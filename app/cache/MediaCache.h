#pragma once

#include "cache/CacheIndex.h"
#include "cache/HttpHeaders.h"
#include "cache/MediaDownload.h"
#include "cache/StorageLocations.h"
#include "foundation/RepeatedLog.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Clock;
class ClockTimer;
class MediaFetch;
class PlaylistItem;
class QNetworkAccessManager;

// The offline store of the player's media: every picture and video of the playlist is downloaded once
// into "signage_media_cache" below the application's data folder, remembered in "cache_index.json", and
// handed to the views as a local file from then on. One per process (AppContext owns it), opened by
// start-up; it never evicts, only clearStorage empties it.
//
// Downloads start one at a time, first in first out, with a pause of 250 ms after each network attempt;
// a view that needs its file now puts the URL at the front. Everyone asking for the same URL shares one
// MediaFetch, so a file is never downloaded twice in parallel. Bodies are streamed to "<name>.tmp" and
// renamed into place only when complete and acceptable, so no partial file is ever served.
//
// No download holds the queue for long: one still running 3 s after it started while files wait behind
// it (a big video on a slow line, a silent server, a body that never ends) is set aside and goes on in
// the background, and the queue goes on with the next file. The line still serves one download at a
// time: while the queue has work, downloads set aside are slowed to a trickle that keeps their
// connection alive; when it has none, the first of them runs at full speed and the others keep
// trickling. So a set-aside download still completes whole, within the byte limit and the free-space
// floor, and two big ones never halve each other. At most 3 are set aside; beyond that a long download
// keeps the queue until one of them ends.
//
// Lookups (ensureReady, findCachedFile, isCached, mediaRequestHeaders) touch only small local files and
// answer at once; fetches answer through their MediaFetch.
class MediaCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kPauseBetweenDownloadsMs = 250;
    // A download still running this long after it started is set aside.
    static constexpr int kSetAsideAfterMs = 3000;
    static constexpr int kMaxSetAsideDownloads = 3;
    // The read rate of a set-aside download that does not have the line.
    static constexpr qint64 kTrickleBytesPerSecond = 32 * 1024;
    static constexpr int kConnectTimeoutMs = 30000;
    static constexpr int kReceiveTimeoutMs = 180000;
    static inline const QString kDirectoryName = QStringLiteral("signage_media_cache");
    static inline const QString kIndexFileName = QStringLiteral("cache_index.json");
    static inline const QByteArray kClientUserAgent = QByteArrayLiteral("Velquor/1.1 (OfflineCacheEngine)");

    // What the cache reads from the rest of the player each time it needs it. An unset source reads as
    // empty (the base URL as the deployment's default).
    struct Sources {
        std::function<QString()> serverBaseUrl;
        std::function<QString()> deviceToken;
        std::function<QString()> appVersionText;
        // Free space on the volume that holds the cache; unset or nothing when the platform cannot tell
        // (a full disk then shows up as a failed write).
        std::function<std::optional<double>()> freeMegabytes;
    };
    // What one download may take: see MediaDownload::FileLimits. The deployment's values by default.
    struct DownloadLimits {
        qint64 maxBytes;
        qint64 freeSpaceFloorBytes;
    };
    [[nodiscard]] static DownloadLimits deploymentDownloadLimits();

    MediaCache(Clock& clock, Sources sources, QObject* parent = nullptr);
    ~MediaCache() override;

    // By default the application's own data and cache folders, looked up when the cache opens.
    void setStorageLocations(const StorageLocations& locations) { m_locations = locations; }
    void setDownloadLimits(const DownloadLimits& limits) { m_limits = limits; }
    [[nodiscard]] const DownloadLimits& downloadLimits() const { return m_limits; }
    // What a file written into the cache's folder may take: the limits and the folder's free space.
    [[nodiscard]] MediaDownload::FileLimits fileLimits() const;
    [[nodiscard]] StorageLocations storageLocations() const
    {
        return m_locations.value_or(StorageLocations::standard());
    }

    // Opens the cache unless it is open and its folder still exists: creates the folder, loads the index
    // and drops entries whose files are missing, too small, shrunk or not ours. Logs its own failure
    // ("Init error") and then stays closed: lookups find nothing and fetches give nothing.
    void ensureReady();
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] QString directory() const { return m_directory; }
    [[nodiscard]] QString indexFilePath() const { return m_indexPath; }

    // The cache key of a media reference: resolved against the server address and trimmed.
    [[nodiscard]] QString cacheKey(const QString& url) const;
    [[nodiscard]] QString serverBaseUrl() const;

    // A complete local copy of `url`, never downloading. Falls back to probing the file names the
    // downloader uses, so files survive the loss of the index.
    [[nodiscard]] std::optional<QString> findCachedFile(const QString& url, bool isImage = false);
    [[nodiscard]] bool isCached(const QString& url, bool isImage = false);

    // The local file, downloading it first when needed. The result may be ignored (a prefetch); the
    // download still happens.
    MediaFetch* fetchMedia(const QString& url, bool priority = false, bool isImage = false);

    // Queues every picture, video and zone thumbnail of a playlist that is not cached yet.
    void precachePlaylist(const QList<PlaylistItem>& items);

    // Deletes every file below the application's cache folder and data folder (folders stay) and empties
    // the decoded-image caches (storageCleared). Returns the freed megabytes with two decimals ("12.50").
    // The index in memory stays; its entries now point at nothing and are fetched again on demand.
    // The download in progress is cancelled and every queued fetch ends without a file: what was asked
    // for before the clear (the old playlist) is not brought back into the emptied cache.
    [[nodiscard]] QString clearStorage();

    // The player stops: the download in progress ends and its partial file goes, every waiting fetch
    // ends without a file, and an index write still queued is made now.
    void cancelDownloads();

    // Headers for fetching a media URL, also used by the image view for its network loads. The device
    // token goes only to the server itself: the same origin (scheme, host and port) as the server
    // address.
    [[nodiscard]] HttpHeaders mediaRequestHeaders(const QString& url) const;

    // What is waiting, in order (downloads in progress are no longer in it).
    [[nodiscard]] const QStringList& queuedKeys() const { return m_queue; }
    // The queue has work, or downloads set aside are still running.
    [[nodiscard]] bool isWorkerRunning() const { return m_workerRunning || !m_setAside.isEmpty(); }
    // Between two downloads: the worker waits out its pause.
    [[nodiscard]] bool isPausing() const;
    // Downloads going on in the background, the one that has the line first when the queue is idle.
    [[nodiscard]] QStringList setAsideKeys() const;
    [[nodiscard]] const CacheIndex& index() const { return m_index; }

    // A download under way: its key, the bytes stored so far and the announced length (-1 when
    // unknown).
    struct DownloadProgress {
        QString key;
        qint64 received = 0;
        qint64 expected = -1;
    };
    // The download that has the line (the queue's own, else the first set aside); nothing when none runs.
    [[nodiscard]] std::optional<DownloadProgress> currentDownload() const;
    // The download of `key`, wherever it runs; nothing when it is not under way.
    [[nodiscard]] std::optional<DownloadProgress> downloadProgress(const QString& key) const;

signals:
    // clearStorage removed the files; holders of decoded pictures drop theirs.
    void storageCleared();
    // A download put the file of `key` into the cache, whoever asked for it: a view that could not show
    // the network copy takes the file now. (A lookup that finds a file already there says nothing.)
    void mediaCached(const QString& key, const QString& filePath);
    // A download started, moved on, or ended (stored, failed or cancelled): see currentDownload.
    void downloadStarted(const QString& key);
    void downloadProgressed(const QString& key);
    void downloadEnded(const QString& key);

private:
    [[nodiscard]] std::optional<QString> findCachedKey(const QString& key, bool isImage);
    [[nodiscard]] bool isCacheFilePath(const QString& path) const;
    // A complete file of the cache, stamped now.
    [[nodiscard]] CacheEntry completedEntry(const QString& key, const QString& path, qint64 size,
                                            bool isImage) const;
    void validateIndex();
    void removeLeftovers();
    void saveIndex();
    void saveIndexSoon();
    // A download under way, in the queue's own place or set aside.
    struct Transfer {
        MediaDownload* download = nullptr;
        QString key;
        QNetworkAccessManager* client = nullptr;
    };

    void startWorker();
    void runWorker();
    void startDownload(const QString& key, bool isImage);
    // Sets the current download aside once its time has come, as soon as something waits behind it.
    void armSetAside();
    void setCurrentAside();
    void shareLine();
    void putFirst(const QString& key);
    [[nodiscard]] bool isClientInUse(const QNetworkAccessManager* client) const;
    void releaseRetiredClients();
    [[nodiscard]] static DownloadProgress progressOf(const Transfer& transfer);
    void onDownloadFinished(MediaDownload* download, const QString& key, bool isImage,
                            const QString& tmpPath);
    [[nodiscard]] std::optional<QString> storeDownload(MediaDownload* download, const QString& key,
                                                       bool isImage, const QString& tmpPath, QString& error);
    void complete(const QString& key, const std::optional<QString>& file);
    void abandonDownloads(const QString& why);
    void resetDownloadClient();
    [[nodiscard]] QNetworkAccessManager* createDownloadClient();
    void initError(const QString& error);

    Clock& m_clock;
    Sources m_sources;
    std::optional<StorageLocations> m_locations;
    DownloadLimits m_limits = deploymentDownloadLimits();

    QString m_directory;
    QString m_canonicalDirectory;
    QString m_indexPath;
    CacheIndex m_index;
    bool m_ready = false;
    bool m_saveQueued = false;

    QStringList m_queue;
    QHash<QString, MediaFetch*> m_pending;
    QSet<QString> m_imageHints;
    bool m_workerRunning = false;
    ClockTimer* m_pauseTimer;
    ClockTimer* m_setAsideTimer;
    QNetworkAccessManager* m_network;
    // Download clients replaced after a poisoned pool, kept until their last download ends.
    QList<QNetworkAccessManager*> m_retiredClients;
    // The download the queue waits for, if any.
    std::optional<Transfer> m_current;
    qint64 m_currentStartedMs = 0;
    // Oldest first, but a priority request moves its download to the front.
    QList<Transfer> m_setAside;
    // Every lookup opens the cache again while it cannot be opened: one line, then a reminder.
    RepeatedLog m_initErrors{Log::Level::Error, QStringLiteral("MediaCache V2")};
};
