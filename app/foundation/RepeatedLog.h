#pragma once

#include "foundation/Log.h"

#include <QString>

// One line for a condition that comes back again and again (a folder that cannot be written, asked for
// at every lookup): the first time at once, then while the same message repeats at most one reminder per
// interval, saying how often it came meanwhile. A different message is written at once.
class RepeatedLog {
public:
    static constexpr qint64 kReminderIntervalMs = 5 * 60 * 1000;

    RepeatedLog(Log::Level level, QString tag, qint64 reminderIntervalMs = kReminderIntervalMs);

    // `nowMs`: the player's monotonic clock.
    void write(const QString& message, qint64 nowMs);
    // The condition is over: its next occurrence is news again.
    void reset();

    // Occurrences left out since the last line written.
    [[nodiscard]] int suppressed() const { return m_suppressed; }

private:
    Log::Level m_level;
    QString m_tag;
    qint64 m_intervalMs;
    QString m_message;
    qint64 m_writtenAtMs = 0;
    int m_suppressed = 0;
    bool m_written = false;
};
