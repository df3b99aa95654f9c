#include "adapters/JsonFilePreferenceStore.h"

#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <limits>

namespace {

constexpr auto kTag = u"Preferences";

const QString kTypeMember = QStringLiteral("type");
const QString kValueMember = QStringLiteral("value");
const QString kBoolType = QStringLiteral("bool");
const QString kIntegerType = QStringLiteral("integer");
const QString kRealType = QStringLiteral("real");
const QString kTextType = QStringLiteral("text");

// The four kinds the store keeps, each in one canonical QVariant type so a value reads back the same
// before and after a restart.
std::optional<QVariant> normalized(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // JSON has no spelling for NaN or infinity.
        if (!std::isfinite(value.toDouble()))
            return std::nullopt;
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return QVariant(value.toString());
    default:
        return std::nullopt;
    }
}

QJsonObject encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {{kTypeMember, kBoolType}, {kValueMember, value.toBool()}};
    case QMetaType::LongLong:
        return {{kTypeMember, kIntegerType}, {kValueMember, value.toLongLong()}};
    case QMetaType::Double:
        return {{kTypeMember, kRealType}, {kValueMember, value.toDouble()}};
    default:
        return {{kTypeMember, kTextType}, {kValueMember, value.toString()}};
    }
}

std::optional<QVariant> decode(const QJsonValue& entry)
{
    const QJsonObject object = entry.toObject();
    const QString type = object.value(kTypeMember).toString();
    const QJsonValue value = object.value(kValueMember);
    if (type == kBoolType && value.isBool())
        return QVariant(value.toBool());
    if (type == kRealType && value.isDouble())
        return QVariant(value.toDouble());
    if (type == kTextType && value.isString())
        return QVariant(value.toString());
    if (type == kIntegerType && value.isDouble()) {
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return number;
        // A hand-edited "3.0" is still the integer 3; "3.5" is not an integer at all.
        const double real = number.toDouble();
        if (std::trunc(real) == real && std::abs(real) < 9.0e15)
            return QVariant(static_cast<qlonglong>(real));
    }
    return std::nullopt;
}

} // namespace

JsonFilePreferenceStore::JsonFilePreferenceStore(QString filePath)
    : m_filePath(std::move(filePath))
{
    if (m_filePath.isEmpty())
        m_filePath = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                     QStringLiteral("/preferences.json");
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(0);
    QObject::connect(&m_flushTimer, &QTimer::timeout, &m_flushTimer, [this] { flush(); });
}

JsonFilePreferenceStore::~JsonFilePreferenceStore()
{
    flush();
}

std::optional<QVariant> JsonFilePreferenceStore::value(const QString& key) const
{
    ensureLoaded();
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

bool JsonFilePreferenceStore::setValue(const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        return false;
    std::optional<QVariant> stored = normalized(value);
    if (!stored) {
        Log::warning(kTag, QStringLiteral("not stored: \"%1\" has a type the store does not keep (%2)")
                               .arg(key, QString::fromLatin1(value.typeName())));
        return false;
    }
    change(key, std::move(stored));
    return true;
}

bool JsonFilePreferenceStore::remove(const QString& key)
{
    change(key, std::nullopt);
    return true;
}

bool JsonFilePreferenceStore::flush()
{
    m_flushTimer.stop();
    if (!m_dirty)
        return true;
    // Saving over a file that could not be read would throw away everything it holds.
    ensureLoaded();
    if (!m_loaded)
        return false;

    QJsonObject root;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        root.insert(it.key(), encode(it.value()));

    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    const QByteArray text = QJsonDocument(root).toJson();
    // A full disk takes part of the text without an error: only a whole write may replace the file.
    const bool whole = file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    if (!whole)
        file.cancelWriting();
    if (!whole || !file.commit()) {
        if (!m_saveFailureLogged)
            Log::error(kTag, QStringLiteral("could not save %1: %2").arg(m_filePath, file.errorString()));
        m_saveFailureLogged = true;
        return false;
    }
    m_saveFailureLogged = false;
    m_dirty = false;
    return true;
}

void JsonFilePreferenceStore::ensureLoaded() const
{
    if (m_loaded)
        return;

    QFile file(m_filePath);
    QHash<QString, QVariant> loaded;
    if (file.exists()) {
        QByteArray data;
        if (file.open(QIODevice::ReadOnly))
            data = file.readAll();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            // Perhaps a disk that is not mounted yet: stay unloaded so the next use tries again.
            if (!m_loadFailureLogged)
                Log::error(kTag, QStringLiteral("cannot read %1 (%2); empty until it can be read")
                                     .arg(m_filePath, file.errorString()));
            m_loadFailureLogged = true;
            return;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(data, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            // Keep the damaged file for inspection; the store starts empty and the next save replaces it.
            const QString aside = m_filePath + QStringLiteral(".corrupt");
            QFile::remove(aside);
            file.close();
            file.rename(aside);
            Log::warning(kTag, QStringLiteral("%1 is not a preference file (%2); starting empty, kept as %3")
                                   .arg(m_filePath, error.errorString(), aside));
            m_dirty = true;
        } else {
            const QJsonObject root = document.object();
            for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
                if (std::optional<QVariant> value = decode(it.value()))
                    loaded.insert(it.key(), *value);
            }
        }
    }

    for (auto it = m_unloadedChanges.cbegin(); it != m_unloadedChanges.cend(); ++it) {
        if (it.value())
            loaded.insert(it.key(), *it.value());
        else
            loaded.remove(it.key());
    }
    if (!m_unloadedChanges.isEmpty()) {
        m_dirty = true;
        scheduleFlush();
    }
    m_unloadedChanges.clear();
    m_values = std::move(loaded);
    m_loaded = true;
    m_loadFailureLogged = false;
}

void JsonFilePreferenceStore::change(const QString& key, Change change)
{
    ensureLoaded();
    if (!m_loaded)
        m_unloadedChanges.insert(key, change);
    if (change)
        m_values.insert(key, *change);
    else
        m_values.remove(key);
    m_dirty = true;
    scheduleFlush();
}

void JsonFilePreferenceStore::scheduleFlush() const
{
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}
