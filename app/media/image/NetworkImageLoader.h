#pragma once

#include "cache/HttpHeaders.h"
#include "media/image/ImageDecoder.h"
#include "model/PlaylistItem.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <functional>

class Clock;
class ImageLoad;
class QNetworkAccessManager;
class QNetworkDiskCache;

// The player's image loader: pictures by URL with request headers, through a disk cache of HTTP answers
// (below the application's own cache folder) and a memory cache of decoded pictures, decoded on worker
// threads. Also decodes the media cache's local files, so a picture that loops in the playlist is read
// from disk once. One per process, shared by every SignageNetworkImage through ImageServices.
class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxDownloadBytes = 64LL * 1024 * 1024;
    static constexpr qint64 kDiskCacheBytes = 100LL * 1024 * 1024;
    static constexpr int kMemoryCacheKiB = 160 * 1024;
    // One decoded full-screen picture (1920x1080, 32 bits).
    static constexpr int kScreenPictureKiB = 1920 * 1080 * 4 / 1024;
    static inline const QString kDiskCacheFolder = QStringLiteral("network_images");

    // `cacheRoot` names the folder that holds the disk cache, asked on the first network load; empty
    // means no disk cache.
    NetworkImageLoader(Clock& clock, std::function<QString()> cacheRoot, QObject* parent = nullptr);
    ~NetworkImageLoader() override;

    // A picture from the network: raster pictures come back decoded, SVG documents as bytes.
    [[nodiscard]] ImageLoad* load(const QString& url, const HttpHeaders& headers, bool isSvg);
    // A local file, the same way.
    [[nodiscard]] ImageLoad* loadFile(const QString& path, bool isSvg);
    // Rasterises an SVG document at `size` device pixels.
    [[nodiscard]] ImageLoad* renderSvg(const QByteArray& bytes, const QSize& size);

    // Forgets one URL in both caches, so the next load goes to the network.
    void evict(const QString& url);
    // Empties the memory cache (pictures on screen stay drawn) and the disk cache's bookkeeping.
    void clearMemory();
    [[nodiscard]] int memoryCacheCount() const { return static_cast<int>(m_memory.count()); }

    // Sizes the memory cache to the pictures `items` show (a full-screen picture each, four for a split
    // screen, one more for the picture still fading out), within kMemoryCacheKiB: a playlist of two
    // pictures keeps two, and the pictures of a playlist that went are let go at once.
    void fitMemoryTo(const QList<PlaylistItem>& items);
    [[nodiscard]] static int memoryBudgetKiB(const QList<PlaylistItem>& items);
    [[nodiscard]] int memoryCacheLimitKiB() const { return static_cast<int>(m_memory.maxCost()); }
    [[nodiscard]] bool isInMemory(const QString& url) const { return m_memory.contains(url); }

private:
    [[nodiscard]] QNetworkAccessManager& network();
    void loadDataUrl(ImageLoad* job, const QString& url, bool isSvg);
    void remember(const QString& key, const QImage& image);
    // Ends `job` with a decode's result; a raster picture is also kept in memory under `memoryKey`
    // unless that is empty.
    void finishDecoded(ImageLoad* job, const ImageDecoder::Result& result, bool isSvg,
                       const QByteArray& bytes, const QString& memoryKey);

    Clock& m_clock;
    std::function<QString()> m_cacheRoot;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkDiskCache* m_diskCache = nullptr;
    QCache<QString, QImage> m_memory;
    QThreadPool m_pool;
};
