#include "model/ZoneItem.h"

#include "model/ContentType.h"
#include "model/MediaUrl.h"
#include "model/ValueCoercion.h"

#include <optional>
#include <utility>

using Json = nlohmann::ordered_json;

ZoneItem::ZoneItem(qint64 id, QString title, QString url, QString thumbnailUrl, QString type,
                   const Json* customContent)
    : m_id(id)
    , m_title(std::move(title))
    , m_url(std::move(url))
    , m_thumbnailUrl(std::move(thumbnailUrl))
    , m_type(std::move(type))
    , m_customContent(asObject(customContent) ? std::make_shared<const Json>(*customContent) : nullptr)
{
}

namespace {

QString thumbnailOf(const Json* zone, const QString& base)
{
    std::optional<QString> text = textForm(memberOf(zone, "thumbnail_url"));
    if (!text) {
        text = textForm(memberOf(objectMember(zone, "media"), "thumbnail_url"));
    }
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty() || trimmed.compare(u"null", Qt::CaseInsensitive) == 0) {
        return {};
    }
    return resolveMediaUrl(trimmed, base);
}

} // namespace

ZoneItem parseZoneItem(const Json& zone, const QString& base)
{
    const Json* object = asObject(&zone);
    std::optional<QString> title = textForm(memberOf(object, "title"));
    if (!title) {
        title = textForm(memberOf(object, "name"));
    }
    QString url = mediaUrlOf(zone, base);
    QString type = normalisedType(zone, url);
    return ZoneItem(integerMember(object, "id", 0), title.value_or(QString()), std::move(url),
                    thumbnailOf(object, base), std::move(type), objectMember(object, "custom_content"));
}
