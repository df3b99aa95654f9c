#pragma once

#include <QObject>
#include <QString>

class Clock;
class MediaCache;

// Progress lines for long media downloads, so an operator watching a large video come in sees it move:
// nothing for a download shorter than kLongAfterMs, then a line each time another tenth has arrived,
// or kReminderMs after the last line when the length is unknown or the tenth is slow to come.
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

    MediaCache& m_cache;
    Clock& m_clock;
    QString m_key;
    qint64 m_startedMs = 0;
    qint64 m_lastLineMs = 0;
    int m_lastTenth = 0;
    bool m_written = false;
};
