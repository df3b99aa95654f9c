/*
 * Hands out a copy of a record that tests may edit between reads, or nothing while `fail` is set;
 * failed reads are counted too.
 */
#pragma once

#include "platform/DeviceInfoSource.h"

class FakeDeviceInfoSource : public DeviceInfoSource {
public:
    [[nodiscard]] std::optional<Record> read() const override
    {
        ++readCount;
        if (fail)
            return std::nullopt;
        return record;
    }

    Record record{QStringLiteral("5f0c2a9e8d7b4c1a9e3f6b2d4c8a1e7f"), QStringLiteral("LENOVO"),
                  QStringLiteral("ThinkCentre M75q"), QStringLiteral("Debian GNU/Linux"),
                  QStringLiteral("12 (bookworm)")};
    bool fail = false;
    mutable int readCount = 0;
};
