/*
 * Copies an already opened file to a path of the helper's own and hashes the bytes on the way, so
 * the digest describes exactly what was written. The checks of type and size come before the
 * target path is touched. After that a failed read, write or sync removes the partial copy. A
 * refusal carries a code and a message, a success the hex digest and the byte count.
 */
#include "SpoolIntake.h"

#include <QCryptographicHash>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace SpoolIntake {

namespace {
Result refuse(const QString& code, const QString& message)
{
    return {false, code, message, QString(), 0};
}
} // namespace

Result take(int fd, const QString& target, qint64 expectedSize, qint64 maxBytes)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return refuse(QStringLiteral("BAD_FILE"), QStringLiteral("the handed file cannot be examined"));
    // A pipe, a device or a socket could be endless or change under us.
    if (!S_ISREG(status.st_mode))
        return refuse(QStringLiteral("NOT_A_REGULAR_FILE"),
                      QStringLiteral("the handed file is not a regular file"));
    // The limit is held against the announced size, and the next test ties the real size to it, so
    // the two together bound the file.
    if (expectedSize > maxBytes)
        return refuse(QStringLiteral("TOO_LARGE"), QStringLiteral("the package is larger than the limit"));
    if (qint64(status.st_size) != expectedSize)
        return refuse(QStringLiteral("SIZE_MISMATCH"),
                      QStringLiteral("the file has %1 bytes, the request says %2")
                          .arg(status.st_size)
                          .arg(expectedSize));

    const QByteArray path = QFile::encodeName(target);
    ::unlink(path.constData());
    // O_EXCL makes the open fail if something reappears at the path after the unlink.
    const int out = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return refuse(QStringLiteral("SPOOL_ERROR"), QStringLiteral("the spool file cannot be made"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(256 * 1024);
    qint64 copied = 0;
    bool failed = false;
    while (copied < expectedSize) {
        // The last read is capped: 600000 bytes are read as 262144, 262144 and 75712, and bytes
        // appended meanwhile are left out.
        const size_t want = size_t(std::min<qint64>(qint64(buffer.size()), expectedSize - copied));
        // pread takes its offset from copied, so the position of the descriptor, which its sender
        // may have moved, does not matter.
        const ssize_t n = ::pread(fd, buffer.data(), want, off_t(copied));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed = true; // shorter than it said: changed while we read
            break;
        }
        hash.addData(QByteArrayView(buffer.data(), n));
        // write may take fewer bytes than offered, so the rest of the chunk is offered again.
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer.data() + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ::close(out);
                ::unlink(path.constData());
                return refuse(QStringLiteral("SPOOL_ERROR"),
                              QStringLiteral("the spool file cannot be written"));
            }
            written += w;
        }
        copied += n;
    }
    const bool synced = ::fsync(out) == 0;
    ::close(out);
    if (failed || !synced) {
        ::unlink(path.constData());
        return failed
                   ? refuse(QStringLiteral("SIZE_MISMATCH"), QStringLiteral("the file ended before its size"))
                   : refuse(QStringLiteral("SPOOL_ERROR"),
                            QStringLiteral("the spool file cannot be written"));
    }
    return {true, QString(), QString(), QString::fromLatin1(hash.result().toHex()), copied};
}

} // namespace SpoolIntake
