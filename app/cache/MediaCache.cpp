/*
 * Keeps media files in one folder with an index of them, and downloads what is asked for and
 * missing. A request runs from fetchMedia through m_queue to runWorker, startDownload and
 * onDownloadFinished, which stores the file and answers the MediaFetch kept in m_pending. After
 * the download in m_current ends or is set aside, the pause timer calls runWorker for the next
 * key. m_workerRunning stays true through downloads and pauses until the queue is found empty.
 * Paths in the cache folder may be used only after ensureReady has left m_ready true.
 */
#include "cache/MediaCache.h"

#include "DeploymentSettings.h"
#include "cache/CacheFileName.h"
#include "cache/MediaDownload.h"
#include "cache/MediaFetch.h"
#include "cache/StoredConfiguration.h"
#include "foundation/Log.h"
#include "foundation/PoolPoisoning.h"
#include "foundation/UrlOrigin.h"
#include "model/ContentKind.h"
#include "model/MediaUrl.h"
#include "model/PlaylistItem.h"
#include "model/ZoneSet.h"
#include "platform/Clock.h"
#include "platform/ClockTimer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr QStringView kTag = u"MediaCache V2";

// Calling an empty std::function throws, so a source that was not set is read as an empty string
// here.
QString text(const std::function<QString()>& source)
{
    return source ? source() : QString();
}

// Folders that hold other programs' files too; clearing one of them would destroy their data.
bool isSharedFolder(const QString& path)
{
    // Only an exact match counts: a folder below the home directory is not shared and may be
    // cleared. cleanPath makes spellings such as /tmp/ and /tmp/x/.. compare equal to /tmp.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const QString& shared : {QDir::rootPath(), QDir::homePath(), QDir::tempPath()}) {
        if (clean == QDir::cleanPath(shared))
            return true;
    }
    return false;
}

} // namespace

