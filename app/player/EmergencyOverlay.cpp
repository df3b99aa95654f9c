/*
 * Shows, updates and ends the alert as configurations arrive. show() compares the new state with
 * what is on screen and either activates, replaces the alert's fields in place or deactivates. The
 * pulse is computed from the time since activation rather than counted in steps, so a late timer
 * does not slow it.
 */
#include "player/EmergencyOverlay.h"

#include "platform/AudioPlayerFactory.h"
#include "platform/ClockTimer.h"
#include "player/EmergencyLayout.h"
#include "player/EmergencyStyle.h"

#include <exception>

double EmergencyOverlay::pulseAt(qint64 elapsedMs)
{
    // One full swing is 1300 ms: 325 gives 0.5, 650 gives 1, 975 gives 2 - 1.5 = 0.5, and 1300
    // starts again at 0. A negative time counts as 0.
    const qint64 phase = (elapsedMs < 0 ? 0 : elapsedMs) % (2 * kPulseHalfMs);
    const double up = static_cast<double>(phase) / kPulseHalfMs;
    return phase < kPulseHalfMs ? up : 2.0 - up;
}

EmergencyOverlay::EmergencyOverlay(Clock& clock, AudioPlayerFactory* audio, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_audio(audio)
    , m_pulseTimer(new ClockTimer(clock, this))
    , m_layout(new EmergencyLayout(this))
{
    connect(m_pulseTimer, &ClockTimer::timeout, this, &EmergencyOverlay::stepPulse);
}

EmergencyOverlay::~EmergencyOverlay() = default;

void EmergencyOverlay::show(const OverlayState& state)
{
    if (!state.emergencyShown) {
        deactivate();
        return;
    }
    if (!m_active) {
        activate(state.emergency);
        return;
    }
    if (state.emergency == m_alert)
        return;
    m_alert = state.emergency;
    emit alertChanged();
    // The new alert may have switched between banner and full screen. m_startMs is kept, so the
    // pulse goes on from the alert's first moment.
    updatePulseTimer();
}

void EmergencyOverlay::stop()
{
    deactivate();
}

void EmergencyOverlay::activate(const OverlayState::Emergency& alert)
{
    m_active = true;
    m_alert = alert;
    m_startMs = m_clock.monotonicMs();
    m_pulse = 0;
    emit alertChanged();
    // Sent even if the pulse was already 0, because backgroundColor also depends on the alert's
    // colours and notifies through this signal.
    emit pulseChanged();
    updatePulseTimer();
    if (alert.soundAlarm)
        startSiren();
    // Comes last, so a view that appears on it finds the texts, pulse and siren already set.
    emit activeChanged();
}

void EmergencyOverlay::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    m_pulseTimer->stop();
    if (m_siren) {
        m_siren->stop();
        m_siren.reset();
    }
    emit activeChanged();
}

void EmergencyOverlay::startSiren()
{
    if (!m_audio)
        return;
    // A siren that cannot sound must never keep the alert from showing.
    try {
        m_siren = m_audio->createPlayer();
        if (m_siren)
            m_siren->playLooping(kSirenSource, 1.0);
    } catch (const std::exception&) {
        // Drops a player that was created but failed to start, so that hasSiren() does not report
        // it.
        m_siren.reset();
    }
}

void EmergencyOverlay::updatePulseTimer()
{
    const bool drawn = m_active && !m_alert.banner;
    if (drawn && !m_pulseTimer->isActive()) {
        // Brings the pulse up to the present before the first timeout, as when a banner turns full
        // screen long after it came.
        stepPulse();
        m_pulseTimer->start(kPulseFrameMs);
    } else if (!drawn) {
        m_pulseTimer->stop();
    }
}

void EmergencyOverlay::stepPulse()
{
    const double pulse = pulseAt(m_clock.monotonicMs() - m_startMs);
    if (pulse == m_pulse)
        return;
    m_pulse = pulse;
    emit pulseChanged();
}

bool EmergencyOverlay::isPulsing() const
{
    return m_pulseTimer->isActive();
}

QString EmergencyOverlay::titleLine() const
{
    return EmergencyStyle::titleLine(m_alert.title);
}

QString EmergencyOverlay::iconKey() const
{
    return EmergencyStyle::iconKey(m_alert.icon);
}

QColor EmergencyOverlay::bannerColor()
{
    return EmergencyStyle::kBannerColor;
}

QString EmergencyOverlay::footerText()
{
    return EmergencyStyle::kFooterText;
}

QColor EmergencyOverlay::backgroundColor() const
{
    return EmergencyStyle::blend(m_alert.brightColor, m_alert.darkColor, m_pulse);
}
