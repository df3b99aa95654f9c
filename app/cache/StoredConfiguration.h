#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

// The last configuration the player put on screen, kept beside the media cache's index so that a display
// that restarts while its server is unreachable plays it at once from the cached files. It is replaced
// atomically, so a power cut leaves either the old copy or the new one.
//
// A copy belongs to the server and the pairing it came from. The file records the server address and a
// salted digest of the device token (never the token itself) in one member of its own beside the server's
// members, so the file stays a configuration an earlier build can play; a copy recorded for another server or
// another pairing is deleted instead of played, whoever forgot to delete it before. A file without that
// record was written by an earlier build, which kept it only while paired and replaced it with every
// answer of its server: it is played as the current pairing's, and recorded as such at the next save.
class StoredConfiguration {
public:
    static inline const QString kFileName = QStringLiteral("last_configuration.json");

    // Whom the display answers to now: the server address in use and the device token.
    struct Owner {
        QString serverBaseUrl;
        QString deviceToken;
        bool operator==(const Owner&) const = default;
    };

    // `directory` names the folder when asked (the media cache's, once it is open); empty means none.
    // `owner` is asked at every load and save.
    StoredConfiguration(std::function<QString()> directory, std::function<Owner()> owner);

    // The stored object when it belongs to the current owner; nothing when there is none, it cannot be
    // read, or it is another owner's (that file is deleted). A display without a token plays nothing.
    [[nodiscard]] std::optional<nlohmann::ordered_json> load();
    // Keeps `configuration` for the current owner and writes it unless the file holds it already; false
    // when it could not be written or there is no token.
    bool save(const nlohmann::ordered_json& configuration);
    // Writes the configuration last saved or loaded once more when its file has gone (the cache folder
    // was emptied), as long as the owner it was kept for is still the owner; false when nothing was
    // written back.
    bool saveAgain();
    // Forgets the kept configuration and deletes the file.
    void clear();

    // Tells pairings apart without keeping their secret: an HMAC-SHA-256 of the token keyed with a
    // random salt stored beside it.
    [[nodiscard]] static QByteArray pairingDigest(const QByteArray& salt, const QString& deviceToken);

private:
    [[nodiscard]] QString filePath() const;
    [[nodiscard]] Owner currentOwner() const;
    // Whether the recorded owner of a file is `owner`.
    [[nodiscard]] static bool recordedFor(const nlohmann::ordered_json& record, const Owner& owner);
    bool write(const QString& path, const nlohmann::ordered_json& configuration, const Owner& owner);

    std::function<QString()> m_directory;
    std::function<Owner()> m_owner;
    // What was last saved or loaded, kept as a value: comparing it costs a fraction of writing the text
    // out again, and it is what goes back when the file was deleted under it.
    std::optional<nlohmann::ordered_json> m_kept;
    Owner m_keptFor;
    // The file holds m_kept, recorded for m_keptFor.
    bool m_written = false;
};
