#include "playback/ImageItem.h"

#include "playback/ItemViewRequest.h"

ImageItem::ImageItem(QString identity, QString url, VideoFitSetting& fit, QObject* parent)
    : ItemView(ItemViewKind::Image, std::move(identity), parent)
    , m_url(std::move(url))
    , m_fit(fit)
{
    connect(&m_fit, &VideoFitSetting::modeChanged, this, &ImageItem::fitChanged);
}

void ImageItem::update(const ItemViewRequest& request)
{
    if (request.url == m_url)
        return;
    m_url = request.url;
    emit urlChanged();
}

int ImageItem::fillMode() const
{
    // The numbers of QQuickImage::FillMode, whose header is private.
    constexpr int stretch = 0;
    constexpr int preserveAspectFit = 1;
    constexpr int preserveAspectCrop = 2;
    switch (fit()) {
    case VideoFitMode::Fill:
        return stretch;
    case VideoFitMode::Cover:
        return preserveAspectCrop;
    case VideoFitMode::Contain:
        break;
    }
    return preserveAspectFit;
}
