#pragma once

#include "platform/PackageInfo.h"

// Package facts baked in at build time: a desktop build has no package manager record to ask.
class BuildPackageInfo : public PackageInfo {
public:
    [[nodiscard]] std::optional<Facts> read() const override;
};
