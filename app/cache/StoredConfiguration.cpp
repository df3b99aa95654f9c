#include "cache/StoredConfiguration.h"

#include "foundation/Log.h"
#include "model/JsonTextComparison.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
const QString kTag = QStringLiteral("MediaCache V2");
// Far above any real configuration; a larger file is not ours to parse.
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
} // namespace

StoredConfiguration::StoredConfiguration(std::function<QString()> directory)
    : m_directory(std::move(directory))
{
}

QString StoredConfiguration::filePath() const
{
    const QString directory = m_directory ? m_directory() : QString();
    return directory.isEmpty() ? QString() : QDir(directory).filePath(kFileName);
}

std::optional<nlohmann::ordered_json> StoredConfiguration::load() const
{
    const QString path = filePath();
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.exists() || file.size() > kMaxBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    nlohmann::ordered_json configuration =
        nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (configuration.is_discarded() || !configuration.is_object()) {
        Log::warning(kTag, QStringLiteral("Stored configuration unreadable, ignored"));
        return std::nullopt;
    }
    return configuration;
}

bool StoredConfiguration::save(const nlohmann::ordered_json& configuration)
{
    const QString path = filePath();
    if (path.isEmpty())
        return false;
    if (m_saved && sameJsonText(*m_saved, configuration) && QFile::exists(path))
        return true;
    const std::string text = configuration.dump();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        Log::error(kTag, QStringLiteral("Could not store the configuration: ") + file.errorString());
        return false;
    }
    m_saved = configuration;
    return true;
}

void StoredConfiguration::clear()
{
    m_saved.reset();
    const QString path = filePath();
    if (!path.isEmpty())
        QFile::remove(path);
}
