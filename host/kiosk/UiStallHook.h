#pragma once

class Clock;
class QObject;

// A test hook for the watchdog, off unless VELQUOR_TEST_STALL_UI_AFTER_MS is set: that long after
// start the UI thread stops for good, as it would in a deadlock, so the restart by systemd's watchdog
// can be watched in the journal. Nothing else in the player reads the variable.
class UiStallHook {
public:
    static inline const char* const kVariable = "VELQUOR_TEST_STALL_UI_AFTER_MS";

    // True when the hook was armed.
    static bool armFromEnvironment(Clock& clock, QObject* context);
};
