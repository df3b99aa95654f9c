#include "adapters/StorageDiskSpace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

StorageDiskSpace::StorageDiskSpace(QString path)
    : m_path(std::move(path)) {
    if (m_path.isEmpty())
        m_path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

std::optional<double> StorageDiskSpace::freeMegabytes() const {
    // The data directory may not exist before the first download; its nearest existing parent sits on
    // the same volume in practice.
    QString path = QFileInfo(m_path).absoluteFilePath();
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return std::nullopt;
        path = parent;
    }
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() < 0)
        return std::nullopt;
    return static_cast<double>(storage.bytesAvailable()) / (1024.0 * 1024.0);
}
