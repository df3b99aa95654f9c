#include "media/web/YouTubeEmbed.h"

#include <QRegularExpression>

std::optional<QString> YouTubeEmbed::videoId(const QString& url, const Hosts& hosts)
{
    const QString video = QRegularExpression::escape(hosts.videoHost);
    const QString shortLink = QRegularExpression::escape(hosts.shortHost);
    // After the video host: a path with the id two segments on, one of the player paths, or a query
    // whose "v" is the id. After the short-link host: the id at once.
    const QString pattern =
        QStringLiteral("(?:%1\\/(?:[^\\/\\n\\s]+\\/\\S+\\/|(?:v|e(?:mbed)?|live|shorts)\\/|"
                       "\\S*?[?&]v=)|%2\\/)([a-zA-Z0-9_-]{11})")
            .arg(video, shortLink);
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = expression.match(url.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QUrl YouTubeEmbed::embedUrl(const QString& endpoint, const QString& id)
{
    QUrl url(endpoint);
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The endpoint may be written with or without its "/embed" path.
    if (!path.endsWith(QStringLiteral("/embed")))
        path += QStringLiteral("/embed");
    url.setPath(path + QLatin1Char('/') + id);
    url.setQuery(QStringLiteral("autoplay=1&mute=0&controls=0&loop=1&playlist=") + id +
                 QStringLiteral("&playsinline=1&rel=0&modestbranding=1&enablejsapi=1&iv_load_policy=3"
                                "&disablekb=1&fs=0"));
    return url;
}

QString YouTubeEmbed::refererFor(const QString& endpoint)
{
    const QUrl url(endpoint);
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::RemoveUserInfo);
}
