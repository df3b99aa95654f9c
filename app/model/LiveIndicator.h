#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The live stream of a screen and its "live" badge. A default-constructed indicator holds the defaults.
class LiveIndicator {
public:
    LiveIndicator();
    LiveIndicator(bool enabled, QString position, bool isLive, QString title,
                  std::optional<QString> streamUrl, QString streamType);

    [[nodiscard]] bool enabled() const { return m_enabled; }
    [[nodiscard]] const QString& position() const { return m_position; }
    [[nodiscard]] bool isLive() const { return m_isLive; }
    [[nodiscard]] const QString& title() const { return m_title; }
    // Resolved stream URL; nothing when the server gave none.
    [[nodiscard]] const std::optional<QString>& streamUrl() const { return m_streamUrl; }
    // Lower case ("hls", "web", "youtube", ...).
    [[nodiscard]] const QString& streamType() const { return m_streamType; }

private:
    bool m_enabled;
    QString m_position;
    bool m_isLive;
    QString m_title;
    std::optional<QString> m_streamUrl;
    QString m_streamType;
};

// Reads "live_indicator"; the stream URL is resolved against serverBaseUrl. Never fails.
[[nodiscard]] LiveIndicator parseLiveIndicator(const nlohmann::ordered_json& liveIndicator,
                                               const QString& serverBaseUrl);
