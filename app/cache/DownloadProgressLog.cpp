/*
 * Turns the cache's download signals into occasional log lines. A start signal opens a record for
 * the key, each progress signal makes onProgress read the byte counts back from the cache and
 * decide whether a line is due, and an end signal drops the record. Progress for a key without a
 * record is ignored.
 */
#include "cache/DownloadProgressLog.h"

#include "cache/MediaCache.h"
#include "foundation/Log.h"
#include "platform/Clock.h"

DownloadProgressLog::DownloadProgressLog(MediaCache& cache, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_cache(cache)
    , m_clock(clock)
{
    connect(&cache, &MediaCache::downloadStarted, this, [this](const QString& key) {
        const qint64 now = m_clock.monotonicMs();
        m_downloads.insert(key, Followed{now, now, 0, false});
    });
    connect(&cache, &MediaCache::downloadProgressed, this, &DownloadProgressLog::onProgress);
    connect(&cache, &MediaCache::downloadEnded, this,
            [this](const QString& key) { m_downloads.remove(key); });
}

QString DownloadProgressLog::amount(qint64 received, qint64 expected)
{
    const auto megabytes = [](qint64 bytes) { return QString::number(double(bytes) / 1048576.0, 'f', 1); };
    if (expected <= 0)
        return megabytes(received) + QStringLiteral(" MB");
    // Integer division truncates: 12.5 of 80 MB is 15.6 percent and shows as 15, so 100 appears
    // only once received reaches expected.
    return QStringLiteral("%1 of %2 MB (%3%)")
        .arg(megabytes(received), megabytes(expected))
        .arg(int(received * 100 / expected));
}

void DownloadProgressLog::onProgress(const QString& key)
{
    const auto followed = m_downloads.find(key);
    if (followed == m_downloads.end())
        return;
    const std::optional<MediaCache::DownloadProgress> progress = m_cache.downloadProgress(key);
    if (!progress)
        return;
    const qint64 now = m_clock.monotonicMs();
    if (now - followed->startedMs < kLongAfterMs)
        return;
    const int tenth = progress->expected > 0 ? int(progress->received * 10 / progress->expected) : 0;
    const bool nextTenth = progress->expected > 0 && tenth > followed->lastTenth;
    // The first line of a long download comes at once; after it, a new tenth or the reminder.
    if (followed->written && !nextTenth && now - followed->lastLineMs < kReminderMs)
        return;
    Log::write(u"MediaCache V2", QStringLiteral("Downloading ") + key + QStringLiteral(": ") +
                                     amount(progress->received, progress->expected));
    followed->lastLineMs = now;
    // Holds the tenth just logged, so a jump from 2 to 5 gives one line, not three, and the next
    // is due at 6 or at the reminder.
    followed->lastTenth = tenth;
    followed->written = true;
}
