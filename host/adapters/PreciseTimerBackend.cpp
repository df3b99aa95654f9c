#include "adapters/PreciseTimerBackend.h"

#include <algorithm>

PreciseTimerBackend::PreciseTimerBackend(std::function<void()> fire)
    : m_fire(std::move(fire)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        // The callback may destroy this backend (a single-shot ClockTimer deletes itself), so it runs
        // from a copy and nothing touches members afterwards.
        auto callback = m_fire;
        callback();
    });
}

void PreciseTimerBackend::start(int intervalMs, bool singleShot) {
    m_timer.setSingleShot(singleShot);
    m_timer.start(std::max(0, intervalMs));
}

void PreciseTimerBackend::stop() {
    m_timer.stop();
}

bool PreciseTimerBackend::isActive() const {
    return m_timer.isActive();
}
