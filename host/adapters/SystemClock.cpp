#include "adapters/SystemClock.h"

#include "adapters/PreciseTimerBackend.h"

SystemClock::SystemClock() {
    m_elapsed.start();
}

qint64 SystemClock::monotonicMs() const {
    return m_elapsed.elapsed();
}

QDateTime SystemClock::currentDateTime() const {
    return QDateTime::currentDateTime();
}

std::unique_ptr<TimerBackend> SystemClock::createTimerBackend(std::function<void()> fire) {
    return std::make_unique<PreciseTimerBackend>(std::move(fire));
}
