#pragma once

#include <QString>

#include <optional>

// Addresses of the display's network interfaces.
class NetworkInfo {
public:
    virtual ~NetworkInfo() = default;

    // The IPv4 address of the wireless interface: empty when there is none, nothing when the query failed.
    [[nodiscard]] virtual std::optional<QString> wifiIpv4Address() const = 0;
};