MediaCache::MediaCache(Clock& clock, Sources sources, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_sources(std::move(sources))
    , m_pauseTimer(new ClockTimer(clock, this))
    , m_setAsideTimer(new ClockTimer(clock, this))
    , m_network(createDownloadClient())
{
    // A repeating pause timer would call runWorker while a download is under way and overwrite
    // m_current, so each start must give one timeout.
    m_pauseTimer->setSingleShot(true);
    m_setAsideTimer->setSingleShot(true);
    connect(m_pauseTimer, &ClockTimer::timeout, this, &MediaCache::runWorker);
    connect(m_setAsideTimer, &ClockTimer::timeout, this, &MediaCache::setCurrentAside);
}

MediaCache::~MediaCache()
{
    // A download still running refers to its reply, which belongs to the download client; children go
    // in the order they were made, the client first, so the downloads are ended before that.
    if (m_current)
        delete std::exchange(m_current, std::nullopt)->download;
    for (const Transfer& transfer : std::exchange(m_setAside, {}))
        delete transfer.download;
}

MediaCache::DownloadLimits MediaCache::deploymentDownloadLimits()
{
    return {DeploymentSettings::mediaDownloadLimitBytes(), DeploymentSettings::mediaFreeSpaceFloorBytes()};
}

QNetworkAccessManager* MediaCache::createDownloadClient()
{
    auto* network = new QNetworkAccessManager(this);
    // The time-outs run on the Clock (MediaDownload); Qt's own inactivity timer would race them.
    network->setTransferTimeout(0);
    return network;
}

void MediaCache::resetDownloadClient()
{
    // Downloads still running on the old pool keep it until they end; every new one gets a fresh pool.
    m_retiredClients.append(std::exchange(m_network, createDownloadClient()));
    releaseRetiredClients();
}

bool MediaCache::isClientInUse(const QNetworkAccessManager* client) const
{
    if (m_current && m_current->client == client)
        return true;
    return std::any_of(m_setAside.cbegin(), m_setAside.cend(),
                       [client](const Transfer& transfer) { return transfer.client == client; });
}

void MediaCache::releaseRetiredClients()
{
    for (qsizetype i = m_retiredClients.size() - 1; i >= 0; --i) {
        QNetworkAccessManager* client = m_retiredClients.at(i);
        if (isClientInUse(client))
            continue;
        m_retiredClients.removeAt(i);
        client->clearConnectionCache();
        // Deferred, because onDownloadFinished can get here inside a signal of a download whose
        // reply belongs to this client.
        client->deleteLater();
    }
}

QString MediaCache::serverBaseUrl() const
{
    const QString base = text(m_sources.serverBaseUrl);
    return base.isEmpty() ? DeploymentSettings::defaultServerBaseUrl() : base;
}

QString MediaCache::cacheKey(const QString& url) const
{
    return resolveMediaUrl(url, serverBaseUrl()).trimmed();
}

// The cleared paths keep a closed cache from being written: saveIndex returns at once when
// m_indexPath is empty.
void MediaCache::initError(const QString& error)
{
    m_ready = false;
    m_directory.clear();
    m_canonicalDirectory.clear();
    m_indexPath.clear();
    m_initErrors.write(QStringLiteral("Init error: ") + error, m_clock.monotonicMs());
}

void MediaCache::ensureReady()
{
    if (m_ready && !m_directory.isEmpty() && QFileInfo(m_directory).isDir())
        return;
    m_ready = false;

    const StorageLocations locations = storageLocations();
    if (locations.applicationSupport.isEmpty()) {
        initError(QStringLiteral("no application data directory"));
        return;
    }
    const QString directory =
        QDir::cleanPath(QDir(locations.applicationSupport).absoluteFilePath(kDirectoryName));
    if (!QDir().mkpath(directory) || !QFileInfo(directory).isDir()) {
        initError(QStringLiteral("could not create ") + directory);
        return;
    }
    m_directory = directory;
    // Computed after mkpath, since the canonical path of a missing folder is empty, and before
    // validateIndex, whose isCacheFilePath compares against it.
    m_canonicalDirectory = QFileInfo(directory).canonicalFilePath();
    m_indexPath = directory + u'/' + kIndexFileName;

    removeLeftovers();
    // A damaged index does not stop the opening: entries read before the error stay, and
    // findCachedKey may find other files by name. If the folder was deleted while running, load
    // keeps the entries in memory and validateIndex drops them.
    if (const QString error = m_index.load(m_indexPath); !error.isEmpty())
        Log::error(kTag, QStringLiteral("Error loading index: ") + error);
    validateIndex();

    m_ready = true;
    m_initErrors.reset();
    Log::write(kTag, QStringLiteral("Storage initialized at: ") + m_directory + QStringLiteral(" with ") +
                         QString::number(m_index.size()) + QStringLiteral(" cached items."));
}

void MediaCache::removeLeftovers()
{
    // A download or index write cut short by a crash leaves its temporary file behind. Only at a moment
    // when nothing is being written can they all be stale.
    if (m_current || !m_setAside.isEmpty())
        return;
    const QDir dir(m_directory);
    // The first pattern matches the path startDownload writes to. The others need something after
    // a further dot, so cache_index.json.Ab12 goes and cache_index.json itself stays.
    const QStringList patterns = {QStringLiteral("media_*.tmp"), kIndexFileName + QStringLiteral(".*"),
                                  StoredConfiguration::kFileName + QStringLiteral(".*")};
    for (const QFileInfo& info : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        QFile::remove(info.absoluteFilePath());
}

bool MediaCache::isCacheFilePath(const QString& path) const
{
    // Only files the downloader itself could have written: directly in the cache folder, named by it,
    // and no link to elsewhere.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute() || info.isSymLink())
        return false;
    const QString name = info.fileName();
    if (!name.startsWith(u"media_") || name.endsWith(u".tmp"))
        return false;
    // Canonical paths make two spellings of the folder through a link compare equal. The empty
    // check matters because a folder that is gone has an empty canonical path.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return !parent.isEmpty() && parent == m_canonicalDirectory;
}

void MediaCache::validateIndex()
{
    bool dropped = false;
    // A copy, since remove changes the list that keys() refers to.
    const QStringList keys = m_index.keys();
    for (const QString& key : keys) {
        const CacheEntry entry = *m_index.find(key);
        // An entry that names a file outside the cache is dropped, and that file is never touched.
        if (!isCacheFilePath(entry.filePath)) {
            m_index.remove(key);
            dropped = true;
            continue;
        }
        const QFileInfo info(entry.filePath);
        if (!info.exists()) {
            m_index.remove(key);
            dropped = true;
            continue;
        }
        // A folder under the entry's name gets -1 and so falls below the minimum. Otherwise the
        // file may not be shorter than recorded: 5000000 bytes noted and 4000000 found means it is
        // removed, while a recorded size of 0 leaves only the minimum to check.
        const qint64 length = info.isFile() ? info.size() : -1;
        const bool image = entry.isImage() || isImageUrl(key);
        const bool usable =
            length >= minimumMediaSize(image) && (entry.fileSize < 1 || length >= entry.fileSize);
        if (!usable) {
            if (info.isFile())
                QFile::remove(entry.filePath);
            m_index.remove(key);
            dropped = true;
        }
    }
    if (dropped)
        saveIndex();
}

void MediaCache::saveIndex()
{
    // Cleared first, so a write still queued by saveIndexSoon finds nothing left to do.
    m_saveQueued = false;
    if (m_indexPath.isEmpty())
        return;
    if (const QString error = m_index.save(m_indexPath); !error.isEmpty())
        Log::error(kTag, QStringLiteral("Error saving index: ") + error);
}

// Several lookups in one pass of the event loop lead to one write. The flag is tested again in the
// queued call because saveIndex may have run directly in the meantime, and with this as context
// the call is dropped if the cache is destroyed first.
void MediaCache::saveIndexSoon()
{
    if (m_saveQueued)
        return;
    m_saveQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_saveQueued)
                saveIndex();
        },
        Qt::QueuedConnection);
}

