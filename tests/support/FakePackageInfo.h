#pragma once

#include "platform/PackageInfo.h"

class FakePackageInfo : public PackageInfo {
public:
    [[nodiscard]] std::optional<Facts> read() const override
    {
        ++readCount;
        if (fail)
            return std::nullopt;
        return facts;
    }

    Facts facts{QStringLiteral("2.4.1"), QStringLiteral("57"), QStringLiteral("com.velquor.player"),
                QStringLiteral("velquor")};
    bool fail = false;
    mutable int readCount = 0;
};
