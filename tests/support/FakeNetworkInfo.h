/*
 * Keeps two cases apart: an empty address is still an answer, while `fail` gives none.
 */
#pragma once

#include "platform/NetworkInfo.h"

class FakeNetworkInfo : public NetworkInfo {
public:
    [[nodiscard]] std::optional<QString> wifiIpv4Address() const override
    {
        if (fail)
            return std::nullopt;
        return address;
    }

    QString address = QStringLiteral("192.0.2.15");
    bool fail = false;
};
