#pragma once

#include "platform/SystemTimeStatus.h"

// The kernel's own account of its clock (adjtimex, read only): synchronised while a time daemon
// (systemd-timesyncd, chrony, ntpd) keeps it, with the bound the daemon gives. The same flag that
// `timedatectl` shows as "System clock synchronized".
class KernelTimeStatus : public SystemTimeStatus {
public:
    // `clockSetOff`: this process's wall clock was moved by a test hook (SystemClock), which no time
    // daemon keeps: it reports not synchronised then.
    explicit KernelTimeStatus(bool clockSetOff = false);

    [[nodiscard]] Reading read() const override;

private:
    bool m_clockSetOff;
};
