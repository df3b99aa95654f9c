#pragma once

#include "platform/WakeLock.h"

class FakeWakeLock : public WakeLock {
public:
    bool acquire() override
    {
        ++acquireCount;
        return !fail;
    }

    bool fail = false;
    int acquireCount = 0;
};
