/*
 * Passes each configuration's overlay state on to the clock, ticker and emergency overlays, which
 * it owns as their QObject parent. A state equal to the last one is dropped, and after stop()
 * nothing is shown again.
 */
#include "player/PlayerOverlays.h"

#include "player/ClockOverlay.h"
#include "player/EmergencyOverlay.h"
#include "player/TickerBar.h"

PlayerOverlays::PlayerOverlays(Services services, QObject* parent)
    : QObject(parent)
    , m_images(services.images)
    , m_clock(new ClockOverlay(services.clock, this))
    , m_ticker(new TickerBar(services.clock, this))
    , m_emergency(new EmergencyOverlay(services.clock, services.audio, this))
{
}

PlayerOverlays::~PlayerOverlays() = default;

void PlayerOverlays::show(const ScreenConfig& config)
{
    if (m_stopped)
        return;
    OverlayState next = OverlayState::of(config);
    if (next == m_state)
        return;
    m_state = std::move(next);
    // Style goes before visibility, because showing the clock takes its text at once and needs the
    // new format.
    m_clock->setStyle(m_state.clock);
    m_clock->setShown(m_state.clockShown);
    m_ticker->setStyle(m_state.ticker, m_state.tickerAtBottom);
    m_ticker->setShown(m_state.tickerShown);
    m_emergency->show(m_state);
    emit changed();
}

void PlayerOverlays::stop()
{
    m_stopped = true;
    m_clock->setShown(false);
    m_ticker->setShown(false);
    m_emergency->stop();
}
