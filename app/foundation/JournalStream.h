#pragma once

#include <QByteArray>

// Whether a file descriptor is the stream systemd connected to the journal. systemd names that stream
// in JOURNAL_STREAM as "device:inode"; a descriptor that still is that file (not redirected since, not a
// terminal) may carry the "<N>" priority prefixes of sd-daemon.
class JournalStream {
public:
    [[nodiscard]] static bool matches(const QByteArray& journalStream, int fd);
    // Standard error against the process's JOURNAL_STREAM, asked once.
    [[nodiscard]] static bool isStandardError();
};
