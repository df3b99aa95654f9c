#include "player/BrandWatermark.h"

#include "DeploymentSettings.h"

#include <algorithm>

BrandWatermark::BrandWatermark(QObject* parent)
    : QObject(parent)
{
}

void BrandWatermark::setAvailableSize(const QSizeF& size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit placementChanged();
}

void BrandWatermark::setConfiguration(const QString& orientation, double bottomTickerInset)
{
    if (orientation == m_orientation && bottomTickerInset == m_bottomTickerInset)
        return;
    m_orientation = orientation;
    m_bottomTickerInset = bottomTickerInset;
    emit placementChanged();
}

void BrandWatermark::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    emit onlineChanged();
}

QString BrandWatermark::webAddress()
{
    return DeploymentSettings::makerWebAddress();
}

QString BrandWatermark::logoSource()
{
    return QStringLiteral("qrc:/velquor/images/quvex_logo.svg");
}

bool BrandWatermark::isPortrait() const
{
    return m_orientation == u"portrait" || m_size.height() > m_size.width();
}

double BrandWatermark::logoSide() const
{
    const double shorter = std::min(m_size.width(), m_size.height());
    return isPortrait() ? std::clamp(shorter * 0.085, 38.0, 54.0) : std::clamp(shorter * 0.068, 40.0, 60.0);
}

double BrandWatermark::fontSize() const
{
    return std::clamp(logoSide() * 0.24, 10.0, 13.5);
}
