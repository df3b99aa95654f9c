#pragma once

#include <QtGlobal>

// Whether the machine's own clock is kept on time (by NTP or the like), as the system itself reports.
class SystemTimeStatus {
public:
    struct Reading {
        bool synchronized = false;
        // How far the system says its clock may be off at most, in milliseconds; -1 when it does not say.
        qint64 maxErrorMs = -1;
    };

    virtual ~SystemTimeStatus() = default;

    [[nodiscard]] virtual Reading read() const = 0;
};
