#pragma once

#include <QtGlobal>

// How the ticker's text moves. Copies of the text follow each other with an 80-point gap; one round
// carries them by the text's width plus the gap, starting from rest 20 points inside the edge the text
// comes from: the speed rises linearly over the first half second, holds, and eases out to rest over
// the last half second, and the next round starts at once. The picture at the end of a round is the
// picture at its start, so the text seems to run endlessly with a short breath between rounds.
//
// Distances in points, times in milliseconds.
class TickerMotion {
public:
    static constexpr double kGap = 80;
    static constexpr double kStartOffset = 20;
    static constexpr double kMinSpeed = 30;
    static constexpr double kMaxSpeed = 150;
    static constexpr qint64 kDefaultCrossingSeconds = 20;
    static constexpr double kAccelerationMs = 500;
    static constexpr double kDecelerationMs = 500;
    // The frame rate is chosen from the speed, between these two; see frameIntervalMs.
    static constexpr double kMaxFramesPerSecond = 60;
    static constexpr double kMinFramesPerSecond = 30;

    // Points per second: the screen's width crossed in `crossingSeconds` (20 when not above 0),
    // clamped to 30..150.
    [[nodiscard]] static double speedFor(double screenWidth, qint64 crossingSeconds);
    // "rtl" in any letter case moves the text towards the right, entering at the left edge; anything
    // else moves it towards the left, entering at the right edge.
    [[nodiscard]] static bool movesRightFor(const QString& direction);
    // Time between frames: as long as possible while the text, at full speed, moves a whole number of
    // points per frame and the rate stays within 30..60 frames a second. Even steps look smoother than
    // more frames with uneven ones, and every frame saved is a redraw saved.
    [[nodiscard]] static int frameIntervalMs(double speed);

    TickerMotion() = default;
    TickerMotion(double textWidth, double speed, bool movesRight);

    [[nodiscard]] bool isValid() const { return m_roundLength > 0 && m_speed > 0; }
    // Points per second.
    [[nodiscard]] double speed() const { return m_speed * 1000.0; }
    [[nodiscard]] bool movesRight() const { return m_movesRight; }
    // Text width plus the gap: the distance of one round, and the spacing of the copies.
    [[nodiscard]] double roundLength() const { return m_roundLength; }
    [[nodiscard]] double roundMs() const { return m_accelerationMs + m_cruiseMs + m_decelerationMs; }
    // How far the text has come within its current round, `elapsedMs` after the first round began:
    // 0 at the start of every round, approaching roundLength() at its end.
    [[nodiscard]] double distanceAt(double elapsedMs) const;
    // Copies of the text it takes to fill an area `areaWidth` wide at every moment.
    [[nodiscard]] int copiesFor(double areaWidth) const;
    // Left edge of the row of copies (copies from left to right, kGap apart) in an area `areaWidth`
    // wide, `elapsedMs` after the start, rounded to whole points.
    [[nodiscard]] double rowXAt(double elapsedMs, double areaWidth) const;

private:
    double m_textWidth = 0;
    double m_speed = 0; // points per millisecond
    bool m_movesRight = false;
    double m_roundLength = 0;
    double m_accelerationMs = 0;
    double m_cruiseMs = 0;
    double m_decelerationMs = 0;
    double m_accelerationLength = 0;
    double m_cruiseLength = 0;
    double m_decelerationLength = 0;
};
