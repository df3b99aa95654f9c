#pragma once

#include "platform/DiskSpace.h"

#include <QString>

// Free space, in megabytes, on the volume holding the application's data (where the media cache
// grows), or on the volume of the path given.
class StorageDiskSpace : public DiskSpace {
public:
    explicit StorageDiskSpace(QString path = {});

    [[nodiscard]] std::optional<double> freeMegabytes() const override;

private:
    QString m_path;
};
