#pragma once

#include "platform/PackageTool.h"

// The player's questions to Debian's package tools (dpkg-deb, dpkg), each a direct start of the program
// with a fixed argument vector, the file path last after "--".
class DpkgPackageTool : public PackageTool {
public:
    [[nodiscard]] std::optional<Fields> readFields(const QString& path) const override;
    [[nodiscard]] QString machineArchitecture() const override;
    [[nodiscard]] std::optional<int> compareVersions(const QString& a, const QString& b) const override;

private:
    mutable QString m_architecture;
};
