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
        m_key = key;
        m_startedMs = m_lastLineMs = m_clock.monotonicMs();
        m_lastTenth = 0;
        m_written = false;
    });
    connect(&cache, &MediaCache::downloadProgressed, this, &DownloadProgressLog::onProgress);
    connect(&cache, &MediaCache::downloadEnded, this, [this] { m_key.clear(); });
}

QString DownloadProgressLog::amount(qint64 received, qint64 expected)
{
    const auto megabytes = [](qint64 bytes) { return QString::number(double(bytes) / 1048576.0, 'f', 1); };
    if (expected <= 0)
        return megabytes(received) + QStringLiteral(" MB");
    return QStringLiteral("%1 of %2 MB (%3%)")
        .arg(megabytes(received), megabytes(expected))
        .arg(int(received * 100 / expected));
}

void DownloadProgressLog::onProgress(const QString& key)
{
    if (key != m_key)
        return;
    const std::optional<MediaCache::DownloadProgress> progress = m_cache.currentDownload();
    if (!progress)
        return;
    const qint64 now = m_clock.monotonicMs();
    if (now - m_startedMs < kLongAfterMs)
        return;
    const int tenth = progress->expected > 0 ? int(progress->received * 10 / progress->expected) : 0;
    const bool nextTenth = progress->expected > 0 && tenth > m_lastTenth;
    // The first line of a long download comes at once; after it, a new tenth or the reminder.
    if (m_written && !nextTenth && now - m_lastLineMs < kReminderMs)
        return;
    Log::write(u"MediaCache V2", QStringLiteral("Downloading ") + key + QStringLiteral(": ") +
                                     amount(progress->received, progress->expected));
    m_lastLineMs = now;
    m_lastTenth = tenth;
    m_written = true;
}
