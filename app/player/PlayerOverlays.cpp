#include "player/PlayerOverlays.h"

PlayerOverlays::PlayerOverlays(QObject* parent)
    : QObject(parent)
{
}

void PlayerOverlays::show(const ScreenConfig& config)
{
    OverlayState next = OverlayState::of(config);
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit changed();
}
