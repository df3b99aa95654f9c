#include "model/PlaylistItem.h"

#include "model/ContentType.h"
#include "model/MediaUrl.h"
#include "model/ValueCoercion.h"

#include <utility>

using Json = nlohmann::ordered_json;

PlaylistItem::PlaylistItem(qint64 id, QString type, QString title, std::optional<QString> url,
                           qint64 durationSeconds, const Json* customContent)
    : m_id(id)
    , m_type(std::move(type))
    , m_title(std::move(title))
    , m_url(std::move(url))
    , m_durationSeconds(durationSeconds)
    , m_customContent(asObject(customContent) ? std::make_shared<const CustomContent>(*customContent)
                                              : nullptr)
    , m_contentKind(decideContentKind(m_type, m_url, this->customContent()))
{
}

const std::string& PlaylistItem::customContentText() const
{
    static const std::string none = jsonText(nullptr);
    if (!m_customContent)
        return none;
    // Items travel to the cache's and the players' code; whoever asks first writes the text.
    std::call_once(m_customContent->written,
                   [this] { m_customContent->text = jsonText(&m_customContent->value); });
    return m_customContent->text;
}

PlaylistItem parsePlaylistItem(const Json& item, const QString& serverBaseUrl)
{
    const Json* object = asObject(&item);
    QString url = mediaUrlOf(item, serverBaseUrl);
    QString type = normalisedType(item, url);
    return PlaylistItem(integerMember(object, "id", 0), std::move(type),
                        textMember(object, "title", QString()),
                        url.isEmpty() ? std::nullopt : std::optional<QString>(std::move(url)),
                        integerMember(object, "duration", 15), objectMember(object, "custom_content"));
}

Json itemSourceMap(const PlaylistItem& item)
{
    Json map = Json::object();
    map["id"] = item.id();
    map["title"] = item.title().toStdString();
    map["duration"] = item.durationSeconds();
    map["custom_content"] = item.customContent() ? *item.customContent() : Json();
    return map;
}
