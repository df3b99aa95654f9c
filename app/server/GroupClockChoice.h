#pragma once

#include "platform/SystemTimeStatus.h"
#include "server/ServerClockOffset.h"

#include <optional>

// Which clock a synchronised group plays on, decided afresh from what this machine knows:
//
// - The system's clock, while the system reports it synchronised (NTP runs on almost every display
//   computer) and the server's clock, when one was measured, agrees with it within the estimate's
//   error and a frame or so. A time daemon keeps that clock within milliseconds, steadily, whatever
//   our requests' round trips are, so every synchronised screen of the group agrees with the others.
// - The server's clock, measured from its answers, while the system's is not synchronised, and also
//   when it is but the server's disagrees with it: every screen of a group hears the same server, so a
//   group whose server is off keeps together on the server's clock rather than split between the
//   screens that follow NTP and those that follow the server.
// - The system's clock without any check, while there is neither: nothing better is known.
//
// Once on the server's clock because the two disagreed, the system's is taken back only when they
// agree within half the margin, so that a difference near the margin does not flip the source (and
// the timeline) at every heartbeat.
struct GroupClockChoice {
    enum class Source { System, Server };
    enum class Reason { SystemSynchronized, ServerDisagrees, SystemUnsynchronized, NoServerTime };

    // Beyond the estimate's own error, a server this much apart from a synchronised system clock runs
    // on another clock.
    static constexpr qint64 kAgreementMarginMs = 20;

    Source source = Source::System;
    Reason reason = Reason::NoServerTime;
    // Group time = monotonic time + this.
    qint64 offsetToMonotonicMs = 0;
    // What the chosen clock may be off by, in milliseconds; -1 when unknown.
    qint64 errorMs = -1;

    bool operator==(const GroupClockChoice&) const = default;

    // `wallMinusMonotonicMs`: the system's wall clock now, less the monotonic clock now. `previous`:
    // the source chosen last time, if any.
    [[nodiscard]] static GroupClockChoice choose(const SystemTimeStatus::Reading& system,
                                                 const std::optional<ServerClockOffset::Estimate>& server,
                                                 qint64 wallMinusMonotonicMs,
                                                 std::optional<GroupClockChoice> previous);
};
