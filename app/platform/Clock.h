#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

class TimerBackend;

// The one source of time of the player. Every timer of the system is a ClockTimer made from a Clock, so
// tests can swap in a manual clock and advance minutes of virtual time in microseconds.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start; never goes backwards.
    [[nodiscard]] virtual qint64 monotonicMs() const = 0;
    [[nodiscard]] virtual QDateTime currentDateTime() const = 0;
    [[nodiscard]] virtual std::unique_ptr<TimerBackend> createTimerBackend(std::function<void()> fire) = 0;
};

// What a Clock provides for one timer; ClockTimer is the face the rest of the code uses.
class TimerBackend {
public:
    virtual ~TimerBackend() = default;

    virtual void start(int intervalMs, bool singleShot) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
};
