#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <vector>

// A clock that only moves when a test says so. advanceBy() fires every due timer in deadline order, at
// the virtual time it was due, so a 60 s countdown runs in microseconds.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    ~ManualClock() override;

    [[nodiscard]] qint64 monotonicMs() const override { return m_nowMs; }
    [[nodiscard]] QDateTime currentDateTime() const override { return m_start.addMSecs(m_nowMs); }
    [[nodiscard]] std::unique_ptr<TimerBackend> createTimerBackend(std::function<void()> fire) override;

    // Moves time forward by `ms`, firing due timers; posted events are delivered after each firing.
    void advanceBy(qint64 ms);
    // Sets the wall clock forward (or back, for a negative `ms`) without moving monotonic time or any
    // timer, as setting a machine's clock does.
    void setWallClockBy(qint64 ms) { m_start = m_start.addMSecs(ms); }
    [[nodiscard]] int activeTimerCount() const;
    // When the earliest active timer is due (on monotonicMs()); -1 when none is active. A time-out that
    // restarts shows here as a deadline that moved to now + its length.
    [[nodiscard]] qint64 nextDeadlineMs() const;

private:
    friend class ManualTimerBackend;
    class ManualTimerBackend;

    QDateTime m_start;
    qint64 m_nowMs = 0;
    std::vector<ManualTimerBackend*> m_timers;
    quint64 m_sequence = 0;
};