CacheEntry MediaCache::completedEntry(const QString& key, const QString& path, qint64 size,
                                      bool isImage) const
{
    CacheEntry entry;
    entry.url = key;
    entry.filePath = path;
    entry.fileSize = size;
    entry.isCompleted = true;
    entry.timestamp = m_clock.currentDateTime().toMSecsSinceEpoch();
    entry.mediaType = isImage ? CacheEntry::kImage : CacheEntry::kVideo;
    return entry;
}

std::optional<QString> MediaCache::findCachedFile(const QString& url, bool isImage)
{
    return findCachedKey(cacheKey(url), isImage);
}

bool MediaCache::isCached(const QString& url, bool isImage)
{
    return findCachedFile(url, isImage).has_value();
}

// Looks in the index first and then for files under the names the downloader gives them. The file
// itself is examined on each call, so an entry whose file has vanished or become too small is not
// returned.
std::optional<QString> MediaCache::findCachedKey(const QString& key, bool isImage)
{
    ensureReady();
    if (!m_ready || key.isEmpty())
        return std::nullopt;

    const CacheEntry* entry = m_index.find(key);
    const bool image = isImage || (entry && entry->isImage()) || isImageUrl(key);
    const qint64 minimum = minimumMediaSize(image);
    if (entry && entry->isCompleted) {
        const QFileInfo info(entry->filePath);
        if (info.isFile() && info.size() >= minimum)
            return entry->filePath;
    }

    // storeDownload names a file by its Content-Type when it knows the type, so the name derived
    // from the URL can miss. A key ending in .jpg that was answered with image/png lies under
    // .png, the third name tried here.
    QStringList candidates = {cacheFileName(key, image)};
    if (image) {
        for (const char* extension : {".jpg", ".png", ".webp", ".gif", ".svg"})
            candidates << cacheFileName(key, true, QString::fromLatin1(extension));
    }
    for (const QString& name : std::as_const(candidates)) {
        const QString path = m_directory + u'/' + name;
        const QFileInfo info(path);
        if (!info.isFile() || info.isSymLink() || info.size() < minimum)
            continue;
        // entry points into the index and must not be used after this insert, which can overwrite
        // or move it.
        m_index.insert(key, completedEntry(key, path, info.size(), image));
        saveIndexSoon();
        return path;
    }
    return std::nullopt;
}

