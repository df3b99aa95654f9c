#pragma once

#include <QColor>
#include <QString>
#include <nlohmann/json.hpp>

// What an announcement card shows, read leniently from the map its caller builds: "id", "title",
// "duration" (playlist items only) and "custom_content". Bad values never fail; they fall back to the
// defaults.
class AnnouncementContent {
public:
    static constexpr int kDefaultDurationSeconds = 15;

    // The defaults of an empty map.
    AnnouncementContent();

    [[nodiscard]] static AnnouncementContent fromMap(const nlohmann::ordered_json& map);

    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const QString& body() const { return m_body; }
    [[nodiscard]] int durationSeconds() const { return m_durationSeconds; }
    [[nodiscard]] const QColor& backgroundColor() const { return m_backgroundColor; }
    [[nodiscard]] const QColor& textColor() const { return m_textColor; }
    [[nodiscard]] const QString& badgeText() const { return m_badgeText; }
    [[nodiscard]] const QColor& badgeColor() const { return m_badgeColor; }
    [[nodiscard]] const QString& iconName() const { return m_iconName; }

    friend bool operator==(const AnnouncementContent&, const AnnouncementContent&) = default;

private:
    QString m_title;
    QString m_body;
    int m_durationSeconds;
    QColor m_backgroundColor;
    QColor m_textColor;
    QString m_badgeText;
    QColor m_badgeColor;
    QString m_iconName;
};

// The colour rule of announcements: any JSON value in its text form, trimmed, with "#" and "0x"
// removed; six digits are opaque, eight carry their alpha first. Missing, empty or non-hexadecimal
// values give the fallback. Unlike the screen's colour texts it takes numbers and a "0x" prefix.
[[nodiscard]] QColor announcementColor(const nlohmann::ordered_json* value, const QColor& fallback);

// A duration member: a JSON integer as it is, anything else through its text as a decimal integer;
// below 1 or unreadable gives nothing.
[[nodiscard]] std::optional<int> announcementDurationSeconds(const nlohmann::ordered_json* value);
