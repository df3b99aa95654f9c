#pragma once

#include <QObject>
#include <QString>

class Clock;
class ClockTimer;
class PreferenceStore;

// Wrong settings PINs in a row and the wait they impose before the next try, so that a scripted keyboard
// cannot run through the 10 000 PINs: a few free tries for a technician's slips, then a wait that doubles
// with every further wrong PIN up to a cap. A right PIN ends it all. The count and the time of the last
// wrong PIN are kept in the preferences (they are no secret), so a restart does not start afresh.
class PinAttemptLimit : public QObject {
    Q_OBJECT
public:
    static constexpr int kFreeAttempts = 5;
    static constexpr qint64 kFirstWaitMs = 30'000;
    static constexpr qint64 kLongestWaitMs = 15 * 60'000;

    PinAttemptLimit(Clock& clock, PreferenceStore& preferences, QObject* parent = nullptr);

    // The wait after `failures` wrong PINs in a row.
    [[nodiscard]] static qint64 waitAfter(int failures);

    [[nodiscard]] int failures() const { return m_failures; }
    [[nodiscard]] bool isWaiting() const { return remainingMs() > 0; }
    [[nodiscard]] qint64 remainingMs() const;
    // Whole seconds, rounded up: what the technician is told.
    [[nodiscard]] int remainingSeconds() const;
    // The dialogs' message while a wait runs.
    [[nodiscard]] QString waitMessage() const;

    void recordFailure();
    void recordSuccess();

signals:
    // Each second of a wait, and once more when it is over.
    void remainingChanged();

private:
    void scheduleTick();

    Clock& m_clock;
    PreferenceStore& m_preferences;
    ClockTimer* m_tick;
    int m_failures = 0;
    // On the monotonic clock: a change of the wall clock while the player runs moves nothing.
    qint64 m_waitEndsMs = 0;
};
