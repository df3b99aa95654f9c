/*
 * Builds the JSON object that reports storage, link type and uptime; a storage figure that cannot
 * be sent as a whole number is left out rather than replaced.
 */
#include "server/Telemetry.h"

#include <cmath>
#include <limits>

nlohmann::ordered_json telemetryObject(std::optional<double> freeStorageMb,
                                       ConnectivityMonitor::LinkType link, qint64 uptimeMs)
{
    nlohmann::ordered_json telemetry = nlohmann::ordered_json::object();
    // `llround` has no defined result outside its range, hence the checks first. As a double, the
    // qint64 maximum rounds up to 2^63, so the comparison must be strict.
    if (freeStorageMb && std::isfinite(*freeStorageMb) && *freeStorageMb >= 0 &&
        *freeStorageMb < static_cast<double>(std::numeric_limits<qint64>::max())) {
        telemetry["free_storage_mb"] = static_cast<qint64>(std::llround(*freeStorageMb));
    }
    telemetry["network_type"] = networkTypeName(link).toStdString();
    // Integer division drops the started second: 59999 ms gives 59.
    telemetry["uptime_seconds"] = uptimeMs / 1000;
    return telemetry;
}

QString networkTypeName(ConnectivityMonitor::LinkType link)
{
    switch (link) {
    case ConnectivityMonitor::LinkType::Ethernet:
        return QStringLiteral("ethernet");
    case ConnectivityMonitor::LinkType::Wifi:
        return QStringLiteral("wifi");
    case ConnectivityMonitor::LinkType::Mobile:
        return QStringLiteral("mobile");
    case ConnectivityMonitor::LinkType::None:
    case ConnectivityMonitor::LinkType::Other:
        break;
    }
    return QStringLiteral("unknown");
}
