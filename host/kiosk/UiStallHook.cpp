#include "kiosk/UiStallHook.h"

#include "foundation/Log.h"
#include "platform/ClockTimer.h"

#include <chrono>
#include <thread>

bool UiStallHook::armFromEnvironment(Clock& clock, QObject* context)
{
    bool ok = false;
    const int afterMs = qEnvironmentVariableIntValue(kVariable, &ok);
    if (!ok || afterMs < 0)
        return false;
    Log::write(u"Watchdog", QStringLiteral("test hook: the UI thread will stall after %1 ms").arg(afterMs));
    ClockTimer::singleShot(clock, afterMs, context, [] {
        Log::write(u"Watchdog", QStringLiteral("test hook: stalling the UI thread now"));
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    });
    return true;
}
