/*
 * Fetches the package in pieces, each into a separate .part file that is appended to the spool
 * file once complete. start() measures what the spool holds, requestPiece() asks for the next
 * range, and onPieceFinished() stores it and asks again until the size is reached, a piece comes
 * short or an error ends the job. m_stored must follow the spool file's length, because the next
 * range starts there. Every end passes through finish(), which reports once.
 */
#include "update/PackageDownload.h"

#include "platform/ClockTimer.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <array>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int kProgressIntervalMs = 500;
constexpr qint64 kCopyBytes = 64 * 1024;

// flush() only hands Qt's buffer to the system; fdatasync() then waits until the data is on the
// disk.
bool syncToDisk(QFile& file)
{
    bool synced = file.flush();
#ifdef Q_OS_UNIX
    synced = synced && ::fdatasync(file.handle()) == 0;
#endif
    return synced;
}

} // namespace

PackageDownload::PackageDownload(Clock& clock, Settings settings, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_settings(std::move(settings))
    , m_deadline(new ClockTimer(clock, this))
    , m_progressTimer(new ClockTimer(clock, this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &ClockTimer::timeout, this, [this] {
        fail(Failure::TimedOut,
             QStringLiteral("The download did not end within %1 s").arg(m_settings.deadlineMs / 1000));
    });
    m_progressTimer->setInterval(kProgressIntervalMs);
    connect(m_progressTimer, &ClockTimer::timeout, this, &PackageDownload::progressed);
    m_total = m_settings.expectedSize;
}

PackageDownload::~PackageDownload()
{
    // A piece still running removes its own partial file; the spool file stays for the next attempt.
    delete m_piece.data();
}

qint64 PackageDownload::limitBytes() const
{
    return m_settings.expectedSize ? *m_settings.expectedSize : m_settings.maxBytes;
}

qint64 PackageDownload::bytesReceived() const
{
    return m_stored + (m_piece ? m_piece->bytesReceived() : 0);
}

void PackageDownload::start(QNetworkAccessManager& network)
{
    if (m_network || m_finished)
        return;
    m_network = &network;
    const QFileInfo existing(m_settings.path);
    m_stored = existing.exists() ? existing.size() : 0;
    // A file longer than the limit cannot be the start of this package, so it is emptied. Exactly
    // at the limit it stays.
    const bool keep = m_settings.rangeResume && m_stored <= limitBytes();
    if (!keep && m_stored > 0) {
        QFile::resize(m_settings.path, 0);
        m_stored = 0;
    }
    // m_stored does not count a .part left by an earlier run, so that file goes.
    QFile::remove(piecePath());
    if (m_settings.deadlineMs > 0)
        m_deadline->start(int(std::min<qint64>(m_settings.deadlineMs, std::numeric_limits<int>::max())));
    m_progressTimer->start();
    // Queued, so that start() returns before `finished` is emitted.
    if (m_settings.expectedSize && m_stored == *m_settings.expectedSize) {
        // Everything arrived before; the checks decide whether it is the right file.
        QMetaObject::invokeMethod(this, &PackageDownload::succeed, Qt::QueuedConnection);
        return;
    }
    requestPiece();
}

void PackageDownload::cancel()
{
    if (!m_finished)
        fail(Failure::Cancelled, QStringLiteral("The download was cancelled"));
}

void PackageDownload::requestPiece()
{
    // Without a release size, one byte beyond the limit is asked for: a server that has it sends too
    // much, one that has not answers that the range is past the end.
    const qint64 limit = limitBytes() + (m_settings.expectedSize ? 0 : 1);
    // With a size of 2500000 and 2097152 bytes held, a piece of 1048576 is cut to the remaining
    // 402848 and the header reads bytes=2097152-2499999, as both ends of a range are inclusive.
    // Without range resume the whole limit is asked for at once.
    const qint64 asked = m_settings.rangeResume ? std::min(m_settings.pieceBytes, limit - m_stored) : limit;
    HttpHeaders headers = m_settings.headers;
    if (m_settings.rangeResume)
        headers.append({QByteArrayLiteral("Range"), QByteArrayLiteral("bytes=") +
                                                        QByteArray::number(m_stored) + u'-' +
                                                        QByteArray::number(m_stored + asked - 1)});
    auto* piece = new MediaDownload(m_clock, m_settings.url, headers, m_settings.timeouts, this);
    // The floor stays the cache's; above it no piece may bring more than was asked for.
    MediaDownload::FileLimits limits;
    limits.maxBytes = asked;
    limits.freeSpaceFloorBytes = m_settings.freeSpaceFloorBytes;
    limits.freeBytes = [source = m_settings.freeBytes, floor = m_settings.freeSpaceFloorBytes,
                        asked]() -> std::optional<qint64> {
        // The free space shown to the piece is capped at the floor plus the piece. With a floor of
        // 100 and 10 asked, a real 500 reads as 110, while a real 104 stays 104.
        const std::optional<qint64> real = source ? source() : std::nullopt;
        return real ? std::min(*real, floor + asked) : floor + asked;
    };
    piece->setFileSink(piecePath(), std::move(limits));
    m_piece = piece;
    connect(piece, &MediaDownload::finished, this, [this, piece, asked] { onPieceFinished(piece, asked); });
    piece->start(*m_network);
}

void PackageDownload::onPieceFinished(MediaDownload* piece, qint64 asked)
{
    // Cleared before m_stored grows, or bytesReceived() would count the piece twice.
    m_piece.clear();
    if (m_finished)
        return;
    const int status = piece->statusCode();
    if (!piece->succeeded()) {
        if (status == 416 && m_settings.rangeResume && m_stored > 0) {
            // Nothing past what we hold: the file is whole (or wrong, which the checks find).
            m_total = m_stored;
            succeed();
            return;
        }
        const QString& text = piece->errorText();
        const bool overLimit = piece->stoppedAtLimit();
        const std::optional<qint64> free = m_settings.freeBytes ? m_settings.freeBytes() : std::nullopt;
        // Both a full disk and an oversized body stop a piece at its limit; the real free space
        // tells them apart. An unknown figure counts as enough space.
        const bool diskIsShort = free && *free - m_settings.freeSpaceFloorBytes < asked;
        // Turning rangeResume off is what makes this happen once: a second overrun takes the next
        // branch.
        if (overLimit && !diskIsShort && m_settings.rangeResume) {
            // More than the piece asked for: a server that ignores ranges and sends the whole body.
            // Once, the whole body is taken instead, up to the release's size.
            m_settings.rangeResume = false;
            QFile::resize(m_settings.path, 0);
            m_stored = 0;
            requestPiece();
            return;
        }
        if (overLimit && !diskIsShort) {
            QFile::remove(m_settings.path);
            m_stored = 0;
            fail(Failure::TooLarge,
                 QStringLiteral("The server sent more than the %1 bytes of the release").arg(limitBytes()));
        } else if (overLimit) {
            fail(Failure::NoSpace, text);
        } else {
            fail(Failure::Network, text);
        }
        return;
    }

    // A 200 answers with the whole body even when a range was asked for, so it replaces the spool
    // file; appending it would repeat the first bytes.
    const bool whole = status == 200 || !m_settings.rangeResume;
    qint64 added = 0;
    if (whole ? !replaceWithPiece() : !appendPiece(added)) {
        fail(Failure::Storage, QStringLiteral("Could not write the spool file"));
        return;
    }
    if (whole) {
        m_stored = QFileInfo(m_settings.path).size();
        if (!m_settings.expectedSize && m_stored > m_settings.maxBytes) {
            QFile::remove(m_settings.path);
            m_stored = 0;
            fail(Failure::TooLarge, QStringLiteral("The server sent more than the %1 bytes of the limit")
                                        .arg(m_settings.maxBytes));
            return;
        }
        m_total = m_stored;
        succeed();
        return;
    }
    m_stored += added;
    emit progressed();
    if (!m_settings.expectedSize && m_stored > m_settings.maxBytes) {
        QFile::remove(m_settings.path);
        m_stored = 0;
        fail(Failure::TooLarge,
             QStringLiteral("The server sent more than the %1 bytes of the limit").arg(m_settings.maxBytes));
        return;
    }
    // A short piece is the end of the file. Without a size and with a maxBytes of 3000 already
    // held, one more byte is asked for: 416 ends the job well, a byte makes it TooLarge.
    if (added < asked || (m_settings.expectedSize && m_stored >= *m_settings.expectedSize)) {
        m_total = m_stored;
        succeed();
        return;
    }
    requestPiece();
}

bool PackageDownload::appendPiece(qint64& added)
{
    QFile piece(piecePath());
    QFile target(m_settings.path);
    if (!piece.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    std::array<char, kCopyBytes> buffer{};
    added = 0;
    while (true) {
        const qint64 n = piece.read(buffer.data(), kCopyBytes);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (target.write(buffer.data(), n) != n)
            return false;
        added += n;
    }
    // What the spool file holds is on disk before the piece goes: a resume trusts the file's length.
    const bool synced = syncToDisk(target);
    piece.close();
    piece.remove();
    return synced;
}

bool PackageDownload::replaceWithPiece()
{
    // QFile::rename() does not overwrite, so the old spool file goes first.
    QFile::remove(m_settings.path);
    return QFile::rename(piecePath(), m_settings.path);
}

void PackageDownload::fail(Failure failure, const QString& error)
{
    if (m_finished)
        return;
    m_failure = failure;
    m_error = error.isEmpty() ? QStringLiteral("Download failed") : error;
    if (MediaDownload* piece = m_piece.data()) {
        m_piece.clear();
        // cancel() could otherwise come back through onPieceFinished() while the job is ending.
        disconnect(piece, nullptr, this, nullptr);
        piece->cancel();
    }
    finish();
}

void PackageDownload::succeed()
{
    // A success queued by start() may arrive after a cancel or the deadline.
    if (m_finished)
        return;
    finish();
}

void PackageDownload::finish()
{
    // Set before the signal, since succeeded() reads it; deleteLater() leaves the object readable
    // for the receivers of `finished`.
    m_finished = true;
    m_deadline->stop();
    m_progressTimer->stop();
    emit finished();
    deleteLater();
}
