#pragma once

#include "platform/Clock.h"

#include <QTimer>
#include <functional>

// A Clock timer on a real QTimer. Precise timing because item durations and countdowns are shown to
// people; the coarse default may drift by up to 5 %.
class PreciseTimerBackend : public TimerBackend {
public:
    explicit PreciseTimerBackend(std::function<void()> fire);

    void start(int intervalMs, bool singleShot) override;
    void stop() override;
    [[nodiscard]] bool isActive() const override;

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};
