#include "screens/SplashAnimation.h"

#include "platform/ClockTimer.h"
#include "ui/IntervalCurve.h"

#include <algorithm>

namespace {

constexpr IntervalCurve kLogoScale(0.45, 1.0, 0.00, 0.65, CubicBezier::easeOutBack());
constexpr IntervalCurve kLogoOpacity(0.0, 1.0, 0.00, 0.45, CubicBezier::easeOut());
constexpr IntervalCurve kGlowStrength(0.0, 1.0, 0.10, 0.70, CubicBezier::easeInOut());
constexpr IntervalCurve kBrandOffset(30.0, 0.0, 0.35, 0.75, CubicBezier::easeOutCubic());
constexpr IntervalCurve kBrandOpacity(0.0, 1.0, 0.35, 0.70, CubicBezier::easeOut());
constexpr IntervalCurve kSubtitleOffset(25.0, 0.0, 0.50, 0.85, CubicBezier::easeOutCubic());
constexpr IntervalCurve kSubtitleOpacity(0.0, 1.0, 0.50, 0.82, CubicBezier::easeOut());
constexpr IntervalCurve kFooterOffset(20.0, 0.0, 0.65, 0.95, CubicBezier::easeOutCubic());
constexpr IntervalCurve kFooterOpacity(0.0, 1.0, 0.65, 0.95, CubicBezier::easeOut());
constexpr IntervalCurve kProgress(0.0, 1.0, 0.20, 1.00, CubicBezier::easeInOutCubic());

constexpr double kLogoPulse = 0.035;
constexpr double kGlowGrowthPoints = 30.0;

} // namespace

SplashAnimation::SplashAnimation(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_frameTimer(new ClockTimer(clock, this))
{
    m_frameTimer->setInterval(kFrameMs);
    connect(m_frameTimer, &ClockTimer::timeout, this, &SplashAnimation::tick);
}

SplashAnimation::~SplashAnimation() = default;

SplashAnimation::Frame SplashAnimation::frameAt(qint64 elapsedMs)
{
    const qint64 elapsed = std::max<qint64>(0, elapsedMs);
    Frame f;
    f.timeline = std::min(1.0, static_cast<double>(elapsed) / kTimelineMs);
    const qint64 phase = elapsed % (2 * kAmbientHalfPeriodMs);
    const double rising = static_cast<double>(phase) / kAmbientHalfPeriodMs;
    f.ambient = rising <= 1.0 ? rising : 2.0 - rising;

    f.logoScale = kLogoScale.valueAt(f.timeline) * (1.0 + kLogoPulse * f.ambient);
    f.logoOpacity = kLogoOpacity.valueAt(f.timeline);
    f.glowStrength = kGlowStrength.valueAt(f.timeline);
    f.glowOpacity = std::clamp(f.glowStrength * (0.35 + 0.18 * f.ambient), 0.0, 1.0);
    f.glowGrowth = kGlowGrowthPoints * f.ambient;
    f.brandOffset = kBrandOffset.valueAt(f.timeline);
    f.brandOpacity = kBrandOpacity.valueAt(f.timeline);
    f.subtitleOffset = kSubtitleOffset.valueAt(f.timeline);
    f.subtitleOpacity = kSubtitleOpacity.valueAt(f.timeline);
    f.footerOffset = kFooterOffset.valueAt(f.timeline);
    f.footerOpacity = kFooterOpacity.valueAt(f.timeline);
    f.progress = kProgress.valueAt(f.timeline);
    return f;
}

void SplashAnimation::start()
{
    m_startedAtMs = m_clock.monotonicMs();
    m_frame = frameAt(0);
    m_frameTimer->start();
    emit frameChanged();
    emit runningChanged();
}

void SplashAnimation::stop()
{
    if (!m_frameTimer->isActive())
        return;
    m_frameTimer->stop();
    emit runningChanged();
}

bool SplashAnimation::isRunning() const
{
    return m_frameTimer->isActive();
}

void SplashAnimation::tick()
{
    m_frame = frameAt(m_clock.monotonicMs() - m_startedAtMs);
    emit frameChanged();
}
