#include "model/ViewIdentity.h"

using namespace Qt::StringLiterals;

QString textItemKey(const PlaylistItem& item)
{
    return u"text_"_s + QString::number(item.id());
}

QString splitItemKey(const PlaylistItem& item)
{
    return u"split_"_s + QString::number(item.id()) + u'_' + QString::fromStdString(item.customContentText());
}

QString webItemKey(const PlaylistItem& item)
{
    return u"web_"_s + QString::number(item.id());
}

QString mediaItemKey(const PlaylistItem& item)
{
    return u"media_"_s + QString::number(item.id());
}

QString itemViewKey(const PlaylistItem& item)
{
    switch (item.contentKind()) {
    case ContentKind::Text:
        return textItemKey(item);
    case ContentKind::Split:
        return splitItemKey(item);
    case ContentKind::Web:
        return webItemKey(item);
    case ContentKind::Image:
    case ContentKind::Video:
        break;
    }
    return mediaItemKey(item);
}

QString liveVideoKey(const QString& streamUrl)
{
    return u"live_video_"_s + streamUrl;
}

QString liveWebKey(const QString& streamUrl)
{
    return u"live_web_"_s + streamUrl;
}

QString zoneSlotKey(const ZoneItem& zone)
{
    return u"zone_"_s + QString::number(zone.id()) + u'_' + zone.type() + u'_' + zone.url();
}

QString zoneTextKey(const ZoneItem& zone)
{
    return u"zone_text_"_s + QString::number(zone.id());
}

QString zoneWebKey(const ZoneItem& zone)
{
    return u"zone_web_"_s + QString::number(zone.id()) + u'_' + zone.url();
}

QString networkImageKey(const QString& resolvedUrl, int retryCount)
{
    return u"img_"_s + resolvedUrl + u'_' + QString::number(retryCount);
}
