#pragma once

#include "platform/DeviceInfoSource.h"
#include "state/DeviceInfo.h"

#include <optional>

class DeviceIdentity;
class DiskSpace;
class NetworkInfo;
class PackageInfo;
struct PlatformServices;

// Gathers the facts that identify and describe this display, for the pairing request and the settings
// panel, and publishes the device identifier and version that every server request carries. Nothing
// is stored; only the platform's device record is kept for the collector's life.
//
// On this Linux host: "uuid" is the machine id, "brand" and "model" the firmware's DMI vendor and
// product name, "os" the OS release name and version.
class DeviceFactsCollector {
public:
    // `diskSpace` may be null on a host without a free-space query.
    DeviceFactsCollector(const DeviceInfoSource& deviceInfo, const NetworkInfo& networkInfo,
                         const DiskSpace* diskSpace, const PackageInfo& packageInfo,
                         DeviceIdentity& identity);
    DeviceFactsCollector(const PlatformServices& platform, DeviceIdentity& identity);

    // Never fails: a fact that cannot be read keeps its default, and a failure at one step leaves the
    // defaults for the facts of the steps after it. Sets the process's appVersionText and deviceUuid.
    [[nodiscard]] DeviceInfo collectDeviceInfo();

    // "1.50 GB" above 1024 megabytes, else "1024 MB"; "غير متوفر" when unknown.
    [[nodiscard]] static QString diskFreeText(std::optional<double> megabytes);

private:
    void collectVersions(DeviceInfo& info) const;

    const DeviceInfoSource& m_deviceInfo;
    const NetworkInfo& m_networkInfo;
    const DiskSpace* m_diskSpace;
    const PackageInfo& m_packageInfo;
    DeviceIdentity& m_identity;
    std::optional<DeviceInfoSource::Record> m_record;
};
