#pragma once

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

// One zone of a split-screen item. An immutable value; copies share the custom content.
class ZoneItem {
public:
    // customContent is kept only when it is a JSON object.
    ZoneItem(qint64 id, QString title, QString url, QString thumbnailUrl, QString type,
             const nlohmann::ordered_json* customContent);

    [[nodiscard]] qint64 id() const { return m_id; }
    [[nodiscard]] const QString& title() const { return m_title; }
    // Resolved media URL, "" when the zone names none.
    [[nodiscard]] const QString& url() const { return m_url; }
    // Resolved thumbnail URL, "" when there is none.
    [[nodiscard]] const QString& thumbnailUrl() const { return m_thumbnailUrl; }
    [[nodiscard]] const QString& type() const { return m_type; }
    // The zone's "custom_content" object, nullptr when there is none.
    [[nodiscard]] const nlohmann::ordered_json* customContent() const { return m_customContent.get(); }

private:
    qint64 m_id;
    QString m_title;
    QString m_url;
    QString m_thumbnailUrl;
    QString m_type;
    std::shared_ptr<const nlohmann::ordered_json> m_customContent;
};

// Reads one zone; its URLs are resolved against `base`. Never fails.
[[nodiscard]] ZoneItem parseZoneItem(const nlohmann::ordered_json& zone, const QString& base);