MediaFetch* MediaCache::fetchMedia(const QString& url, bool priority, bool isImage)
{
    const QString key = cacheKey(url);
    if (key.isEmpty()) {
        auto* nothing = new MediaFetch(key, this);
        nothing->finishLater(std::nullopt);
        return nothing;
    }
    const bool image = isImage || isImageUrl(key);
    // The queue carries only keys, so the caller's word that this is a picture is kept here for
    // runWorker until complete or abandonDownloads removes it.
    if (image)
        m_imageHints.insert(key);

    if (const auto file = findCachedKey(key, image)) {
        auto* cached = new MediaFetch(key, this);
        cached->finishLater(file);
        return cached;
    }
    // m_pending covers a key from its first request until its answer, whether it is queued,
    // downloading or set aside, so a second caller joins the same MediaFetch.
    if (MediaFetch* pending = m_pending.value(key)) {
        if (priority)
            putFirst(key);
        return pending;
    }
    auto* pending = new MediaFetch(key, this);
    m_pending.insert(key, pending);
    if (priority)
        m_queue.prepend(key);
    else
        m_queue.append(key);
    startWorker();
    // A download that ran long with nothing behind it may already be past its time, and this new
    // key is what lets it be set aside.
    armSetAside();
    return pending;
}

void MediaCache::putFirst(const QString& key)
{
    // The download the queue waits for has the line already; one set aside gets it next.
    if (m_current && m_current->key == key)
        return;
    for (qsizetype i = 0; i < m_setAside.size(); ++i) {
        if (m_setAside.at(i).key == key) {
            // It gets the full rate only if the worker is idle; otherwise shareLine keeps it at
            // the trickle until the queue is empty.
            m_setAside.move(i, 0);
            shareLine();
            return;
        }
    }
    m_queue.removeAll(key);
    m_queue.prepend(key);
}

QStringList MediaCache::setAsideKeys() const
{
    QStringList keys;
    for (const Transfer& transfer : m_setAside)
        keys.append(transfer.key);
    return keys;
}

bool MediaCache::isPausing() const
{
    return m_pauseTimer->isActive();
}

void MediaCache::startWorker()
{
    if (m_workerRunning)
        return;
    // Set before shareLine, which reads it to slow the downloads set aside. A second call before
    // runWorker has run then does nothing.
    m_workerRunning = true;
    shareLine();
    // From the event loop, so fetchMedia never completes inside the call that asked.
    QMetaObject::invokeMethod(this, &MediaCache::runWorker, Qt::QueuedConnection);
}

// Answers keys that need no network one after another without a pause, and leaves at the first
// that starts a download with m_workerRunning still true. The pause timer brings it back.
void MediaCache::runWorker()
{
    while (!m_queue.isEmpty()) {
        const QString key = m_queue.takeFirst();
        const bool image = m_imageHints.contains(key) || isImageUrl(key);
        ensureReady();
        if (!m_ready) {
            complete(key, std::nullopt);
            continue;
        }
        if (const auto file = findCachedKey(key, image)) {
            complete(key, file);
            continue;
        }
        startDownload(key, image);
        return;
    }
    m_workerRunning = false;
    shareLine();
}

void MediaCache::startDownload(const QString& key, bool isImage)
{
    const QString tmpPath = m_directory + u'/' + cacheFileName(key, isImage) + QStringLiteral(".tmp");
    // The client's own User-Agent goes first, so the request's headers replace it.
    HttpHeaders headers = {{QByteArrayLiteral("User-Agent"), kClientUserAgent}};
    headers += mediaRequestHeaders(key);
    Log::write(kTag, QStringLiteral("Starting download: ") + key);

    auto* download =
        new MediaDownload(m_clock, QUrl(key), headers, {kConnectTimeoutMs, kReceiveTimeoutMs}, this);
    download->setFileSink(tmpPath, fileLimits());
    // Recorded before downloadStarted goes out, so a listener that asks downloadProgress or
    // currentDownload for it gets an answer.
    m_current = Transfer{download, key, m_network};
    m_currentStartedMs = m_clock.monotonicMs();
    connect(download, &MediaDownload::finished, this,
            [this, download, key, isImage, tmpPath] { onDownloadFinished(download, key, isImage, tmpPath); });
    connect(download, &MediaDownload::progressed, this, [this, key] { emit downloadProgressed(key); });
    emit downloadStarted(key);
    download->start(*m_network);
    armSetAside();
}

