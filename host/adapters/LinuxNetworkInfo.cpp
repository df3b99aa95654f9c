#include "adapters/LinuxNetworkInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>

LinuxNetworkInfo::LinuxNetworkInfo(QString sysfsNetDirectory)
    : m_sysfsNet(std::move(sysfsNetDirectory)) {}

std::optional<QString> LinuxNetworkInfo::wifiIpv4Address() const {
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    // Even a machine without a network has its loopback; an empty list means the query itself failed.
    if (all.isEmpty())
        return std::nullopt;

    QList<Interface> interfaces;
    for (const QNetworkInterface& iface : all) {
        Interface entry;
        entry.name = iface.name();
        entry.up = iface.flags().testFlag(QNetworkInterface::IsUp);
        entry.running = iface.flags().testFlag(QNetworkInterface::IsRunning);
        entry.loopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack);
        entry.wifiType = iface.type() == QNetworkInterface::Wifi;
        for (const QNetworkAddressEntry& address : iface.addressEntries())
            entry.addresses.append(address.ip());
        interfaces.append(entry);
    }
    return chooseWifiIpv4(interfaces, [this](const QString& name) {
        return QFileInfo(QDir(m_sysfsNet).filePath(name + QStringLiteral("/wireless"))).isDir();
    });
}

QString LinuxNetworkInfo::chooseWifiIpv4(const QList<Interface>& interfaces, const WirelessTest& isWireless) {
    for (const Interface& iface : interfaces) {
        if (!iface.up || !iface.running || iface.loopback)
            continue;
        if (!iface.wifiType && !isWireless(iface.name))
            continue;
        for (const QHostAddress& address : iface.addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address.toString();
        }
    }
    return {};
}
