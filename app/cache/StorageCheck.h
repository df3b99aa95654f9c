#pragma once

#include "cache/StorageLocations.h"

#include <QList>
#include <QString>
#include <optional>

// Whether the player can write where it keeps its media (the data folder) and its other caches. A
// read-only volume or a folder of another owner would otherwise only show as media that never stay:
// offline play quietly lost.
class StorageCheck {
public:
    struct Problem {
        QString folder;
        QString error;
    };

    // Each folder of `locations` that cannot be made or written; empty when all is well.
    [[nodiscard]] static QList<Problem> check(const StorageLocations& locations);
    // Makes the folder if needed and writes and removes a small file in it; the error when that fails.
    [[nodiscard]] static std::optional<QString> probe(const QString& folder);
};
