#include "model/LiveIndicator.h"

#include "model/MediaUrl.h"
#include "model/ValueCoercion.h"

#include <utility>

using namespace Qt::StringLiterals;

LiveIndicator::LiveIndicator()
    : LiveIndicator(false, u"top_right"_s, false, QString(), std::nullopt, u"hls"_s)
{
}

LiveIndicator::LiveIndicator(bool enabled, QString position, bool isLive, QString title,
                             std::optional<QString> streamUrl, QString streamType)
    : m_enabled(enabled)
    , m_position(std::move(position))
    , m_isLive(isLive)
    , m_title(std::move(title))
    , m_streamUrl(std::move(streamUrl))
    , m_streamType(std::move(streamType))
{
}

LiveIndicator parseLiveIndicator(const nlohmann::ordered_json& liveIndicator, const QString& serverBaseUrl)
{
    const auto* object = asObject(&liveIndicator);
    const LiveIndicator defaults;
    return LiveIndicator(isTruthy(memberOf(object, "enabled")),
                         textMember(object, "position", defaults.position()),
                         isTruthy(memberOf(object, "is_live")), textMember(object, "title", defaults.title()),
                         optionalMediaUrl(memberOf(object, "stream_url"), serverBaseUrl),
                         textMember(object, "stream_type", defaults.streamType()).toLower());
}
