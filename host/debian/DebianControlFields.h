#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The fields that name a package file, read with `dpkg-deb --field`: the player checks them after its
// download, and the install helper checks them again before it installs.
struct DebianControlFields {
    QString package;
    QString version;
    QString architecture;

    // The arguments of dpkg-deb that print them for `path` ("--" before the path: it is never an option).
    [[nodiscard]] static QStringList dpkgDebArguments(const QString& path);
    // What dpkg-deb printed; nothing when a field is missing.
    [[nodiscard]] static std::optional<DebianControlFields> fromDpkgDebOutput(const QByteArray& output);
};
