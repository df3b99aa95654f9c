#pragma once

#include "platform/DeviceInfoSource.h"

#include <QHash>

// Describes the computer from the files every Linux system offers: the machine id, the firmware's
// DMI vendor and product, and os-release. Reads below `rootDirectory`, so tests use fixture trees.
class LinuxDeviceInfo : public DeviceInfoSource {
public:
    explicit LinuxDeviceInfo(QString rootDirectory = QStringLiteral("/"));

    // Nothing when not one of the facts can be read; otherwise the facts found, the rest left empty.
    [[nodiscard]] std::optional<Record> read() const override;

    // KEY=value lines with the shell quoting that os-release allows.
    [[nodiscard]] static QHash<QString, QString> parseOsRelease(const QString& text);

private:
    [[nodiscard]] QString firstLineOf(const QString& relativePath) const;
    [[nodiscard]] QString machineId() const;
    [[nodiscard]] QString dmiField(const QString& name) const;

    QString m_root;
};
