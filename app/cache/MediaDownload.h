#pragma once

#include "cache/HttpHeaders.h"

#include <QByteArray>
#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

class Clock;
class ClockTimer;
class QNetworkAccessManager;

// One HTTP GET of a media file, as a small job that ends exactly once with `finished` and then deletes
// itself (read the result in the slot). The body goes either straight to a file, chunk by chunk as it
// arrives, so a large video never sits in memory, or into a bounded memory buffer for pictures.
//
// Time-outs run on the Clock: the connect time-out from the start until the request is on the wire, the
// receive time-out whenever no byte of the answer has arrived for that long.
//
// Redirects are followed here rather than by Qt, so that the "Authorization" header is dropped when a
// hop leaves the origin it was meant for, and never from https to http.
//
// The receive time-out only catches silence; a body that never ends is stopped by the byte limit and,
// for a file sink, by the free-space floor.
//
// A download may be slowed to a read rate: what is not read waits in the connection, so the server is
// held back by TCP itself and the line is left to other downloads, while the connection stays alive.
class MediaDownload : public QObject {
    Q_OBJECT
public:
    struct Timeouts {
        int connectMs = 30000;
        int receiveMs = 180000;
    };
    struct FileLimits {
        // For an answer that announces no length; one that does may not send more than it announced.
        // -1: none.
        qint64 maxBytes = -1;
        // Free space, in bytes, of the volume the file is written to; nothing when it cannot be told.
        std::function<std::optional<qint64>()> freeBytes;
        // The download stops, and its file goes, before free space would fall below this.
        qint64 freeSpaceFloorBytes = 0;
    };
    static constexpr int kMaxRedirects = 10;
    // How often a slowed download takes its next share of bytes.
    static constexpr int kRateTickMs = 250;

    MediaDownload(Clock& clock, QUrl url, HttpHeaders headers, Timeouts timeouts, QObject* parent = nullptr);
    ~MediaDownload() override;

    // Choose one sink before start(). A failed download removes its file.
    void setFileSink(const QString& path) { m_filePath = path; }
    void setFileSink(const QString& path, FileLimits limits)
    {
        m_filePath = path;
        m_limits = std::move(limits);
    }
    void setMemorySink(qint64 maxBytes) { m_memoryLimit = maxBytes; }
    // For clients with a disk cache (the image loader); the media cache has none.
    void setPreferCache(bool prefer) { m_preferCache = prefer; }

    // At most this many body bytes a second are read from now on; -1 (the default): as fast as they come.
    // What has arrived once the answer is complete is read whole.
    void setReadRate(qint64 bytesPerSecond);

    void start(QNetworkAccessManager& network);
    // Ends the download now as failed ("cancelled"); nothing happens once it has finished.
    void cancel();

    [[nodiscard]] bool isFinished() const { return m_finished; }
    // A status in 200..299 with the whole body received and stored.
    [[nodiscard]] bool succeeded() const { return m_finished && m_error.isEmpty(); }
    [[nodiscard]] const QString& errorText() const { return m_error; }
    // Failed because the file would have passed its limits: more bytes than allowed, or the volume's
    // free space down to its floor.
    [[nodiscard]] bool stoppedAtLimit() const { return m_stoppedAtLimit; }
    // 0 when no HTTP status arrived.
    [[nodiscard]] int statusCode() const { return m_status; }
    // The Content-Type header as received; several headers of that name arrive joined by ", ".
    [[nodiscard]] const QByteArray& contentType() const { return m_contentType; }
    [[nodiscard]] const QByteArray& body() const { return m_body; }
    // Body bytes kept so far (in the file or in memory).
    [[nodiscard]] qint64 bytesReceived() const { return m_received; }
    // The body's length as the answer announced it; -1 when it did not (or not yet).
    [[nodiscard]] qint64 bytesExpected() const { return m_announced; }

signals:
    void finished();
    // More of the body is stored.
    void progressed();

private:
    void sendHop();
    void onReadyRead();
    // Reads what has arrived, within the read rate unless `whole`.
    void readBody(bool whole);
    void onRateTick();
    void onReplyFinished();
    void fail(const QString& error);
    void failAtLimit(const QString& error);
    void succeed();
    void finish();
    void releaseReply(bool abort);
    [[nodiscard]] bool openSink();
    [[nodiscard]] bool resetSink();
    [[nodiscard]] bool isRedirect() const;
    [[nodiscard]] bool followRedirect(QString& error);
    // Sets the byte limit from the answer's headers; false (and the download failed) when the
    // announced body cannot fit above the free-space floor.
    [[nodiscard]] bool applyAnnouncedLength(const QNetworkReply& reply);
    // False (and the download failed) when `more` bytes would break the byte limit or the floor.
    [[nodiscard]] bool admit(qint64 more);
    [[nodiscard]] std::optional<qint64> headroom() const;
    [[nodiscard]] bool writeWhole(const char* data, qint64 size);

    QUrl m_url;
    HttpHeaders m_headers;
    Timeouts m_timeouts;
    ClockTimer* m_connectTimer;
    ClockTimer* m_receiveTimer;
    ClockTimer* m_rateTimer;
    QNetworkAccessManager* m_network = nullptr;
    // Guarded: the reply belongs to its network manager, which may be destroyed first.
    QPointer<QNetworkReply> m_reply;
    int m_hops = 0;

    QString m_filePath;
    QFile m_file;
    qint64 m_memoryLimit = -1;
    bool m_preferCache = false;
    QByteArray m_body;
    FileLimits m_limits;
    qint64 m_byteLimit = -1;
    bool m_lengthChecked = false;
    qint64 m_announced = -1;
    qint64 m_received = 0;
    // Bytes that may still be written before free space is asked again.
    qint64 m_spaceBudget = 0;
    qint64 m_readRate = -1;
    // Bytes that a slowed download may still read before the next tick.
    qint64 m_rateAllowance = 0;

    QString m_error;
    bool m_stoppedAtLimit = false;
    bool m_finished = false;
    int m_status = 0;
    QByteArray m_contentType;
};
