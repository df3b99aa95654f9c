#include "cache/StorageCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

std::optional<QString> StorageCheck::probe(const QString& folder)
{
    if (folder.isEmpty())
        return QStringLiteral("the system names no such folder");
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return QStringLiteral("cannot be created");
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (!file.open())
        return file.errorString();
    if (file.write("x", 1) != 1 || !file.flush())
        return file.errorString();
    return std::nullopt;
}

QList<StorageCheck::Problem> StorageCheck::check(const StorageLocations& locations)
{
    QList<Problem> problems;
    for (const QString& folder : {locations.applicationSupport, locations.temporary}) {
        if (const std::optional<QString> error = probe(folder))
            problems.append({folder.isEmpty() ? QStringLiteral("(none)") : folder, *error});
    }
    return problems;
}
