#pragma once

#include <QString>
#include <optional>

// One request line to the install helper, read strictly: a request names what it wants and nothing
// else. An install request never names a file: the package arrives as an open file descriptor beside
// the line, and the helper copies it into its own spool folder.
struct UpdaterRequest {
    enum class Kind { Install, Status, Started, Ready };

    Kind kind = Kind::Status;
    qint64 operationId = 0;
    qint64 releaseId = 0;
    qint64 targetBuild = 0;
    QString sha256;
    qint64 sizeBytes = 0;
    // For started and ready: the build that says so.
    qint64 build = 0;

    // Nothing, with `error` set, for a line that is not a well-formed request.
    [[nodiscard]] static std::optional<UpdaterRequest> parse(const QByteArray& line, QString& error);
};
