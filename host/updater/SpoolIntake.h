#pragma once

#include <QString>

// Takes a package handed over as an open file into the helper's own spool folder: only a regular file,
// of the announced size and within the limit, copied byte for byte while its SHA-256 is computed. What
// the helper checks and installs afterwards is its own copy, which nobody else can change.
namespace SpoolIntake {

struct Result {
    bool ok = false;
    QString code;
    QString message;
    QString sha256;
    qint64 size = 0;
};

[[nodiscard]] Result take(int fd, const QString& target, qint64 expectedSize, qint64 maxBytes);

} // namespace SpoolIntake
