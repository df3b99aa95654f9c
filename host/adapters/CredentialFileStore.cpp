#include "adapters/CredentialFileStore.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr auto kTag = u"SecureStore";

constexpr QFileDevice::Permissions kDirectoryMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

constexpr QFileDevice::Permissions kModeBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
    QFileDevice::ExeOther;

// Narrows `path` to `mode` when it allows more. One that allows no more is left alone: on a read-only
// mount, or for a file of another owner, changing it would fail although nothing needs changing.
bool restrictTo(QFile& file, QFileDevice::Permissions mode)
{
    const QFileDevice::Permissions current = file.permissions() & kModeBits;
    if (!(current & ~mode))
        return true;
    return file.setPermissions(mode);
}

// The answer arrives on a later event-loop turn, as the keyring's would, and is dropped when its
// context is gone by then (a queued call dies with its receiver).
void deliver(QObject* context, std::function<void()> call)
{
    QObject* receiver = context ? context : QCoreApplication::instance();
    if (!receiver)
        return;
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

} // namespace

CredentialFileStore::CredentialFileStore(QString directory)
    : m_directory(std::move(directory))
{
    if (m_directory.isEmpty())
        m_directory = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                      QStringLiteral("/credentials");
}

QString CredentialFileStore::filePath() const
{
    return m_directory + QStringLiteral("/credentials.json");
}

void CredentialFileStore::read(const QString& key, QObject* context, ReadCallback done)
{
    ReadResult result;
    if (const auto values = load()) {
        result.ok = true;
        const auto it = values->constFind(key);
        if (it != values->cend())
            result.value = *it;
    }
    deliver(context, [done = std::move(done), result] { done(result); });
}

void CredentialFileStore::write(const QString& key, const QString& value, QObject* context,
                                WriteCallback done)
{
    const bool ok = change(key, value);
    deliver(context, [done = std::move(done), ok] { done(ok); });
}

void CredentialFileStore::remove(const QString& key, QObject* context, WriteCallback done)
{
    const bool ok = change(key, std::nullopt);
    deliver(context, [done = std::move(done), ok] { done(ok); });
}

std::optional<QHash<QString, QString>> CredentialFileStore::load(bool* damaged) const
{
    QHash<QString, QString> values;
    if (!prepareDirectory())
        return std::nullopt;
    QFile file(filePath());
    if (!file.exists())
        return values;
    // Tighten a file left with wider permissions (an older build, a copied profile) before reading it.
    if (!restrictTo(file, kFileMode)) {
        Log::error(
            kTag,
            QStringLiteral("cannot restrict %1 to its owner: %2").arg(file.fileName(), file.errorString()));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Log::error(kTag, QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // The message names the file and the parse error only: its content may be a secret.
        Log::error(kTag, QStringLiteral("%1 is damaged (%2)").arg(file.fileName(), error.errorString()));
        if (damaged)
            *damaged = true;
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        if (it.value().isString())
            values.insert(it.key(), it.value().toString());
    }
    return values;
}

bool CredentialFileStore::save(const QHash<QString, QString>& values) const
{
    QJsonObject root;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        root.insert(it.key(), it.value());

    QSaveFile file(filePath());
    // The temporary file is restricted before the secret is written into it, so no moment exists in
    // which the secret lies on disk readable by others.
    // A full disk takes part of the text without an error: only a whole write may replace the file.
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Compact);
    const bool whole =
        file.open(QIODevice::WriteOnly) && file.setPermissions(kFileMode) && file.write(text) == text.size();
    if (!whole)
        file.cancelWriting();
    const bool saved = whole && file.commit();
    if (!saved) {
        Log::error(kTag, QStringLiteral("cannot save %1: %2").arg(filePath(), file.errorString()));
        return false;
    }
    QFile written(filePath());
    return restrictTo(written, kFileMode);
}

bool CredentialFileStore::prepareDirectory() const
{
    const QDir dir(m_directory);
    if (!dir.exists()) {
        QDir().mkpath(QFileInfo(m_directory).absolutePath());
        // Created with the owner-only mode directly, not widened by the umask first.
        if (!QDir().mkdir(m_directory, kDirectoryMode) && !dir.exists()) {
            Log::error(kTag, QStringLiteral("cannot create %1").arg(m_directory));
            return false;
        }
    }
    QFile directory(m_directory);
    if (!restrictTo(directory, kDirectoryMode)) {
        Log::warning(kTag, QStringLiteral("cannot restrict %1 to its owner").arg(m_directory));
        return false;
    }
    return true;
}

bool CredentialFileStore::change(const QString& key, const std::optional<QString>& value) const
{
    bool damaged = false;
    std::optional<QHash<QString, QString>> values = load(&damaged);
    if (!values) {
        // A damaged file holds nothing usable, so replacing it loses nothing; one that merely cannot be
        // read may still hold the other secret and is left alone.
        if (!damaged)
            return false;
        values.emplace();
    }
    if (value)
        values->insert(key, *value);
    else if (!values->remove(key))
        return true;
    return save(*values);
}
