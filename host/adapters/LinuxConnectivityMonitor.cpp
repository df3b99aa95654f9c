#include "adapters/LinuxConnectivityMonitor.h"

#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr auto kTag = u"Connectivity";

// ARPHRD_LOOPBACK in the kernel's "type" file.
constexpr auto kLoopbackType = "772";

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

} // namespace

LinuxConnectivityMonitor::LinuxConnectivityMonitor(Clock& clock, Source source, QString sysfsNetDirectory,
                                                   QObject* parent)
    : ConnectivityMonitor(parent)
    , m_pollTimer(clock, this)
    , m_sysfsNet(std::move(sysfsNetDirectory))
{
    if (source == Source::Automatic && followNetworkInformation()) {
        Log::write(kTag, QStringLiteral("following the %1 network information backend")
                             .arg(QNetworkInformation::instance()->backendName()));
        return;
    }
    Log::write(kTag, QStringLiteral("no network information backend; polling %1 every %2 ms")
                         .arg(m_sysfsNet)
                         .arg(kPollIntervalMs));
    m_type = readSysfs(m_sysfsNet);
    connect(&m_pollTimer, &ClockTimer::timeout, this, [this] { report(readSysfs(m_sysfsNet)); });
    m_pollTimer.start(kPollIntervalMs);
}

bool LinuxConnectivityMonitor::followNetworkInformation()
{
    using Feature = QNetworkInformation::Feature;
    // Reachability alone cannot tell Wi-Fi from a cable, so a backend without the medium is no use.
    const QNetworkInformation::Features needed = Feature::Reachability | Feature::TransportMedium;
    if (!QNetworkInformation::loadBackendByFeatures(needed))
        return false;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info || !info->supports(needed))
        return false;

    m_followsNetworkInformation = true;
    m_type = fromNetworkInformation(info->reachability(), info->transportMedium());
    const auto refresh = [this, info] {
        report(fromNetworkInformation(info->reachability(), info->transportMedium()));
    };
    connect(info, &QNetworkInformation::reachabilityChanged, this, refresh);
    connect(info, &QNetworkInformation::transportMediumChanged, this, refresh);
    return true;
}

void LinuxConnectivityMonitor::report(LinkType type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit linkTypeChanged(type);
}

ConnectivityMonitor::LinkType LinuxConnectivityMonitor::readSysfs(const QString& sysfsNetDirectory)
{
    bool ethernet = false;
    bool wifi = false;
    bool mobile = false;
    const QDir net(sysfsNetDirectory);
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString base = net.filePath(name) + u'/';
        if (name == u"lo" || contentOf(base + QStringLiteral("type")) == kLoopbackType)
            continue;
        // "carrier" cannot even be read while the interface is down, which also counts as no link.
        if (contentOf(base + QStringLiteral("operstate")) != "up" ||
            contentOf(base + QStringLiteral("carrier")) != "1")
            continue;
        if (QFileInfo(base + QStringLiteral("wireless")).isDir())
            wifi = true;
        else if (contentOf(base + QStringLiteral("uevent")).contains("DEVTYPE=wwan"))
            mobile = true;
        else
            ethernet = true;
    }
    if (ethernet)
        return LinkType::Ethernet;
    if (wifi)
        return LinkType::Wifi;
    if (mobile)
        return LinkType::Mobile;
    return LinkType::None;
}

ConnectivityMonitor::LinkType
LinuxConnectivityMonitor::fromNetworkInformation(QNetworkInformation::Reachability reachability,
                                                 QNetworkInformation::TransportMedium medium)
{
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    if (reachability == Reachability::Disconnected)
        return LinkType::None;
    switch (medium) {
    case Medium::Ethernet:
        return LinkType::Ethernet;
    case Medium::WiFi:
        return LinkType::Wifi;
    case Medium::Cellular:
        return LinkType::Mobile;
    case Medium::Bluetooth:
        return LinkType::Other;
    case Medium::Unknown:
        break;
    }
    // Connected through something the backend cannot name (a VPN, a bridge): still a link.
    return reachability == Reachability::Unknown ? LinkType::None : LinkType::Other;
}
