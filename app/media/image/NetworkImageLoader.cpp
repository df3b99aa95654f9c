#include "media/image/NetworkImageLoader.h"

#include "cache/MediaDownload.h"
#include "media/image/ImageDecoder.h"
#include "media/image/ImageLoad.h"
#include "model/ContentKind.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QUrl>
#include <algorithm>

namespace {

constexpr int kDecodeThreads = 2;

QString fileKey(const QFileInfo& info)
{
    // A file downloaded again under the same name is a new picture.
    return QStringLiteral("file:") + info.absoluteFilePath() + u'@' + QString::number(info.size()) + u'@' +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

int costKiB(const QImage& image)
{
    return static_cast<int>(std::max<qint64>(1, image.sizeInBytes() / 1024));
}

// The worker's part: a raster picture is decoded, an SVG document only checked (the view rasterises it).
ImageDecoder::Result decode(const QByteArray& bytes, bool isSvg)
{
    if (!isSvg)
        return ImageDecoder::decodeRaster(bytes);
    return ImageDecoder::isValidSvg(bytes) ? ImageDecoder::Result{}
                                           : ImageDecoder::Result{{}, QStringLiteral("Unreadable SVG")};
}

} // namespace

NetworkImageLoader::NetworkImageLoader(Clock& clock, std::function<QString()> cacheRoot, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_cacheRoot(std::move(cacheRoot))
    , m_memory(kMemoryCacheKiB)
{
    m_pool.setMaxThreadCount(kDecodeThreads);
}

NetworkImageLoader::~NetworkImageLoader()
{
    // Loads in flight hold replies of the network manager, which is a child too and could go first:
    // they end now, while everything they touch still exists.
    const QList<ImageLoad*> loads = findChildren<ImageLoad*>(Qt::FindDirectChildrenOnly);
    for (ImageLoad* load : loads) {
        load->cancel();
        delete load;
    }
    m_pool.clear();
    m_pool.waitForDone();
}

QNetworkAccessManager& NetworkImageLoader::network()
{
    if (m_network)
        return *m_network;
    m_network = new QNetworkAccessManager(this);
    m_network->setTransferTimeout(0);
    const QString root = m_cacheRoot ? m_cacheRoot() : QString();
    if (!root.isEmpty()) {
        m_diskCache = new QNetworkDiskCache(m_network);
        m_diskCache->setCacheDirectory(QDir(root).filePath(kDiskCacheFolder));
        m_diskCache->setMaximumCacheSize(kDiskCacheBytes);
        m_network->setCache(m_diskCache);
    }
    return *m_network;
}

int NetworkImageLoader::memoryBudgetKiB(const QList<PlaylistItem>& items)
{
    int pictures = 1;
    for (const PlaylistItem& item : items) {
        if (item.contentKind() == ContentKind::Image)
            ++pictures;
        else if (item.contentKind() == ContentKind::Split)
            pictures += 4;
    }
    return static_cast<int>(
        std::clamp<qint64>(qint64(pictures) * kScreenPictureKiB, 2 * kScreenPictureKiB, kMemoryCacheKiB));
}

void NetworkImageLoader::fitMemoryTo(const QList<PlaylistItem>& items)
{
    m_memory.setMaxCost(memoryBudgetKiB(items));
}

void NetworkImageLoader::remember(const QString& key, const QImage& image)
{
    m_memory.insert(key, new QImage(image), costKiB(image));
}

void NetworkImageLoader::finishDecoded(ImageLoad* job, const ImageDecoder::Result& result, bool isSvg,
                                       const QByteArray& bytes, const QString& memoryKey)
{
    if (!result.ok()) {
        job->fail(result.error);
        return;
    }
    if (isSvg) {
        job->finishWithSvg(bytes);
        return;
    }
    if (!memoryKey.isEmpty())
        remember(memoryKey, result.image);
    job->finishWithImage(result.image);
}

ImageLoad* NetworkImageLoader::load(const QString& url, const HttpHeaders& headers, bool isSvg)
{
    auto* job = new ImageLoad(this);
    if (!isSvg) {
        if (const QImage* cached = m_memory.object(url)) {
            job->finishLaterWithImage(*cached);
            return job;
        }
    }
    if (url.startsWith(u"data:", Qt::CaseInsensitive)) {
        loadDataUrl(job, url, isSvg);
        return job;
    }
    auto* download = new MediaDownload(m_clock, QUrl(url), headers, {}, job);
    download->setMemorySink(kMaxDownloadBytes);
    download->setPreferCache(true);
    job->setDownload(download);
    connect(download, &MediaDownload::finished, job, [this, job, download, url, isSvg] {
        if (!download->succeeded()) {
            job->fail(download->errorText());
            return;
        }
        const QByteArray bytes = download->body();
        job->decodeOn(
            m_pool, [bytes, isSvg] { return decode(bytes, isSvg); },
            [this, job, bytes, isSvg, url](const ImageDecoder::Result& result) {
                finishDecoded(job, result, isSvg, bytes, url);
            });
    });
    download->start(network());
    return job;
}

void NetworkImageLoader::loadDataUrl(ImageLoad* job, const QString& url, bool isSvg)
{
    // The picture is in the address itself; nothing to download and nothing worth a cache entry.
    const std::optional<QByteArray> payload = ImageDecoder::dataUrlPayload(url);
    if (!payload) {
        job->failLater(QStringLiteral("Malformed data URL"));
        return;
    }
    const QByteArray bytes = *payload;
    job->decodeOn(
        m_pool, [bytes, isSvg] { return decode(bytes, isSvg); },
        [this, job, bytes, isSvg](const ImageDecoder::Result& result) {
            finishDecoded(job, result, isSvg, bytes, QString());
        });
}

ImageLoad* NetworkImageLoader::loadFile(const QString& path, bool isSvg)
{
    auto* job = new ImageLoad(this);
    const QFileInfo info(path);
    const QString key = fileKey(info);
    if (!isSvg) {
        if (const QImage* cached = m_memory.object(key)) {
            job->finishLaterWithImage(*cached);
            return job;
        }
    }
    auto bytes = std::make_shared<QByteArray>();
    job->decodeOn(
        m_pool,
        [path, isSvg, bytes]() -> ImageDecoder::Result {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return {{}, file.errorString()};
            *bytes = file.readAll();
            return decode(*bytes, isSvg);
        },
        [this, job, key, isSvg, bytes](const ImageDecoder::Result& result) {
            finishDecoded(job, result, isSvg, *bytes, key);
        });
    return job;
}

ImageLoad* NetworkImageLoader::renderSvg(const QByteArray& bytes, const QSize& size)
{
    auto* job = new ImageLoad(this);
    job->decodeOn(
        m_pool, [bytes, size] { return ImageDecoder::renderSvg(bytes, size); },
        [job](const ImageDecoder::Result& result) {
            if (result.ok())
                job->finishWithImage(result.image);
            else
                job->fail(result.error);
        });
    return job;
}

void NetworkImageLoader::evict(const QString& url)
{
    m_memory.remove(url);
    if (m_diskCache)
        m_diskCache->remove(QUrl(url));
}

void NetworkImageLoader::clearMemory()
{
    m_memory.clear();
    if (m_diskCache)
        m_diskCache->clear();
}
