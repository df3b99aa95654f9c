#pragma once

#include "platform/Clock.h"

#include <QElapsedTimer>

// The real time of the machine: a monotonic counter for durations, the wall clock for what is shown,
// and Qt timers underneath every ClockTimer.
class SystemClock : public Clock {
public:
    SystemClock();

    [[nodiscard]] qint64 monotonicMs() const override;
    [[nodiscard]] QDateTime currentDateTime() const override;
    [[nodiscard]] std::unique_ptr<TimerBackend> createTimerBackend(std::function<void()> fire) override;

private:
    QElapsedTimer m_elapsed;
};
