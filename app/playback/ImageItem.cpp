#include "playback/ImageItem.h"

#include "playback/ItemViewRequest.h"

ImageItem::ImageItem(QString identity, QString url, VideoFitSetting& fit, ImageServices* images,
                     QObject* parent)
    : ItemView(ItemViewKind::Image, std::move(identity), parent)
    , m_url(std::move(url))
    , m_fit(fit)
    , m_images(images)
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
