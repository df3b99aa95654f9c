#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class Clock;
class MediaCache;

// Progress lines for long media downloads, so an operator watching a large video come in sees it move:
// nothing for a download shorter than kLongAfterMs, then a line each time another tenth has arrived,
// or kReminderMs after the last line when the length is unknown or the tenth is slow to come. Each
// download under way is followed on its own (long ones go on in the background beside the queue).
class DownloadProgressLog : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLongAfterMs = 10000;
    static constexpr qint64 kReminderMs = 30000;

    DownloadProgressLog(MediaCache& cache, Clock& clock, QObject* parent = nullptr);

    // "12.5 of 80.0 MB (15%)", or "12.5 MB" without a known length.
    [[nodiscard]] static QString amount(qint64 received, qint64 expected);

private:
    void onProgress(const QString& key);

    struct Followed {
        qint64 startedMs = 0;
        qint64 lastLineMs = 0;
        int lastTenth = 0;
        bool written = false;
    };

    MediaCache& m_cache;
    Clock& m_clock;
    QHash<QString, Followed> m_downloads;
};
