#pragma once

#include <functional>

class QRandomGenerator;

// Spreads the waits of the player's repeated requests (the heartbeat, the retries of a request or a
// picture, the reopening of a stream) so a fleet of displays that started together, or lost its server
// together, does not come back in step: on exact periods every display would reach the server in the
// same few milliseconds, period after period.
//
// Every spread wait is uniform and symmetric around the wait it replaces, so on average a display
// waits exactly as long as before. Two fractions, for two kinds of timer:
// - kPeriodic (±10 %) for a timer that re-arms itself at each tick. A failed request does not move its
//   ticks, so once the first tick is spread over a whole period (`within`), the fleet stays spread; the
//   per-period spread only keeps the ticks from lining up again.
// - kRetry (±25 %) for a wait armed by a failure. When the server goes away, the requests of every
//   display fail at the same moment and the retries start together again; only this spread pulls them
//   apart (half a period wide at once, wider with every further attempt).
//
// Without a random source every wait is exact: `around` gives the wait itself and `within` gives 0.
class RetrySpread {
public:
    // Uniform draws in [0, 1).
    using Source = std::function<double()>;

    static constexpr double kPeriodic = 0.10;
    static constexpr double kRetry = 0.25;

    RetrySpread() = default;
    explicit RetrySpread(Source source);
    // Draws from `generator`, which must outlive every copy.
    [[nodiscard]] static RetrySpread from(QRandomGenerator& generator);

    // A wait of `ms` give or take `fraction` of it (0 to 1), uniform in between.
    [[nodiscard]] int around(int ms, double fraction) const;
    // A wait uniform in [0, ms): the first tick of a periodic timer, anywhere in its period.
    [[nodiscard]] int within(int ms) const;
    [[nodiscard]] bool isExact() const { return !m_source; }

private:
    Source m_source;
};
