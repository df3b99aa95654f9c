#pragma once

#include "platform/SystemTimeStatus.h"

// The system's clock status as the test sets it; not synchronised by default, as on a machine without
// a time daemon.
class FakeSystemTimeStatus : public SystemTimeStatus {
public:
    [[nodiscard]] Reading read() const override
    {
        ++reads;
        return reading;
    }

    Reading reading;
    mutable int reads = 0;
};
