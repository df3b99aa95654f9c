/*
 * Answers with the figure a test has set; an empty optional means no answer.
 */
#pragma once

#include "platform/DiskSpace.h"

class FakeDiskSpace : public DiskSpace {
public:
    [[nodiscard]] std::optional<double> freeMegabytes() const override { return megabytes; }

    std::optional<double> megabytes = 1536.0;
};
