#include "model/ContentKind.h"

#include "DeploymentSettings.h"
#include "model/ContentType.h"
#include "model/MediaUrl.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool isTextType(const QString& type)
{
    return type == u"text" || type == u"announcement" || type == u"notice" || type == u"message";
}

bool isSplitType(const QString& type)
{
    return type == u"split_screen" || type == u"split" || type == u"multi_video";
}

bool hasZoneList(const PlaylistItem& item)
{
    const nlohmann::ordered_json* custom = item.customContent();
    if (!custom) {
        return false;
    }
    for (const char* key : {"zones", "videos", "items", "slots"}) {
        const auto it = custom->find(key);
        if (it != custom->end() && !it->is_null()) {
            return true;
        }
    }
    return false;
}

bool isWebType(const QString& type)
{
    static const QStringList words{u"url"_s,  u"web"_s, u"website"_s, u"webpage"_s,
                                   u"html"_s, u"app"_s, u"live"_s};
    return words.contains(type);
}

bool mentionsVideoHost(const QString& url)
{
    return url.contains(DeploymentSettings::youTubeHost()) ||
           url.contains(DeploymentSettings::youTubeShortHost());
}

QString itemUrl(const PlaylistItem& item)
{
    return item.url().value_or(QString());
}

} // namespace

bool isTextItem(const PlaylistItem& item)
{
    return isTextType(item.type());
}

bool isSplitItem(const PlaylistItem& item)
{
    return isSplitType(item.type()) || hasZoneList(item);
}

bool isImageItem(const PlaylistItem& item)
{
    return !isSplitItem(item) && !isTextItem(item) && (isImageWord(item.type()) || isImageUrl(itemUrl(item)));
}

bool isWebItem(const PlaylistItem& item)
{
    if (isImageItem(item)) {
        return false;
    }
    const QString url = itemUrl(item).toLower();
    return isWebType(item.type()) || mentionsVideoHost(url) || url.endsWith(u".html") ||
           url.endsWith(u".htm") || url.endsWith(u".php");
}

bool isVideoItem(const PlaylistItem& item)
{
    return !isImageItem(item) && !isSplitItem(item) && !isWebItem(item) && !isTextItem(item);
}

bool isZoneText(const ZoneItem& zone)
{
    return isTextType(zone.type());
}

bool isZoneImage(const ZoneItem& zone)
{
    return !isZoneText(zone) && (isImageWord(zone.type()) || isImageUrl(zone.url()));
}

bool isZoneWeb(const ZoneItem& zone)
{
    if (isZoneImage(zone) || isZoneText(zone)) {
        return false;
    }
    const QString& type = zone.type();
    const QString lowerUrl = zone.url().toLower();
    return isWebType(type) || type == u"youtube" || type == u"iframe" || mentionsVideoHost(zone.url()) ||
           lowerUrl.endsWith(u".html") || lowerUrl.endsWith(u".htm");
}

bool isZoneVideo(const ZoneItem& zone)
{
    return !isZoneText(zone) && !isZoneImage(zone) && !isZoneWeb(zone);
}

bool hasUsableThumbnail(const ZoneItem& zone)
{
    const QString thumbnail = zone.thumbnailUrl().trimmed().toLower();
    return !thumbnail.isEmpty() && !thumbnail.endsWith(u"null") && !thumbnail.contains(u"/stream/") &&
           (isImageUrl(thumbnail) || thumbnail.contains(u"thumb"));
}

bool isLiveStreamWeb(const LiveIndicator& live)
{
    const QString& type = live.streamType();
    return type == u"web" || type == u"youtube" || type == u"iframe" ||
           mentionsVideoHost(live.streamUrl().value_or(QString()));
}
