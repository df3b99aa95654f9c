#pragma once

#include "server/GroupClockChoice.h"
#include "server/ServerClockOffset.h"

#include <QObject>
#include <optional>

class Clock;
class SystemTimeStatus;

// The time a synchronised group plays on: the system's clock or the server's, as GroupClockChoice
// decides, in milliseconds since the epoch. The server's clock is measured from the answers that carry
// its time (addServerSample); while a timeline plays on it (setInUse) the choice is made again with
// each of them and at each heartbeat (reevaluate), reading the system's status afresh. When the group's time
// moves against the monotonic clock by kNotableChangeMs or more (a better estimate, the wall clock set or
// stepped, another source), it says so with timeChanged, and whoever follows the timeline looks it up again;
// while it is in use it logs that, with the offset and error. Log tag "[GroupClock]".
class GroupClock : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kNotableChangeMs = 10;

    // `status` may be null: a host that cannot tell counts as not synchronised.
    GroupClock(Clock& clock, const SystemTimeStatus* status, QObject* parent = nullptr);
    ~GroupClock() override;

    // An answer that carried the server's time: sent and received on the monotonic clock.
    void addServerSample(qint64 sentMs, qint64 receivedMs, qint64 serverMs);
    // Reads the system's status and the clocks again.
    void reevaluate();
    // Whether a timeline plays on it: only then is the choice made and logged (a screen outside any
    // synchronised group reads nothing and logs nothing new).
    void setInUse(bool inUse);

    // Now on the group's clock, in milliseconds since the epoch.
    [[nodiscard]] qint64 nowMs() const;
    [[nodiscard]] const GroupClockChoice& choice() const { return m_choice; }

signals:
    void timeChanged();

private:
    void choose(bool logChange);
    [[nodiscard]] qint64 wallMinusMonotonicMs() const;
    void logChoice(bool sourceChanged) const;

    Clock& m_clock;
    const SystemTimeStatus* m_status;
    ServerClockOffset m_server;
    GroupClockChoice m_choice;
    bool m_inUse = false;
};
