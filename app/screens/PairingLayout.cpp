/*
 * Works out the pairing screen's sizes from the window size. The getters compute on demand from
 * the stored size, each taking a share that depends on the orientation and holding it between
 * fixed limits.
 */
#include "screens/PairingLayout.h"

#include <algorithm>

PairingLayout::PairingLayout(QObject* parent)
    : QObject(parent)
{
}

void PairingLayout::setAvailableSize(double width, double height)
{
    const double shortSide = std::min(width, height);
    const bool portrait = width < height;
    // In portrait no measure uses the height, so going from 800x1280 to 800x1200 sends no signal.
    if (width == m_width && shortSide == m_shortSide && portrait == m_portrait)
        return;
    m_width = width;
    m_shortSide = shortSide;
    m_portrait = portrait;
    emit changed();
}

double PairingLayout::byOrientation(double portraitFactor, double landscapeFactor) const
{
    return (m_portrait ? portraitFactor : landscapeFactor) * m_shortSide;
}

double PairingLayout::cardWidth() const
{
    // Based on the width, not the shorter side: a landscape width of 1920 gives 1056, held to 580.
    return std::clamp(m_width * (m_portrait ? 0.9 : 0.55), 320.0, 580.0);
}

double PairingLayout::logoSize() const
{
    return std::clamp(byOrientation(0.28, 0.2), 95.0, 170.0);
}

double PairingLayout::brandSize() const
{
    return std::clamp(byOrientation(0.08, 0.06), 30.0, 48.0);
}

double PairingLayout::labelSize() const
{
    return std::clamp(byOrientation(0.034, 0.026), 13.0, 19.0);
}

double PairingLayout::codeSize() const
{
    return std::clamp(byOrientation(0.065, 0.045), 22.0, 36.0);
}
