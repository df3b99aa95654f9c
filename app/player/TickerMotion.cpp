#include "player/TickerMotion.h"

#include "ui/CubicBezier.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace {

constexpr CubicBezier kDeceleration = CubicBezier::easeOut();
// The ease-out curve (0, 0, 0.58, 1) leaves its start with slope 1 / 0.58; the slowing down covers
// the distance that keeps the speed continuous where it begins.
constexpr double kDecelerationStartSlope = 1.0 / 0.58;

} // namespace

double TickerMotion::speedFor(double screenWidth, qint64 crossingSeconds)
{
    const double seconds = crossingSeconds > 0 ? static_cast<double>(crossingSeconds)
                                               : static_cast<double>(kDefaultCrossingSeconds);
    return std::clamp(screenWidth / seconds, kMinSpeed, kMaxSpeed);
}

bool TickerMotion::movesRightFor(const QString& direction)
{
    return direction.toLower() == u"rtl";
}

int TickerMotion::frameIntervalMs(double speed)
{
    if (speed <= 0)
        return static_cast<int>(std::lround(1000.0 / kMinFramesPerSecond));
    const double pointsPerFrame = std::ceil(speed / kMaxFramesPerSecond);
    const double framesPerSecond = std::max(speed / pointsPerFrame, kMinFramesPerSecond);
    return static_cast<int>(std::lround(1000.0 / framesPerSecond));
}

TickerMotion::TickerMotion(double textWidth, double speed, bool movesRight)
    : m_textWidth(std::max(0.0, textWidth))
    , m_speed(std::max(0.0, speed) / 1000.0)
    , m_movesRight(movesRight)
    , m_roundLength(m_textWidth > 0 ? m_textWidth + kGap : 0)
{
    if (!isValid())
        return;
    m_accelerationMs = kAccelerationMs;
    m_decelerationMs = kDecelerationMs;
    m_accelerationLength = m_speed * m_accelerationMs / 2;
    m_decelerationLength = m_speed * m_decelerationMs / kDecelerationStartSlope;
    const double ramps = m_accelerationLength + m_decelerationLength;
    if (ramps > m_roundLength) {
        // A round too short for both ramps at full speed: both shrink in proportion, no cruise.
        const double share = m_roundLength / ramps;
        m_accelerationMs *= share;
        m_decelerationMs *= share;
        m_accelerationLength *= share;
        m_decelerationLength *= share;
    }
    m_cruiseLength = std::max(0.0, m_roundLength - m_accelerationLength - m_decelerationLength);
    m_cruiseMs = m_cruiseLength / m_speed;
}

double TickerMotion::distanceAt(double elapsedMs) const
{
    if (!isValid() || elapsedMs <= 0)
        return 0;
    const double t = std::fmod(elapsedMs, roundMs());
    if (t < m_accelerationMs)
        return m_speed * t * t / (2 * m_accelerationMs);
    if (t < m_accelerationMs + m_cruiseMs)
        return m_accelerationLength + m_speed * (t - m_accelerationMs);
    const double progress = (t - m_accelerationMs - m_cruiseMs) / m_decelerationMs;
    return m_accelerationLength + m_cruiseLength + m_decelerationLength * kDeceleration.valueAt(progress);
}

int TickerMotion::copiesFor(double areaWidth) const
{
    if (!isValid())
        return 0;
    // The first copy's near edge runs from kStartOffset back by one round; copies follow until the
    // far edge of the area is covered.
    return static_cast<int>(std::ceil(std::max(0.0, areaWidth - kStartOffset) / m_roundLength)) + 1;
}

double TickerMotion::rowXAt(double elapsedMs, double areaWidth) const
{
    if (!isValid())
        return 0;
    const double travelled = distanceAt(elapsedMs);
    if (!m_movesRight)
        return std::round(kStartOffset - travelled);
    // Mirrored: the first copy's right edge starts kStartOffset inside the right edge, and the copies
    // before it in the row stand to its left.
    const double rowWidth = copiesFor(areaWidth) * m_roundLength - kGap;
    return std::round(areaWidth - kStartOffset - rowWidth + travelled);
}