void MediaCache::armSetAside()
{
    if (!m_current || m_queue.isEmpty() || m_setAside.size() >= kMaxSetAsideDownloads ||
        m_setAsideTimer->isActive())
        return;
    // With a start at 10000 and the clock at 11200, 1800 ms are left and the timer is set. If the
    // first key comes to wait at 15000, the result is -2000 and the download is set aside at once.
    const qint64 left = m_currentStartedMs + kSetAsideAfterMs - m_clock.monotonicMs();
    if (left > 0)
        m_setAsideTimer->start(static_cast<int>(left));
    else
        setCurrentAside();
}

void MediaCache::setCurrentAside()
{
    m_setAsideTimer->stop();
    if (!m_current || m_queue.isEmpty() || m_setAside.size() >= kMaxSetAsideDownloads)
        return;
    const Transfer transfer = *std::exchange(m_current, std::nullopt);
    Log::write(kTag, QStringLiteral("Still downloading, continued in the background: ") + transfer.key);
    m_setAside.append(transfer);
    // The queue goes on as after any other network attempt.
    m_pauseTimer->start(kPauseBetweenDownloadsMs);
    // m_workerRunning is still true here, so the transfer just appended drops to the trickle
    // before the next download starts.
    shareLine();
}

// Needs to follow a change of m_workerRunning or of which transfer stands first. With three set
// aside and the queue busy, each is set to 32 KiB/s, 96 together; once the worker is idle the
// first gets -1, full speed.
void MediaCache::shareLine()
{
    // One download at a time has the line: the queue's own while the queue has work, else the first
    // set aside. The others only keep their connection alive, so two big ones never halve each other.
    for (qsizetype i = 0; i < m_setAside.size(); ++i) {
        const bool hasLine = i == 0 && !m_workerRunning;
        m_setAside.at(i).download->setReadRate(hasLine ? -1 : kTrickleBytesPerSecond);
    }
}

std::optional<MediaCache::DownloadProgress> MediaCache::currentDownload() const
{
    // The one that has the line: the queue's own, else the first set aside.
    const Transfer* transfer = m_current ? &*m_current : m_setAside.isEmpty() ? nullptr : &m_setAside.first();
    if (!transfer)
        return std::nullopt;
    return progressOf(*transfer);
}

std::optional<MediaCache::DownloadProgress> MediaCache::downloadProgress(const QString& key) const
{
    if (m_current && m_current->key == key)
        return progressOf(*m_current);
    for (const Transfer& transfer : m_setAside) {
        if (transfer.key == key)
            return progressOf(transfer);
    }
    return std::nullopt;
}

MediaCache::DownloadProgress MediaCache::progressOf(const Transfer& transfer)
{
    return DownloadProgress{transfer.key, transfer.download->bytesReceived(),
                            transfer.download->bytesExpected()};
}

MediaDownload::FileLimits MediaCache::fileLimits() const
{
    MediaDownload::FileLimits limits;
    limits.maxBytes = m_limits.maxBytes;
    limits.freeSpaceFloorBytes = m_limits.freeSpaceFloorBytes;
    if (m_sources.freeMegabytes) {
        limits.freeBytes = [source = m_sources.freeMegabytes]() -> std::optional<qint64> {
            const std::optional<double> megabytes = source();
            // NaN, infinity and negative figures count as unknown; converting the first two to an
            // integer would be undefined. 1.5 megabytes become 1572864 bytes.
            if (!megabytes || !std::isfinite(*megabytes) || *megabytes < 0)
                return std::nullopt;
            return static_cast<qint64>(*megabytes * 1024.0 * 1024.0);
        };
    }
    return limits;
}

