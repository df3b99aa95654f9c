#include "cache/StorageLocations.h"

#include <QStandardPaths>

StorageLocations StorageLocations::standard()
{
    StorageLocations locations;
    locations.applicationSupport = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    locations.temporary = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return locations;
}
