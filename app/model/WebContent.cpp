#include "model/WebContent.h"

#include "model/ValueCoercion.h"

#include <utility>

WebContent::WebContent(QString address, std::optional<QString> html, qint64 refreshIntervalSeconds)
    : m_address(std::move(address))
    , m_html(std::move(html))
    , m_refreshIntervalSeconds(refreshIntervalSeconds)
{
}

WebContent webContentOf(const PlaylistItem& item)
{
    const nlohmann::ordered_json* custom = item.customContent();
    QString address = textForm(memberOf(custom, "url")).value_or(item.url().value_or(QString()));
    std::optional<QString> html = textForm(memberOf(custom, "html"));
    if (!html && item.type() == u"html") {
        html = textForm(memberOf(custom, "content"));
    }
    // Read from the text form on purpose: a real such as 30.5 is not a refresh interval.
    const qint64 refresh =
        parseIntegerText(textForm(memberOf(custom, "refresh_interval")).value_or(QString())).value_or(0);
    return WebContent(std::move(address), std::move(html), refresh);
}
