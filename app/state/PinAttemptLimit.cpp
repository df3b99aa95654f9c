#include "state/PinAttemptLimit.h"

#include "foundation/Log.h"
#include "platform/Clock.h"
#include "platform/ClockTimer.h"
#include "platform/PreferenceStore.h"
#include "state/PreferenceKeys.h"

#include <algorithm>
#include <limits>

namespace {

constexpr QStringView kTag = u"PinLock";

// "ثانية واحدة", "ثانيتين", "5 ثوانٍ", "30 ثانية"; the same forms for minutes.
QString countedText(int count, const QString& one, const QString& two, const QString& few,
                    const QString& many)
{
    if (count == 1)
        return one;
    if (count == 2)
        return two;
    if (count % 100 >= 3 && count % 100 <= 10)
        return QStringLiteral("%1 %2").arg(count).arg(few);
    return QStringLiteral("%1 %2").arg(count).arg(many);
}

QString durationText(int seconds)
{
    if (seconds < 60)
        return countedText(seconds, QStringLiteral("ثانية واحدة"), QStringLiteral("ثانيتين"),
                           QStringLiteral("ثوانٍ"), QStringLiteral("ثانية"));
    return countedText((seconds + 59) / 60, QStringLiteral("دقيقة واحدة"), QStringLiteral("دقيقتين"),
                       QStringLiteral("دقائق"), QStringLiteral("دقيقة"));
}

} // namespace

PinAttemptLimit::PinAttemptLimit(Clock& clock, PreferenceStore& preferences, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_preferences(preferences)
    , m_tick(new ClockTimer(clock, this))
{
    m_tick->setSingleShot(true);
    connect(m_tick, &ClockTimer::timeout, this, [this] {
        emit remainingChanged();
        scheduleTick();
    });

    bool ok = false;
    const int stored = m_preferences.value(PreferenceKeys::pinFailures).value_or(QVariant()).toInt(&ok);
    m_failures = ok ? std::max(stored, 0) : 0;
    const qint64 wait = waitAfter(m_failures);
    if (wait == 0)
        return;
    // A restart keeps the wait that was running, measured on the wall clock, the only one that spans a
    // restart. That clock may have moved meanwhile: set back (or not yet set on a box without a clock
    // battery), the whole wait is served again, never more; set forward, this one wait is over but the
    // count stays, so the next wrong PIN waits twice as long.
    qint64 remaining = wait;
    bool known = false;
    const qint64 lastFailure =
        m_preferences.value(PreferenceKeys::pinLastFailureAt).value_or(QVariant()).toLongLong(&known);
    const qint64 elapsed = m_clock.currentDateTime().toMSecsSinceEpoch() - lastFailure;
    if (known && elapsed >= 0)
        remaining = std::max<qint64>(wait - elapsed, 0);
    m_waitEndsMs = m_clock.monotonicMs() + remaining;
    scheduleTick();
}

qint64 PinAttemptLimit::waitAfter(int failures)
{
    if (failures < kFreeAttempts)
        return 0;
    const int doublings = std::min(failures - kFreeAttempts, 16);
    return std::min(kFirstWaitMs << doublings, kLongestWaitMs);
}

qint64 PinAttemptLimit::remainingMs() const
{
    return std::max<qint64>(m_waitEndsMs - m_clock.monotonicMs(), 0);
}

int PinAttemptLimit::remainingSeconds() const
{
    return static_cast<int>((remainingMs() + 999) / 1000);
}

QString PinAttemptLimit::waitMessage() const
{
    return QStringLiteral("محاولات خاطئة كثيرة. حاول مرة أخرى بعد %1.").arg(durationText(remainingSeconds()));
}

void PinAttemptLimit::recordFailure()
{
    m_failures = m_failures == std::numeric_limits<int>::max() ? m_failures : m_failures + 1;
    const qint64 wait = waitAfter(m_failures);
    m_waitEndsMs = m_clock.monotonicMs() + wait;
    // Failed writes are dropped: the wait still holds for this run.
    (void)m_preferences.setValue(PreferenceKeys::pinFailures, m_failures);
    (void)m_preferences.setValue(PreferenceKeys::pinLastFailureAt,
                                 m_clock.currentDateTime().toMSecsSinceEpoch());
    if (wait > 0) {
        Log::write(kTag, QStringLiteral("%1 wrong settings PINs in a row; the next try in %2 s")
                             .arg(m_failures)
                             .arg(wait / 1000));
    }
    scheduleTick();
    emit remainingChanged();
}

void PinAttemptLimit::recordSuccess()
{
    const bool hadFailures = m_failures > 0;
    m_failures = 0;
    m_waitEndsMs = 0;
    m_tick->stop();
    if (!hadFailures)
        return;
    (void)m_preferences.remove(PreferenceKeys::pinFailures);
    (void)m_preferences.remove(PreferenceKeys::pinLastFailureAt);
    emit remainingChanged();
}

void PinAttemptLimit::scheduleTick()
{
    const qint64 remaining = remainingMs();
    if (remaining <= 0) {
        m_tick->stop();
        return;
    }
    // Just at each turn of the shown second, so the text counts down in whole seconds.
    const qint64 toNextSecond = remaining % 1000;
    m_tick->start(static_cast<int>(toNextSecond == 0 ? 1000 : toNextSecond));
}
