#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// YouTube links of every common form (watch?v=, the short-link host, /embed/, /v/, /e/, /live/,
// /shorts/, a channel path with the id further on) lead to one embedded player that starts by itself with
// sound, without controls, looping over its one video.
class YouTubeEmbed {
public:
    struct Hosts {
        QString videoHost;
        QString shortHost;
    };

    // The 11-character video id of a YouTube link, matched without regard to case; nothing for any
    // other address.
    [[nodiscard]] static std::optional<QString> videoId(const QString& url, const Hosts& hosts);

    // The embed address below `endpoint` (the privacy-enhanced embed service): "/embed/" + id, with the id
    // again as the one-video playlist that makes it loop.
    [[nodiscard]] static QUrl embedUrl(const QString& endpoint, const QString& id);

    // What the embed is loaded with as "Referer": the endpoint's scheme and host (and a port that is
    // not the default), without a path. The player refuses embeds that come without one.
    [[nodiscard]] static QString refererFor(const QString& endpoint);
};
