#pragma once

#include "model/PlaylistItem.h"

#include <QString>
#include <optional>

// What a web view of a playlist item loads: an address or inline HTML, and how often it reloads.
class WebContent {
public:
    WebContent(QString address, std::optional<QString> html, qint64 refreshIntervalSeconds);

    // The custom content's "url" as written (not resolved), else the item's resolved URL, else "".
    [[nodiscard]] const QString& address() const { return m_address; }
    [[nodiscard]] const std::optional<QString>& html() const { return m_html; }
    // 0 means no automatic reload.
    [[nodiscard]] qint64 refreshIntervalSeconds() const { return m_refreshIntervalSeconds; }

private:
    QString m_address;
    std::optional<QString> m_html;
    qint64 m_refreshIntervalSeconds;
};

[[nodiscard]] WebContent webContentOf(const PlaylistItem& item);
