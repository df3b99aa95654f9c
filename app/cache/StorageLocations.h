#pragma once

#include <QString>

// The two folders that belong to the player alone: its data folder, which holds the media cache, and its
// own cache folder, which holds the image loader's disk cache. Clearing the storage empties both, so
// neither may ever be a shared folder such as /tmp or the home directory.
struct StorageLocations {
    QString applicationSupport;
    QString temporary;

    // The application's data folder (AppDataLocation) and its cache folder (CacheLocation); an entry is
    // empty when the platform names none.
    [[nodiscard]] static StorageLocations standard();
};
