#include "state/DeviceInfo.h"

DeviceInfo::DeviceInfo()
    : m_values{
          {kUuid, QStringLiteral("unknown-device")}, {kBrand, QStringLiteral("Generic")},
          {kModel, QStringLiteral("Player Box")},    {kOs, QStringLiteral("macos")},
          {kIp, QStringLiteral("127.0.0.1")},        {kDiskFree, QStringLiteral("غير متوفر")},
          {kAppVersion, QStringLiteral("—")},        {kVersionName, QStringLiteral("—")},
          {kBuildNumber, QStringLiteral("—")},
      }
{
}

const QStringList& DeviceInfo::keys()
{
    static const QStringList ordered = {kUuid,     kBrand,      kModel,       kOs,         kIp,
                                        kDiskFree, kAppVersion, kVersionName, kBuildNumber};
    return ordered;
}

void DeviceInfo::set(const QString& key, const QString& value)
{
    // Only the nine known facts exist.
    if (m_values.contains(key))
        m_values.insert(key, value);
}

QVariantMap DeviceInfo::toVariantMap() const
{
    QVariantMap map;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}
