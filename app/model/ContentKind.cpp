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

bool hasZoneList(const nlohmann::ordered_json* custom)
{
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

} // namespace

ContentKind decideContentKind(const QString& type, const std::optional<QString>& url,
                              const nlohmann::ordered_json* customContent)
{
    if (isTextType(type)) {
        return ContentKind::Text;
    }
    if (isSplitType(type) || hasZoneList(customContent)) {
        return ContentKind::Split;
    }
    const QString address = url.value_or(QString());
    if (isImageWord(type) || isImageUrl(address)) {
        return ContentKind::Image;
    }
    const QString lower = address.toLower();
    if (isWebType(type) || mentionsVideoHost(lower) || lower.endsWith(u".html") || lower.endsWith(u".htm") ||
        lower.endsWith(u".php")) {
        return ContentKind::Web;
    }
    return ContentKind::Video;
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
