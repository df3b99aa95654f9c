#pragma once

#include "platform/ClockTimer.h"
#include "platform/ConnectivityMonitor.h"

#include <QNetworkInformation>

class Clock;

// Follows the link type through Qt's network information when a backend that knows the transport
// medium loads (NetworkManager over the system bus). Without one, which is common on a bare kiosk
// install, it reads the kernel's interface states every two seconds.
class LinuxConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    enum class Source { Automatic, SysfsPolling };

    explicit LinuxConnectivityMonitor(Clock& clock, Source source = Source::Automatic,
                                      QString sysfsNetDirectory = QStringLiteral("/sys/class/net"),
                                      QObject* parent = nullptr);

    [[nodiscard]] LinkType linkType() const override { return m_type; }
    [[nodiscard]] bool followsNetworkInformation() const { return m_followsNetworkInformation; }

    // The best link among the interfaces in `sysfsNetDirectory`: a cable before Wi-Fi before mobile data.
    [[nodiscard]] static LinkType readSysfs(const QString& sysfsNetDirectory);
    [[nodiscard]] static LinkType fromNetworkInformation(QNetworkInformation::Reachability reachability,
                                                         QNetworkInformation::TransportMedium medium);

    static constexpr int kPollIntervalMs = 2000;

private:
    bool followNetworkInformation();
    void report(LinkType type);

    ClockTimer m_pollTimer;
    QString m_sysfsNet;
    LinkType m_type = LinkType::None;
    bool m_followsNetworkInformation = false;
};
