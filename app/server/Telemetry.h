#pragma once

#include "platform/ConnectivityMonitor.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The telemetry object of a heartbeat: "free_storage_mb" (left out when unknown, negative or not
// finite), "network_type" and "uptime_seconds".
[[nodiscard]] nlohmann::ordered_json telemetryObject(std::optional<double> freeStorageMb,
                                                     ConnectivityMonitor::LinkType link, qint64 uptimeMs);

// "ethernet", "wifi", "mobile", or "unknown" for any other link.
[[nodiscard]] QString networkTypeName(ConnectivityMonitor::LinkType link);
