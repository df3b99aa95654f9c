#pragma once

#include <QString>
#include <optional>

// The system's package tool, as far as the player asks it anything: what a package file says of
// itself, the machine's architecture and the order of two versions. It only reads; installing is the
// privileged helper's business.
class PackageTool {
public:
    struct Fields {
        QString package;
        QString version;
        QString architecture;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    virtual ~PackageTool() = default;

    // The control fields of a package file; nothing when the file is not a package.
    [[nodiscard]] virtual std::optional<Fields> readFields(const QString& path) const = 0;
    // The architecture packages are built for on this machine ("amd64"); empty when it cannot be told.
    [[nodiscard]] virtual QString machineArchitecture() const = 0;
    // Below 0, 0 or above 0 as `a` is older than, equal to or newer than `b`; nothing when either is
    // not a version.
    [[nodiscard]] virtual std::optional<int> compareVersions(const QString& a, const QString& b) const = 0;
};
