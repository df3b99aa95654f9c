#pragma once

#include <QtGlobal>
#include <optional>

// The server's clock as this machine sees it, estimated from answers that carry the server's time. The
// server wrote that time somewhere between our request going out and its answer coming back, so one
// answer places the server's clock against our monotonic clock within half its round trip: offset =
// server time - (sent + received) / 2, error = round trip / 2. The sample with the smallest error is
// kept, and its error grows with its age, as two unsynchronised clocks drift apart; a newer sample
// replaces it as soon as it is at least as good, and at once when the two cannot both be right (one of
// the clocks was set in between).
//
// Measured against the monotonic clock, not the wall clock, so setting this machine's clock by hand or
// a step of its time daemon changes nothing here.
class ServerClockOffset {
public:
    // Cheap crystals drift by up to ~100 parts per million: 6 ms a minute.
    static constexpr qint64 kDriftPartsPerMillion = 100;

    struct Estimate {
        // Server time = monotonic time + offsetMs.
        qint64 offsetMs = 0;
        qint64 errorMs = 0;
        bool operator==(const Estimate&) const = default;
    };

    // One answer: when the request went out and when its answer arrived (monotonic milliseconds), and
    // the server's time in it (milliseconds since the epoch). False when it was not kept.
    bool addSample(qint64 sentMs, qint64 receivedMs, qint64 serverMs);

    // The kept sample as it stands at monotonic time `nowMs`, its error aged; nothing before a sample.
    [[nodiscard]] std::optional<Estimate> estimateAt(qint64 nowMs) const;

private:
    struct Sample {
        qint64 offsetMs;
        qint64 errorMs;
        qint64 takenAtMs;
    };
    [[nodiscard]] static qint64 agedErrorMs(const Sample& sample, qint64 nowMs);

    std::optional<Sample> m_sample;
};
