#include "adapters/KernelTimeStatus.h"

#include <sys/timex.h>

KernelTimeStatus::KernelTimeStatus(bool clockSetOff)
    : m_clockSetOff(clockSetOff)
{
}

SystemTimeStatus::Reading KernelTimeStatus::read() const
{
    if (m_clockSetOff)
        return {};
    timex state{}; // modes 0: only reads
    const int clockState = ::adjtimex(&state);
    Reading reading;
    reading.maxErrorMs = clockState == -1 ? -1 : state.maxerror / 1000;
    reading.synchronized = clockState != -1 && clockState != TIME_ERROR && (state.status & STA_UNSYNC) == 0;
    return reading;
}
