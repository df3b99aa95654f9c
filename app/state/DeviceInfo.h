#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The nine text facts that describe this display, always all present.
class DeviceInfo {
public:
    static inline const QString kUuid = QStringLiteral("uuid");
    static inline const QString kBrand = QStringLiteral("brand");
    static inline const QString kModel = QStringLiteral("model");
    static inline const QString kOs = QStringLiteral("os");
    static inline const QString kIp = QStringLiteral("ip");
    static inline const QString kDiskFree = QStringLiteral("disk_free");
    static inline const QString kAppVersion = QStringLiteral("app_version");
    static inline const QString kVersionName = QStringLiteral("version_name");
    static inline const QString kBuildNumber = QStringLiteral("build_number");

    // Every fact at its "not available" value.
    DeviceInfo();

    // The keys in the order above.
    [[nodiscard]] static const QStringList& keys();

    [[nodiscard]] QString value(const QString& key) const { return m_values.value(key); }
    void set(const QString& key, const QString& value);
    [[nodiscard]] QVariantMap toVariantMap() const;

    friend bool operator==(const DeviceInfo& a, const DeviceInfo& b) { return a.m_values == b.m_values; }

private:
    QHash<QString, QString> m_values;
};
