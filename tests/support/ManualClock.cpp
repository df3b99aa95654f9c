#include "ManualClock.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

class ManualClock::ManualTimerBackend : public TimerBackend {
public:
    ManualTimerBackend(ManualClock& clock, std::function<void()> fire)
        : m_clock(&clock)
        , m_fire(std::move(fire))
    {
        m_clock->m_timers.push_back(this);
    }
    ~ManualTimerBackend() override
    {
        if (m_clock)
            std::erase(m_clock->m_timers, this);
    }

    void start(int intervalMs, bool singleShot) override
    {
        m_interval = std::max(0, intervalMs);
        m_singleShot = singleShot;
        m_deadline = m_clock->m_nowMs + m_interval;
        m_order = ++m_clock->m_sequence;
        m_active = true;
    }
    void stop() override { m_active = false; }
    [[nodiscard]] bool isActive() const override { return m_active; }

    ManualClock* m_clock;
    std::function<void()> m_fire;
    qint64 m_deadline = 0;
    quint64 m_order = 0;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
};

ManualClock::ManualClock(QDateTime start)
    : m_start(std::move(start))
{
}

ManualClock::~ManualClock()
{
    for (ManualTimerBackend* timer : m_timers)
        timer->m_clock = nullptr;
}

std::unique_ptr<TimerBackend> ManualClock::createTimerBackend(std::function<void()> fire)
{
    return std::make_unique<ManualTimerBackend>(*this, std::move(fire));
}

void ManualClock::advanceBy(qint64 ms)
{
    const qint64 target = m_nowMs + ms;
    for (;;) {
        QCoreApplication::sendPostedEvents();
        ManualTimerBackend* next = nullptr;
        for (ManualTimerBackend* timer : m_timers) {
            if (!timer->m_active || timer->m_deadline > target)
                continue;
            if (!next || timer->m_deadline < next->m_deadline
                || (timer->m_deadline == next->m_deadline && timer->m_order < next->m_order))
                next = timer;
        }
        if (!next)
            break;
        m_nowMs = next->m_deadline;
        if (next->m_singleShot) {
            next->m_active = false;
        } else {
            // A zero interval would fire forever within one advance; treat it as one tick.
            next->m_deadline += std::max(1, next->m_interval);
            next->m_order = ++m_sequence;
        }
        auto fire = next->m_fire;  // the callback may destroy the timer
        fire();
    }
    m_nowMs = target;
    QCoreApplication::sendPostedEvents();
}

int ManualClock::activeTimerCount() const
{
    return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(),
                                          [](const ManualTimerBackend* t) { return t->m_active; }));
}

qint64 ManualClock::nextDeadlineMs() const
{
    qint64 next = -1;
    for (const ManualTimerBackend* timer : m_timers) {
        if (timer->m_active && (next < 0 || timer->m_deadline < next))
            next = timer->m_deadline;
    }
    return next;
}
