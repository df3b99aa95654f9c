#include "cache/StoredConfiguration.h"

#include "foundation/Log.h"
#include "model/JsonTextComparison.h"

#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>
#include <array>

using Json = nlohmann::ordered_json;

namespace {
const QString kTag = QStringLiteral("MediaCache V2");
// Far above any real configuration; a larger file is not ours to parse.
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
constexpr int kSaltBytes = 16;
// The owner's record rides in the configuration object itself, as its last member: the file stays the
// server's object, so a build that knows no record (the one an update rolls back to) still plays it.
constexpr const char* kStoredFor = "player_stored_for";

QByteArray randomSalt()
{
    std::array<quint32, kSaltBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->generate(words.begin(), words.end());
    return QByteArray(reinterpret_cast<const char*>(words.data()), kSaltBytes);
}

std::string text(const Json& record, const char* member)
{
    const auto found = record.find(member);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}
} // namespace

StoredConfiguration::StoredConfiguration(std::function<QString()> directory, std::function<Owner()> owner)
    : m_directory(std::move(directory))
    , m_owner(std::move(owner))
{
}

QByteArray StoredConfiguration::pairingDigest(const QByteArray& salt, const QString& deviceToken)
{
    return QMessageAuthenticationCode::hash(deviceToken.toUtf8(), salt, QCryptographicHash::Sha256);
}

QString StoredConfiguration::filePath() const
{
    const QString directory = m_directory ? m_directory() : QString();
    return directory.isEmpty() ? QString() : QDir(directory).filePath(kFileName);
}

StoredConfiguration::Owner StoredConfiguration::currentOwner() const
{
    return m_owner ? m_owner() : Owner();
}

bool StoredConfiguration::recordedFor(const Json& record, const Owner& owner)
{
    if (!record.is_object() || QString::fromStdString(text(record, "server")) != owner.serverBaseUrl)
        return false;
    const QByteArray salt = QByteArray::fromHex(QByteArray::fromStdString(text(record, "salt")));
    const QByteArray digest = QByteArray::fromStdString(text(record, "pairing"));
    return salt.size() == kSaltBytes && !digest.isEmpty() &&
           digest == pairingDigest(salt, owner.deviceToken).toHex();
}

std::optional<Json> StoredConfiguration::load()
{
    const QString path = filePath();
    const Owner owner = currentOwner();
    if (path.isEmpty() || owner.deviceToken.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.exists() || file.size() > kMaxBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    Json stored = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (stored.is_discarded() || !stored.is_object()) {
        Log::warning(kTag, QStringLiteral("Stored configuration unreadable, ignored"));
        return std::nullopt;
    }
    const auto record = stored.find(kStoredFor);
    const bool recorded = record != stored.end();
    if (recorded) {
        if (!recordedFor(*record, owner)) {
            Log::write(kTag,
                       QStringLiteral("Stored configuration is another server's or pairing's, deleted"));
            clear();
            return std::nullopt;
        }
        stored.erase(record);
    }
    m_kept = stored;
    m_keptFor = owner;
    // An earlier build's file has no owner's record yet: the next save writes one even for the same text.
    m_written = recorded;
    return stored;
}

bool StoredConfiguration::save(const Json& configuration)
{
    const QString path = filePath();
    const Owner owner = currentOwner();
    if (path.isEmpty() || owner.deviceToken.isEmpty())
        return false;
    if (m_kept && m_written && m_keptFor == owner && sameJsonText(*m_kept, configuration) &&
        QFile::exists(path))
        return true;
    m_kept = configuration;
    m_keptFor = owner;
    m_written = write(path, configuration, owner);
    return m_written;
}

bool StoredConfiguration::saveAgain()
{
    const QString path = filePath();
    if (!m_kept || path.isEmpty() || m_keptFor.deviceToken.isEmpty() || currentOwner() != m_keptFor)
        return false;
    if (m_written && QFile::exists(path))
        return true;
    m_written = write(path, *m_kept, m_keptFor);
    return m_written;
}

bool StoredConfiguration::write(const QString& path, const Json& configuration, const Owner& owner)
{
    const QByteArray salt = randomSalt();
    const Json record = {{"server", owner.serverBaseUrl.toStdString()},
                         {"salt", salt.toHex().toStdString()},
                         {"pairing", pairingDigest(salt, owner.deviceToken).toHex().toStdString()}};
    // Appended to the configuration's text: putting the record into a copy of the object would copy all of
    // it.
    std::string text = configuration.is_object() ? configuration.dump() : std::string("{}");
    text.pop_back();
    text += std::string(text.size() > 1 ? "," : "") + '"' + kStoredFor + "\":" + record.dump() + '}';
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        Log::error(kTag, QStringLiteral("Could not store the configuration: ") + file.errorString());
        return false;
    }
    return true;
}

void StoredConfiguration::clear()
{
    m_kept.reset();
    m_keptFor = {};
    m_written = false;
    const QString path = filePath();
    if (!path.isEmpty())
        QFile::remove(path);
}
