#pragma once

#include "cache/HttpHeaders.h"
#include "cache/MediaDownload.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

class Clock;
class ClockTimer;
class QNetworkAccessManager;

// The download of an update package into its spool file, as a job that ends once with `finished` and
// then deletes itself. What is already in the file is kept: with range resume the download asks for the
// rest, piece by piece, so a cut (or a restart of the player) loses at most the piece under way. Each
// piece is a MediaDownload, with its time-outs, redirect rules and free-space floor.
//
// A server that ignores the range and sends the whole body gets it written afresh. The job never
// accepts more than the release's size, or the limit when the release names none, and stops at its
// deadline: a server that sends for ever is cut off either way.
class PackageDownload : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPieceBytes = 1024 * 1024;

    struct Settings {
        QUrl url;
        HttpHeaders headers;
        // The spool file; "<path>.part" holds the piece under way.
        QString path;
        std::optional<qint64> expectedSize;
        bool rangeResume = true;
        // For a release that names no size.
        qint64 maxBytes = 0;
        std::function<std::optional<qint64>()> freeBytes;
        qint64 freeSpaceFloorBytes = 0;
        MediaDownload::Timeouts timeouts;
        // From start to the last byte; 0: none.
        qint64 deadlineMs = 0;
        qint64 pieceBytes = kPieceBytes;
    };
    enum class Failure { None, Network, TooLarge, NoSpace, TimedOut, Storage, Cancelled };

    PackageDownload(Clock& clock, Settings settings, QObject* parent = nullptr);
    ~PackageDownload() override;

    void start(QNetworkAccessManager& network);
    void cancel();

    [[nodiscard]] bool succeeded() const { return m_finished && m_failure == Failure::None; }
    [[nodiscard]] Failure failure() const { return m_failure; }
    [[nodiscard]] const QString& errorText() const { return m_error; }
    // Bytes in the spool file (and of the piece under way while it runs).
    [[nodiscard]] qint64 bytesReceived() const;
    // The whole size when it is known: the release's, or learnt from the server.
    [[nodiscard]] std::optional<qint64> totalBytes() const { return m_total; }

signals:
    void progressed();
    void finished();

private:
    void requestPiece();
    void onPieceFinished(MediaDownload* piece, qint64 asked);
    [[nodiscard]] bool appendPiece(qint64& added);
    [[nodiscard]] bool replaceWithPiece();
    [[nodiscard]] qint64 limitBytes() const;
    void fail(Failure failure, const QString& error);
    void succeed();
    void finish();
    [[nodiscard]] QString piecePath() const { return m_settings.path + QStringLiteral(".part"); }

    Clock& m_clock;
    Settings m_settings;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<MediaDownload> m_piece;
    ClockTimer* m_deadline;
    ClockTimer* m_progressTimer;
    qint64 m_stored = 0;
    std::optional<qint64> m_total;
    Failure m_failure = Failure::None;
    QString m_error;
    bool m_finished = false;
};