void MediaCache::onDownloadFinished(MediaDownload* download, const QString& key, bool isImage,
                                    const QString& tmpPath)
{
    // Only the end of the current download moves the queue on. One that was set aside frees a
    // place instead, since the queue has already gone on without it.
    const bool wasCurrent = m_current && m_current->download == download;
    if (wasCurrent) {
        m_current.reset();
        // Left running, the timer would fire against the next download before its own 3 s are
        // over.
        m_setAsideTimer->stop();
    } else {
        m_setAside.removeIf([download](const Transfer& transfer) { return transfer.download == download; });
    }
    QString error;
    const std::optional<QString> file = storeDownload(download, key, isImage, tmpPath, error);
    if (!error.isEmpty()) {
        // Neither m_current nor m_setAside holds this transfer any longer, so the old client is
        // released now unless another download still uses it.
        if (isPoolPoisoningText(error))
            resetDownloadClient();
        QFile::remove(tmpPath);
        Log::warning(kTag, QStringLiteral("Download failed for ") + key + QStringLiteral(": ") + error);
    }
    // Waiting callers are answered inside this call and may ask for more, so the transfer was
    // taken out of the state above first.
    complete(key, file);
    releaseRetiredClients();
    if (wasCurrent)
        m_pauseTimer->start(kPauseBetweenDownloadsMs);
    else
        armSetAside(); // there is room again
    shareLine();
    emit downloadEnded(key);
    if (file)
        emit mediaCached(key, *file);
}

// Three results: a path, nothing with error set, or nothing with error left empty. The last covers
// a temporary file that has vanished and an answer that is rejected, too small or not status 200;
// those get no warning, and a refused file is deleted here.
std::optional<QString> MediaCache::storeDownload(MediaDownload* download, const QString& key, bool isImage,
                                                 const QString& tmpPath, QString& error)
{
    if (!download->succeeded()) {
        error = download->errorText();
        return std::nullopt;
    }
    const QByteArray contentType = download->contentType();
    if (contentType.contains(',')) {
        error = QStringLiteral("More than one content-type value: ") + QString::fromLatin1(contentType);
        return std::nullopt;
    }
    const QString type = QString::fromLatin1(contentType).trimmed().toLower();
    const bool rejected = type.startsWith(u"text/html") || type.startsWith(u"application/json");
    // The server's type can turn a file requested as a video into a picture, which changes the
    // minimum size, the default extension and the mediaType stored.
    const bool image = isImage || type.startsWith(u"image/");
    const QString finalName = cacheFileName(key, image, extensionForMimeType(type));
    const QString finalPath = m_directory + u'/' + finalName;

    const QFileInfo tmpInfo(tmpPath);
    if (!tmpInfo.exists())
        return std::nullopt; // cleared while it downloaded
    const qint64 length = tmpInfo.size();
    if (rejected || length < minimumMediaSize(image) || download->statusCode() != 200) {
        QFile::remove(tmpPath);
        return std::nullopt;
    }

    // rename(2) replaces an older file of that name in one step.
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        error = QStringLiteral("Could not move the download into place: ") +
                QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    // Only after the rename, so the index does not name a file that was never put in place.
    // saveIndex also settles a write still queued.
    m_index.insert(key, completedEntry(key, finalPath, length, image));
    saveIndex();
    Log::write(kTag, QStringLiteral("Cached successfully: ") + finalName + QStringLiteral(" (") +
                         QString::number(length) + QStringLiteral(" bytes)"));
    return finalPath;
}

void MediaCache::complete(const QString& key, const std::optional<QString>& file)
{
    // Taken out before finishNow, so a caller that asks for the same key again from its callback
    // gets a new MediaFetch, not the one that is ending.
    MediaFetch* pending = m_pending.take(key);
    m_imageHints.remove(key);
    if (pending)
        pending->finishNow(file);
}

void MediaCache::precachePlaylist(const QList<PlaylistItem>& items)
{
    ensureReady();
    QList<std::pair<QString, bool>> wanted;
    const QString base = serverBaseUrl();
    for (const PlaylistItem& item : items) {
        const ContentKind kind = item.contentKind();
        if (kind == ContentKind::Text || kind == ContentKind::Web)
            continue;
        if (kind == ContentKind::Split) {
            try {
                const ZoneSet zones = parseZoneSet(itemSourceMap(item), base);
                for (const ZoneItem& zone : zones.zones()) {
                    if ((isZoneImage(zone) || isZoneVideo(zone)) && !zone.url().trimmed().isEmpty())
                        wanted.append({zone.url(), isZoneImage(zone)});
                    if (hasUsableThumbnail(zone))
                        wanted.append({zone.thumbnailUrl(), true});
                }
            } catch (const std::exception&) {
                // A zone list of the wrong type: the split view shows its notice, nothing to fetch.
            }
            continue;
        }
        if (item.url() && !item.url()->trimmed().isEmpty())
            wanted.append({*item.url(), kind == ContentKind::Image});
    }
    // Without priority the keys join the end of the queue in playlist order, and an address listed
    // twice ends up on one MediaFetch.
    for (const auto& [url, image] : std::as_const(wanted)) {
        if (!isCached(url, image))
            fetchMedia(url, false, image);
    }
}

