#include "adapters/SystemClock.h"

#include "adapters/PreciseTimerBackend.h"
#include "foundation/Log.h"

SystemClock::SystemClock()
{
    m_elapsed.start();
    bool ok = false;
    const qint64 offset = qEnvironmentVariable(kOffsetVariable).toLongLong(&ok);
    if (ok && offset != 0) {
        m_testOffsetMs = offset;
        Log::write(u"Main", QStringLiteral("Test hook: the wall clock runs %1 ms off").arg(offset));
    }
}

qint64 SystemClock::monotonicMs() const
{
    return m_elapsed.elapsed();
}

QDateTime SystemClock::currentDateTime() const
{
    return m_testOffsetMs == 0 ? QDateTime::currentDateTime()
                               : QDateTime::currentDateTime().addMSecs(m_testOffsetMs);
}

std::unique_ptr<TimerBackend> SystemClock::createTimerBackend(std::function<void()> fire)
{
    return std::make_unique<PreciseTimerBackend>(std::move(fire));
}
