#pragma once

#include "platform/Clock.h"

#include <QElapsedTimer>

// The real time of the machine: a monotonic counter for durations, the wall clock for what is shown,
// and Qt timers underneath every ClockTimer.
//
// A test hook, off unless VELQUOR_TEST_CLOCK_OFFSET_MS is set: the wall clock of this process then runs
// that many milliseconds off (negative: behind), as on a display whose clock was set wrong by hand, so
// that a synchronised group with one such screen can be watched (bench/sync). Nothing else in the
// player reads the variable.
class SystemClock : public Clock {
public:
    static inline const char* const kOffsetVariable = "VELQUOR_TEST_CLOCK_OFFSET_MS";

    SystemClock();

    // The hook's offset; 0 when it is off.
    [[nodiscard]] qint64 testOffsetMs() const { return m_testOffsetMs; }

    [[nodiscard]] qint64 monotonicMs() const override;
    [[nodiscard]] QDateTime currentDateTime() const override;
    [[nodiscard]] std::unique_ptr<TimerBackend> createTimerBackend(std::function<void()> fire) override;

private:
    QElapsedTimer m_elapsed;
    qint64 m_testOffsetMs = 0;
};
