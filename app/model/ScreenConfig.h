#pragma once

#include "model/EmergencyAlert.h"
#include "model/LiveIndicator.h"
#include "model/Playlist.h"
#include "model/SyncGroup.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Everything one screen shows, as the server configured it. A default-constructed configuration is what
// an empty configuration object gives. Immutable: a new configuration replaces the whole record.
class ScreenConfig {
public:
    ScreenConfig();

    [[nodiscard]] qint64 revision() const { return m_revision; }
    [[nodiscard]] const QString& orientation() const { return m_orientation; }
    [[nodiscard]] const QString& backgroundColor() const { return m_backgroundColor; }
    [[nodiscard]] const std::optional<QString>& backgroundImageUrl() const { return m_backgroundImageUrl; }
    // Period of the heartbeat loop, always 3 to 5 seconds.
    [[nodiscard]] int syncIntervalSeconds() const { return m_syncIntervalSeconds; }
    [[nodiscard]] bool clockEnabled() const { return m_clockEnabled; }
    [[nodiscard]] const QString& clockPosition() const { return m_clockPosition; }
    [[nodiscard]] const QString& clockFormat() const { return m_clockFormat; }
    [[nodiscard]] const QString& clockColor() const { return m_clockColor; }
    [[nodiscard]] bool clockShowDate() const { return m_clockShowDate; }
    [[nodiscard]] bool tickerEnabled() const { return m_tickerEnabled; }
    [[nodiscard]] const QString& tickerPosition() const { return m_tickerPosition; }
    [[nodiscard]] const QString& tickerText() const { return m_tickerText; }
    [[nodiscard]] const QString& tickerBackgroundColor() const { return m_tickerBackgroundColor; }
    [[nodiscard]] const QString& tickerTextColor() const { return m_tickerTextColor; }
    [[nodiscard]] qint64 tickerSpeedSeconds() const { return m_tickerSpeedSeconds; }
    [[nodiscard]] const QString& tickerDirection() const { return m_tickerDirection; }
    [[nodiscard]] double tickerFontSize() const { return m_tickerFontSize; }
    [[nodiscard]] bool emergencyActive() const { return m_emergencyActive; }
    // Present exactly when "is_active" is the JSON value true.
    [[nodiscard]] const std::optional<EmergencyAlert>& emergency() const { return m_emergency; }
    [[nodiscard]] const std::optional<Playlist>& playlist() const { return m_playlist; }
    [[nodiscard]] const std::optional<LiveIndicator>& liveIndicator() const { return m_liveIndicator; }
    // The group of screens it plays with; nothing when the configuration names none.
    [[nodiscard]] const std::optional<SyncGroup>& syncGroup() const { return m_syncGroup; }

private:
    friend ScreenConfig parseScreenConfig(const nlohmann::ordered_json& configuration,
                                          const QString& serverBaseUrl);

    qint64 m_revision;
    QString m_orientation;
    QString m_backgroundColor;
    std::optional<QString> m_backgroundImageUrl;
    int m_syncIntervalSeconds;
    bool m_clockEnabled;
    QString m_clockPosition;
    QString m_clockFormat;
    QString m_clockColor;
    bool m_clockShowDate;
    bool m_tickerEnabled;
    QString m_tickerPosition;
    QString m_tickerText;
    QString m_tickerBackgroundColor;
    QString m_tickerTextColor;
    qint64 m_tickerSpeedSeconds;
    QString m_tickerDirection;
    double m_tickerFontSize;
    bool m_emergencyActive;
    std::optional<EmergencyAlert> m_emergency;
    std::optional<Playlist> m_playlist;
    std::optional<LiveIndicator> m_liveIndicator;
    std::optional<SyncGroup> m_syncGroup;
};

// Reads a screen configuration object; media URLs are resolved against serverBaseUrl (the current server
// base URL). Lenient about everything except the strictly typed members: a wrong JSON type there, a
// configuration that is not an object at all or one nested more than 64 levels deep throws ModelTypeError,
// and the caller keeps what it shows.
[[nodiscard]] ScreenConfig parseScreenConfig(const nlohmann::ordered_json& configuration,
                                             const QString& serverBaseUrl);
