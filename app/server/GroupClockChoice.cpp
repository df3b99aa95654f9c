/*
 * Decides by early returns: without a server estimate the system clock stays, an unsynchronised
 * system yields to the server, and the two offsets are compared only when both clocks are usable.
 * It keeps no state; the last decision comes in through `previous`.
 */
#include "server/GroupClockChoice.h"

#include <cstdlib>

GroupClockChoice GroupClockChoice::choose(const SystemTimeStatus::Reading& system,
                                          const std::optional<ServerClockOffset::Estimate>& server,
                                          qint64 wallMinusMonotonicMs,
                                          std::optional<GroupClockChoice> previous)
{
    const GroupClockChoice onSystem{Source::System, Reason::SystemSynchronized, wallMinusMonotonicMs,
                                    system.synchronized ? system.maxErrorMs : -1};
    if (!server) {
        GroupClockChoice choice = onSystem;
        choice.reason = system.synchronized ? Reason::SystemSynchronized : Reason::NoServerTime;
        return choice;
    }
    const GroupClockChoice onServer{Source::Server, Reason::SystemUnsynchronized, server->offsetMs,
                                    server->errorMs};
    if (!system.synchronized)
        return onServer;

    const bool leftForServer =
        previous && previous->source == Source::Server && previous->reason == Reason::ServerDisagrees;
    const qint64 margin = leftForServer ? kAgreementMarginMs / 2 : kAgreementMarginMs;
    // Both offsets are relative to the same monotonic clock, so their difference is that between
    // the clocks. With an error of 5, 22 ms apart stays on the system (limit 25), but not after a
    // disagreement (limit 15).
    const qint64 apartMs = std::abs(server->offsetMs - wallMinusMonotonicMs);
    if (apartMs <= server->errorMs + margin)
        return onSystem;
    GroupClockChoice choice = onServer;
    choice.reason = Reason::ServerDisagrees;
    return choice;
}
