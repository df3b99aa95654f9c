#pragma once

#include "LogCapture.h"
#include "ManagementSimulator.h"
#include "ManualClock.h"
#include "cache/MediaCache.h"
#include "cache/MediaFetch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

// A media cache on a manual clock, with its folders in a temporary directory, in front of a simulator on
// loopback whose address is the server address. Downloads are real; only the clock is ours, so the
// pause between downloads passes when settle() says so.
class MediaCacheFixture {
public:
    MediaCacheFixture()
    {
        QVERIFY(m_root.isValid());
        QVERIFY(simulator.start());
        serverBaseUrl = simulator.baseUrlText();
        cache = makeCache();
    }

    [[nodiscard]] std::unique_ptr<MediaCache> makeCache()
    {
        MediaCache::Sources sources;
        sources.serverBaseUrl = [this] { return serverBaseUrl; };
        sources.deviceToken = [this] { return token; };
        sources.appVersionText = [this] { return appVersion; };
        sources.freeMegabytes = [this]() -> std::optional<double> {
            return freeMegabytes ? freeMegabytes() : std::nullopt;
        };
        auto made = std::make_unique<MediaCache>(clock, std::move(sources));
        made->setStorageLocations({dataFolder(), tempFolder()});
        return made;
    }
    // As after a restart: a new cache on the same folders.
    void restart() { cache = makeCache(); }

    [[nodiscard]] QString dataFolder() const { return m_root.path() + QStringLiteral("/data"); }
    [[nodiscard]] QString tempFolder() const { return m_root.path() + QStringLiteral("/temp"); }
    [[nodiscard]] QString cacheFolder() const
    {
        return dataFolder() + QStringLiteral("/signage_media_cache");
    }
    [[nodiscard]] QString indexPath() const { return cacheFolder() + QStringLiteral("/cache_index.json"); }
    [[nodiscard]] QString url(const QString& path) const { return simulator.url(path).toString(); }

    [[nodiscard]] static QString digest(const QString& key)
    {
        return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex());
    }
    [[nodiscard]] QString cachedPath(const QString& key, const QString& extension) const
    {
        return cacheFolder() + QStringLiteral("/media_") + digest(key) + extension;
    }
    [[nodiscard]] QStringList cacheFolderFiles() const
    {
        return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Waits for a fetch to end, letting pauses between downloads pass on the clock; nothing when it did
    // not end in time.
    [[nodiscard]] std::optional<std::optional<QString>> await(MediaFetch* fetch, int timeoutMs = 10000)
    {
        std::optional<std::optional<QString>> result;
        QObject guard; // the connection ends with this call, even when the fetch does not
        QObject::connect(fetch, &MediaFetch::finished, &guard,
                         [&result](const std::optional<QString>& file) { result = file; });
        QElapsedTimer elapsed;
        elapsed.start();
        while (!result && elapsed.elapsed() < timeoutMs) {
            if (cache->isPausing())
                clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
            else
                QTest::qWait(1);
        }
        return result;
    }
    [[nodiscard]] std::optional<QString> fetch(const QString& url, bool isImage = false)
    {
        const auto result = await(cache->fetchMedia(url, false, isImage));
        return result ? *result : std::nullopt;
    }

    // Runs the worker until its queue is empty, letting each pause between downloads pass on the clock.
    [[nodiscard]] bool settle(int timeoutMs = 10000)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (cache->isWorkerRunning()) {
            if (elapsed.elapsed() > timeoutMs)
                return false;
            if (cache->isPausing())
                clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
            else
                QTest::qWait(1);
        }
        return true;
    }

    // Bytes that no rule mistakes for something else.
    [[nodiscard]] static QByteArray bytes(qsizetype size, char fill = 'x') { return QByteArray(size, fill); }

    ManualClock clock;
    ManagementSimulator simulator;
    LogCapture log;
    QString serverBaseUrl;
    QString token;
    QString appVersion = QStringLiteral("2.4.1+57");
    // The free space the cache is told of; unset: the platform cannot tell.
    std::function<std::optional<double>()> freeMegabytes;
    std::unique_ptr<MediaCache> cache;

private:
    QTemporaryDir m_root;
};
