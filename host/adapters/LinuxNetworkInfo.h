#pragma once

#include "platform/NetworkInfo.h"

#include <QHostAddress>
#include <QList>
#include <functional>

// The Wi-Fi address from the kernel's interface list. Qt reports most wireless cards as plain
// Ethernet, so the kernel's own mark (a "wireless" directory in sysfs) decides as well.
class LinuxNetworkInfo : public NetworkInfo {
public:
    // What the choice needs to know of one interface.
    struct Interface {
        QString name;
        bool up = false;
        bool running = false;
        bool loopback = false;
        bool wifiType = false; // Qt itself classified it as Wi-Fi
        QList<QHostAddress> addresses;
    };
    using WirelessTest = std::function<bool(const QString& name)>;

    explicit LinuxNetworkInfo(QString sysfsNetDirectory = QStringLiteral("/sys/class/net"));

    [[nodiscard]] std::optional<QString> wifiIpv4Address() const override;

    // The IPv4 address of the first wireless interface that is up and running; empty when none.
    [[nodiscard]] static QString chooseWifiIpv4(const QList<Interface>& interfaces,
                                                const WirelessTest& isWireless);

private:
    QString m_sysfsNet;
};
