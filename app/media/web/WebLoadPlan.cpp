#include "media/web/WebLoadPlan.h"

WebLoadPlan WebLoadPlan::decide(const QString& url, const std::optional<QString>& html,
                                const Settings& settings)
{
    WebLoadPlan plan;
    if (html && !html->trimmed().isEmpty()) {
        plan.kind = Kind::Html;
        plan.html = *html;
        return plan;
    }
    if (const auto id = YouTubeEmbed::videoId(url, settings.hosts)) {
        plan.kind = Kind::Embed;
        plan.url = YouTubeEmbed::embedUrl(settings.embedEndpoint, *id);
        plan.address = plan.url.toString();
        plan.referer = YouTubeEmbed::refererFor(settings.embedEndpoint);
        return plan;
    }
    QString address = url.trimmed();
    if (address.isEmpty())
        return plan;
    // Compared as written: only the lower-case prefixes count as a scheme.
    if (!address.startsWith(QStringLiteral("http://")) && !address.startsWith(QStringLiteral("https://")))
        address.prepend(QStringLiteral("https://"));
    plan.address = address;
    const QUrl parsed(address, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty()) {
        plan.kind = Kind::Invalid;
        return plan;
    }
    plan.kind = Kind::Address;
    plan.url = parsed;
    return plan;
}
