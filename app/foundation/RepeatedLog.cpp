#include "foundation/RepeatedLog.h"

RepeatedLog::RepeatedLog(Log::Level level, QString tag, qint64 reminderIntervalMs)
    : m_level(level)
    , m_tag(std::move(tag))
    , m_intervalMs(reminderIntervalMs)
{
}

void RepeatedLog::write(const QString& message, qint64 nowMs)
{
    if (m_written && message == m_message && nowMs - m_writtenAtMs < m_intervalMs) {
        ++m_suppressed;
        return;
    }
    QString line = message;
    if (m_written && message == m_message && m_suppressed > 0)
        line += QStringLiteral(" (again; %1 more times in the last %2 s)")
                    .arg(m_suppressed)
                    .arg((nowMs - m_writtenAtMs) / 1000);
    Log::atLevel(m_level, m_tag, line);
    m_message = message;
    m_writtenAtMs = nowMs;
    m_suppressed = 0;
    m_written = true;
}

void RepeatedLog::reset()
{
    m_written = false;
    m_suppressed = 0;
    m_message.clear();
}
