#pragma once

#include "platform/PackageTool.h"
#include "server/UpdateInstallRequest.h"
#include "update/UpdateFailure.h"

#include <QString>
#include <optional>

// The rules an update package must pass before it is handed to the install helper: first the release
// itself (a checksum, a download address of the server's own origin, a size within the limit), then
// the downloaded file (its size, its SHA-256, and the package's own control fields: this player's
// package name, this machine's architecture, the build the release promised, newer than the one
// running).
namespace PackageCheck {

struct Expectation {
    // The system package of the player ("velquor") and its version now running ("1.0.0-5").
    QString packageName;
    QString runningVersion;
    QString architecture;
};

struct Downloaded {
    qint64 size = 0;
    QString sha256;
    std::optional<PackageTool::Fields> fields;
};

// A SHA-256 as the server writes it: 64 hex digits, any case.
[[nodiscard]] bool isSha256(const QString& text);
// The build number of a package version: what follows its last '-' ("1.0.0-7" -> 7).
[[nodiscard]] std::optional<qint64> buildOf(const QString& version);

// Before anything is downloaded. The address must be of the server's origin (scheme, host, port):
// redirects from there may lead to the server's storage elsewhere, which the checksum covers.
[[nodiscard]] std::optional<UpdateFailure> checkRelease(const UpdateInstallRequest& request,
                                                        const QString& serverBaseUrl, qint64 maxBytes);
// After the download.
[[nodiscard]] std::optional<UpdateFailure> checkDownloaded(const UpdateInstallRequest& request,
                                                           const Downloaded& file,
                                                           const Expectation& expected,
                                                           const PackageTool& tool);

} // namespace PackageCheck
