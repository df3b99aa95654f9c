#pragma once

// Keeps the display awake: no screen saver, no display sleep.
class WakeLock {
public:
    virtual ~WakeLock() = default;

    virtual bool acquire() = 0;
};
