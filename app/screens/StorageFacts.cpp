#include "screens/StorageFacts.h"

#include "cache/MediaCache.h"
#include "cache/StorageCheck.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

// A size inside Arabic text keeps its own left-to-right order ("2.5 MB", not "MB 2.5").
QString isolated(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace

StorageFacts::StorageFacts(MediaCache& cache, StorageLocations locations, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_cache(cache)
    , m_locations(std::move(locations))
    , m_clock(clock)
{
    connect(&cache, &MediaCache::downloadStarted, this, [this] { updateDownload(true); });
    connect(&cache, &MediaCache::downloadProgressed, this, [this] { updateDownload(false); });
    connect(&cache, &MediaCache::downloadEnded, this, [this] {
        updateDownload(true);
        refresh();
    });
    connect(&cache, &MediaCache::storageCleared, this, &StorageFacts::refresh);
    refresh();
    updateDownload(true);
}

void StorageFacts::refresh()
{
    const QList<StorageCheck::Problem> problems = StorageCheck::check(m_locations);
    QString problem;
    if (!problems.isEmpty())
        problem = problems.constFirst().folder + QStringLiteral(" (") + problems.constFirst().error + u')';

    int files = 0;
    qint64 bytes = 0;
    const QString directory = m_cache.directory();
    if (!directory.isEmpty()) {
        const QFileInfoList entries = QDir(directory).entryInfoList({QStringLiteral("media_*")}, QDir::Files);
        for (const QFileInfo& info : entries) {
            if (info.fileName().endsWith(u".tmp"))
                continue;
            ++files;
            bytes += info.size();
        }
    }
    if (problem == m_problem && files == m_files && bytes == m_bytes)
        return;
    m_problem = problem;
    m_files = files;
    m_bytes = bytes;
    emit storageChanged();
}

QString StorageFacts::storageText() const
{
    if (m_problem.isEmpty())
        return QStringLiteral("قابلة للكتابة");
    return QStringLiteral("تعذرت الكتابة، لا عرض دون اتصال: ") + isolated(m_problem);
}

QString StorageFacts::cachedText() const
{
    return QStringLiteral("%1 ملف • %2").arg(m_files).arg(isolated(megabytes(m_bytes)));
}

QString StorageFacts::downloadLine(const QString& key, qint64 received, qint64 expected)
{
    const QString name = QUrl(key).fileName();
    QString line = (name.isEmpty() ? key : name) + QStringLiteral(" — ");
    if (expected > 0)
        line += QStringLiteral("%1 / %2 (%3%)")
                    .arg(QString::number(double(received) / 1048576.0, 'f', 1), megabytes(expected))
                    .arg(int(received * 100 / expected));
    else
        line += megabytes(received);
    return line;
}

void StorageFacts::updateDownload(bool force)
{
    const qint64 now = m_clock.monotonicMs();
    if (!force && m_drawnAtMs >= 0 && now - m_drawnAtMs < kRedrawMs)
        return;
    const std::optional<MediaCache::DownloadProgress> progress = m_cache.currentDownload();
    const QString text =
        progress ? downloadLine(progress->key, progress->received, progress->expected) : QString();
    m_drawnAtMs = now;
    if (text == m_downloadText)
        return;
    m_downloadText = text;
    emit downloadChanged();
}
