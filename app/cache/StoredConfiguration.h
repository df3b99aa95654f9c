#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

// The last configuration the player put on screen, kept beside the media cache's index so that a display
// that restarts while its server is unreachable plays it at once from the cached files. It holds the
// server's configuration object and nothing else (never a token), and is replaced atomically, so a
// power cut leaves either the old copy or the new one.
class StoredConfiguration {
public:
    static inline const QString kFileName = QStringLiteral("last_configuration.json");

    // `directory` names the folder when asked (the media cache's, once it is open); empty means none.
    explicit StoredConfiguration(std::function<QString()> directory);

    // The stored object, or nothing when there is none or it cannot be read.
    [[nodiscard]] std::optional<nlohmann::ordered_json> load() const;
    // Writes `configuration` unless the same text is stored already; false when it could not be written.
    bool save(const nlohmann::ordered_json& configuration);
    void clear();

private:
    [[nodiscard]] QString filePath() const;

    std::function<QString()> m_directory;
    // What was last written, kept as a value: comparing it costs a fraction of writing the text out again.
    std::optional<nlohmann::ordered_json> m_saved;
};
