#pragma once

#include <optional>

// Free space on the volume that holds the application's data.
class DiskSpace {
public:
    virtual ~DiskSpace() = default;

    [[nodiscard]] virtual std::optional<double> freeMegabytes() const = 0;
};