void MediaCache::cancelDownloads()
{
    abandonDownloads(QStringLiteral("the player is stopping"));
    // Stopped after abandonDownloads, which may just have started this timer.
    m_pauseTimer->stop();
    m_workerRunning = false;
    if (m_saveQueued)
        saveIndex();
}

void MediaCache::abandonDownloads(const QString& why)
{
    // Every waiting caller hears "no file", from the event loop as always, and asks again if it still
    // wants the file; a request made from now on starts afresh.
    QStringList keys = m_queue;
    m_queue.clear();
    QList<Transfer> running = std::exchange(m_setAside, {});
    if (m_current) {
        running.prepend(*std::exchange(m_current, std::nullopt));
        m_setAsideTimer->stop();
        // m_workerRunning is still true, so startWorker would do nothing for a new request; this
        // timer is what brings runWorker back to find it.
        m_pauseTimer->start(kPauseBetweenDownloadsMs);
    }
    for (const Transfer& transfer : std::as_const(running)) {
        keys.prepend(transfer.key);
        // Disconnected before cancel, so no finished signal from it reaches onDownloadFinished for
        // a transfer already given up.
        disconnect(transfer.download, nullptr, this, nullptr);
        transfer.download->cancel(); // removes its .tmp
        Log::write(kTag, QStringLiteral("Download cancelled, ") + why + QStringLiteral(": ") + transfer.key);
        emit downloadEnded(transfer.key);
    }
    releaseRetiredClients();
    for (const QString& key : std::as_const(keys)) {
        m_imageHints.remove(key);
        if (MediaFetch* pending = m_pending.take(key))
            pending->finishLater(std::nullopt);
    }
}

QString MediaCache::clearStorage()
{
    // Comes first, so that no download is still writing or renaming files into the folders while
    // they are emptied.
    abandonDownloads(QStringLiteral("the storage was cleared"));
    qint64 total = 0;
    const StorageLocations locations = storageLocations();
    for (const QString& root : {locations.temporary, locations.applicationSupport}) {
        if (root.isEmpty() || !QFileInfo(root).isDir() || isSharedFolder(root))
            continue;
        // Links are neither followed nor deleted: whatever they point at is not ours.
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (!info.isFile() || info.isSymLink())
                continue;
            total += info.size();
            QFile::remove(info.absoluteFilePath());
        }
    }
    emit storageCleared();
    // 13107200 bytes divided by 1048576 give "12.50".
    const QString megabytes = QString::number(static_cast<double>(total) / 1048576.0, 'f', 2);
    Log::write(kTag, QStringLiteral("Cache cleared: %1 MB freed").arg(megabytes));
    return megabytes;
}

HttpHeaders MediaCache::mediaRequestHeaders(const QString& url) const
{
    const QString version = text(m_sources.appVersionText);
    HttpHeaders headers = {
        {QByteArrayLiteral("Accept"), QByteArrayLiteral("image/*, video/*, */*")},
        {QByteArrayLiteral("Connection"), QByteArrayLiteral("close")},
        {QByteArrayLiteral("User-Agent"),
         QByteArrayLiteral("Velquor/") + (version.isEmpty() ? QByteArrayLiteral("4.2.4") : version.toUtf8())},
    };
    const QString token = text(m_sources.deviceToken);
    if (token.isEmpty())
        return headers;
    const QUrl target(url.trimmed());
    const QUrl server(serverBaseUrl());
    // An address without a host, such as a relative path, has no origin to compare, so the token
    // stays out.
    if (!target.isValid() || !server.isValid() || target.host().isEmpty())
        return headers;
    // The whole origin: another port of the same host is another server, and http next to https would
    // carry the token in clear.
    if (isSameOrigin(target, server))
        headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()});
    return headers;
}
