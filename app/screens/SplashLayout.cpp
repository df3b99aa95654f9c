#include "screens/SplashLayout.h"

#include <algorithm>

SplashLayout::SplashLayout(QObject* parent)
    : QObject(parent)
{
}

void SplashLayout::setAvailableSize(double width, double height)
{
    const double shortSide = std::min(width, height);
    const bool portrait = width < height;
    if (height == m_height && shortSide == m_shortSide && portrait == m_portrait)
        return;
    m_height = height;
    m_shortSide = shortSide;
    m_portrait = portrait;
    emit changed();
}

double SplashLayout::byOrientation(double portraitFactor, double landscapeFactor) const
{
    return (m_portrait ? portraitFactor : landscapeFactor) * m_shortSide;
}

double SplashLayout::logoDiameter() const
{
    return std::clamp(byOrientation(0.38, 0.30), 140.0, 320.0);
}

double SplashLayout::brandSize() const
{
    return std::clamp(byOrientation(0.095, 0.08), 36.0, 72.0);
}

double SplashLayout::subtitleSize() const
{
    return std::clamp(byOrientation(0.04, 0.032), 15.0, 26.0);
}

double SplashLayout::footerTextSize() const
{
    return std::clamp(byOrientation(0.034, 0.026), 13.0, 20.0);
}

double SplashLayout::unit() const
{
    return std::clamp(0.018 * m_height, 8.0, 24.0);
}

double SplashLayout::separatorWidth() const
{
    return std::clamp(0.28 * m_shortSide, 80.0, 160.0);
}

double SplashLayout::footerPaddingX() const
{
    return std::clamp(0.04 * m_shortSide, 16.0, 32.0);
}

double SplashLayout::footerPaddingY() const
{
    return std::clamp(0.016 * m_shortSide, 8.0, 14.0);
}

GlowHalo SplashLayout::haloFor(double blur, double spread) const
{
    return GlowHalo::around(logoDiameter() / 2.0, blur, spread);
}
