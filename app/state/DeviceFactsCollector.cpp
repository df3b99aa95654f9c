#include "state/DeviceFactsCollector.h"

#include "platform/DiskSpace.h"
#include "platform/NetworkInfo.h"
#include "platform/PackageInfo.h"
#include "platform/PlatformServices.h"
#include "state/DeviceIdentity.h"

#include <cmath>

namespace {

const QString kNoValue = QStringLiteral("—");

} // namespace

DeviceFactsCollector::DeviceFactsCollector(const DeviceInfoSource& deviceInfo, const NetworkInfo& networkInfo,
                                           const DiskSpace* diskSpace, const PackageInfo& packageInfo,
                                           DeviceIdentity& identity)
    : m_deviceInfo(deviceInfo)
    , m_networkInfo(networkInfo)
    , m_diskSpace(diskSpace)
    , m_packageInfo(packageInfo)
    , m_identity(identity)
{
}

DeviceFactsCollector::DeviceFactsCollector(const PlatformServices& platform, DeviceIdentity& identity)
    : DeviceFactsCollector(*platform.deviceInfo, *platform.networkInfo, platform.diskSpace,
                           *platform.packageInfo, identity)
{
}

QString DeviceFactsCollector::diskFreeText(std::optional<double> megabytes)
{
    // A negative or non-finite figure is a broken query, not a disk.
    if (!megabytes || !std::isfinite(*megabytes) || *megabytes < 0)
        return QStringLiteral("غير متوفر");
    if (*megabytes > 1024)
        return QString::number(*megabytes / 1024, 'f', 2) + QStringLiteral(" GB");
    return QString::number(*megabytes, 'f', 0) + QStringLiteral(" MB");
}

DeviceInfo DeviceFactsCollector::collectDeviceInfo()
{
    DeviceInfo info;
    [&] {
        const std::optional<QString> ip = m_networkInfo.wifiIpv4Address();
        if (!ip)
            return;
        if (!ip->isEmpty())
            info.set(DeviceInfo::kIp, *ip);

        if (!m_record)
            m_record = m_deviceInfo.read();
        if (!m_record)
            return;
        info.set(DeviceInfo::kUuid,
                 m_record->hardwareId.isEmpty() ? QStringLiteral("mac-guid") : m_record->hardwareId);
        if (!m_record->brand.isEmpty())
            info.set(DeviceInfo::kBrand, m_record->brand);
        if (!m_record->model.isEmpty())
            info.set(DeviceInfo::kModel, m_record->model);
        const QString os = (m_record->osName + u' ' + m_record->osRelease).trimmed();
        if (!os.isEmpty())
            info.set(DeviceInfo::kOs, os);

        info.set(DeviceInfo::kDiskFree,
                 diskFreeText(m_diskSpace ? m_diskSpace->freeMegabytes() : std::nullopt));
    }();

    collectVersions(info);
    m_identity.setAppVersionText(info.value(DeviceInfo::kAppVersion));
    m_identity.setDeviceUuid(info.value(DeviceInfo::kUuid));
    return info;
}

void DeviceFactsCollector::collectVersions(DeviceInfo& info) const
{
    const QString known = m_identity.appVersionText();
    const QString version = known.isEmpty() ? kNoValue : known;
    const qsizetype firstPlus = version.indexOf(u'+');
    if (firstPlus >= 0) {
        info.set(DeviceInfo::kVersionName, version.left(firstPlus));
        info.set(DeviceInfo::kBuildNumber, version.mid(version.lastIndexOf(u'+') + 1));
    } else {
        info.set(DeviceInfo::kVersionName, version);
        info.set(DeviceInfo::kBuildNumber, kNoValue);
    }
    if (const auto facts = m_packageInfo.read()) {
        info.set(DeviceInfo::kVersionName, facts->versionName);
        info.set(DeviceInfo::kBuildNumber, facts->buildNumber);
        info.set(DeviceInfo::kAppVersion, facts->versionText());
    } else {
        info.set(DeviceInfo::kAppVersion, version);
    }
}
