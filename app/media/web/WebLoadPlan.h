#pragma once

#include "media/web/YouTubeEmbed.h"

#include <QString>
#include <QUrl>
#include <optional>

// What a web view loads for its inputs, decided before anything touches the page: inline HTML first
// (blank HTML falls through), then a YouTube link as its embed, then the address itself, with "https://"
// put in front when it names no http or https scheme. An empty address loads nothing.
struct WebLoadPlan {
    enum class Kind { Html, Embed, Address, Empty, Invalid };

    struct Settings {
        QString embedEndpoint;
        YouTubeEmbed::Hosts hosts;
    };

    Kind kind = Kind::Empty;
    QString html;
    QUrl url;
    // Embeds only: the "Referer" they are loaded with.
    QString referer;
    // The address as it was written into the plan (after the scheme prefix), for logs and messages.
    QString address;

    [[nodiscard]] static WebLoadPlan decide(const QString& url, const std::optional<QString>& html,
                                            const Settings& settings);
};
