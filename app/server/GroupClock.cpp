/*
 * Keeps group time as one stored offset added to the monotonic clock, and decides when that offset
 * is replaced. Server samples and reevaluate() both lead to choose(), which passes the system's
 * status, the server estimate, the wall clock and the previous choice to GroupClockChoice::choose
 * and stores the result. While the clock is not in use, samples still accumulate but the stored
 * choice stays as it was, so nowMs() runs on the older offset until setInUse(true) chooses again.
 */
#include "server/GroupClock.h"

#include "foundation/Log.h"
#include "platform/Clock.h"
#include "platform/SystemTimeStatus.h"

#include <cstdlib>

namespace {

QString reasonText(GroupClockChoice::Reason reason)
{
    switch (reason) {
    case GroupClockChoice::Reason::SystemSynchronized:
        return QStringLiteral("the system clock is synchronised");
    case GroupClockChoice::Reason::ServerDisagrees:
        return QStringLiteral("the system clock is synchronised but the server's runs apart from it");
    case GroupClockChoice::Reason::SystemUnsynchronized:
        return QStringLiteral("the system clock is not synchronised");
    case GroupClockChoice::Reason::NoServerTime:
        return QStringLiteral(
            "the system clock is not synchronised and the server has not told its time yet");
    }
    return {};
}

// A negative number brings its own minus sign, so only the plus is added: 12 gives "+12 ms" and
// -12 gives "-12 ms".
QString signedMs(qint64 ms)
{
    return (ms >= 0 ? QStringLiteral("+") : QString()) + QString::number(ms) + QStringLiteral(" ms");
}

} // namespace

GroupClock::GroupClock(Clock& clock, const SystemTimeStatus* status, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_status(status)
{
    // With no server estimate yet, this first choice lands on the system clock, so nowMs() has a
    // usable offset before any sample arrives.
    m_choice = GroupClockChoice::choose(m_status ? m_status->read() : SystemTimeStatus::Reading{},
                                        std::nullopt, wallMinusMonotonicMs(), std::nullopt);
}

GroupClock::~GroupClock() = default;

// The value that turns monotonic time into wall time: a wall clock at 1000500 with the monotonic
// clock at 500 gives 1000000. It changes when the wall clock is set, which is how choose() notices
// a step.
qint64 GroupClock::wallMinusMonotonicMs() const
{
    return m_clock.currentDateTime().toMSecsSinceEpoch() - m_clock.monotonicMs();
}

void GroupClock::addServerSample(qint64 sentMs, qint64 receivedMs, qint64 serverMs)
{
    (void)m_server.addSample(sentMs, receivedMs, serverMs);
    reevaluate();
}

void GroupClock::reevaluate()
{
    // A screen outside any synchronised group only keeps the samples, for the day it joins one.
    if (m_inUse)
        choose(true);
}

void GroupClock::choose(bool logChange)
{
    const GroupClockChoice next = GroupClockChoice::choose(
        m_status ? m_status->read() : SystemTimeStatus::Reading{}, m_server.estimateAt(m_clock.monotonicMs()),
        wallMinusMonotonicMs(), m_choice);
    const bool sourceChanged = next.source != m_choice.source || next.reason != m_choice.reason;
    // Compared with the choice stored last, which is replaced on each call, so a shift of 4 ms
    // from one call to the next emits nothing.
    const bool moved = std::abs(next.offsetToMonotonicMs - m_choice.offsetToMonotonicMs) >= kNotableChangeMs;
    // The system's own bound creeps between its time daemon's updates; only our estimate's is news.
    const bool errorMoved = next.source == GroupClockChoice::Source::Server &&
                            std::abs(next.errorMs - m_choice.errorMs) >= kNotableChangeMs;
    // Stored before logging and signalling, because logChoice() and a slot that calls nowMs() both
    // read m_choice.
    m_choice = next;
    if (logChange && (sourceChanged || moved || errorMoved))
        logChoice(sourceChanged);
    if (sourceChanged || moved)
        emit timeChanged();
}

void GroupClock::setInUse(bool inUse)
{
    if (inUse == m_inUse)
        return;
    m_inUse = inUse;
    if (!m_inUse)
        return;
    // Silent here because logChoice(true) follows, which gives one line with the reason even when
    // the choice did not change.
    choose(false);
    logChoice(true);
}

qint64 GroupClock::nowMs() const
{
    // A step of the wall clock does not show here until the next choose() takes it into the
    // offset.
    return m_clock.monotonicMs() + m_choice.offsetToMonotonicMs;
}

void GroupClock::logChoice(bool sourceChanged) const
{
    // Positive when group time is ahead of the system clock: offsets of 1000030 and 1000000 log as
    // "+30 ms".
    const qint64 apartFromSystemMs = m_choice.offsetToMonotonicMs - wallMinusMonotonicMs();
    QString line = m_choice.source == GroupClockChoice::Source::Server
                       ? QStringLiteral("On the server's clock: ") + signedMs(apartFromSystemMs) +
                             QStringLiteral(" from the system clock")
                       : QStringLiteral("On the system clock");
    line += m_choice.errorMs >= 0 ? QStringLiteral(", within %1 ms").arg(m_choice.errorMs)
                                  : QStringLiteral(", error unknown");
    if (sourceChanged || m_choice.source == GroupClockChoice::Source::System)
        line += QStringLiteral(" (") + reasonText(m_choice.reason) + QLatin1Char(')');
    Log::write(u"GroupClock", line);
}
