#pragma once

#include "media/video/ReopenBackoff.h"

#include <QObject>
#include <QString>

class Clock;
class ClockTimer;
class MediaCache;

// When a video view that could not open its video tries again, for the full-screen view and the zones
// alike. Two occasions, whichever comes first: the video's file arrives in the media cache (a stream
// that could not be opened, e.g. from a server that cannot seek, waits for the download), and the end
// of a growing wait (ReopenBackoff) for a stream that played before and then did not open again (its
// server away for a while) or a live stream. A cached file that does not open is not tried by the
// clock: waiting does not mend it. The view hears reopenDue and opens the video again; one attempt is
// pending at most, and starting a new load cancels it.
class VideoReopener : public QObject {
    Q_OBJECT
public:
    // `spread` spreads the backoff's waits (exact without a random source).
    VideoReopener(MediaCache& cache, Clock& clock, RetrySpread spread = {}, QObject* parent = nullptr);
    ~VideoReopener() override;

    // The open of `key` (a cache key) failed, `streamed` from the network rather than from the cached
    // file. A stream waits for its file and, when it played before, is also tried again after the next
    // wait of the backoff, which is returned (0 when the clock brings no attempt).
    int openFailed(const QString& key, bool streamed);

    // Opens again once the file of `key` is in the cache; at once when it got there while the stream
    // was being opened.
    void awaitFile(const QString& key);
    // Opens again after the next wait of the backoff; returns that wait in milliseconds.
    int retryLater();

    // The video opened and plays from now on.
    void notePlaying();

    // Nothing pending any more (a new load begins); the waits so far are remembered.
    void cancel();
    // Another video: also the waits start from the shortest again.
    void reset();

signals:
    void reopenDue();

private:
    void fire();

    MediaCache& m_cache;
    Clock& m_clock;
    ClockTimer* m_timer;
    ReopenBackoff m_backoff;
    QString m_awaitedKey;
    // Raised by cancel: a queued "already cached" answer of an earlier wait is dropped.
    quint64 m_round = 0;
    bool m_hasPlayed = false;
};
