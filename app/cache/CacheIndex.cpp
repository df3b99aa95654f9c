/*
 * Holds the cache's entries in a hash for lookup and their keys in a separate list for order, and
 * moves both to and from a JSON file. Each key stands once in the list and once in the hash, so
 * every change has to touch both. Loading goes through the same insert as other callers.
 */
#include "cache/CacheIndex.h"

#include <QFile>
#include <QSaveFile>

const CacheEntry* CacheIndex::find(const QString& key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? nullptr : &*it;
}

void CacheIndex::insert(const QString& key, const CacheEntry& entry)
{
    // Tested before the hash is written, since afterwards the key would be present and would not
    // reach the order list.
    if (!m_entries.contains(key))
        m_order.append(key);
    m_entries.insert(key, entry);
}

bool CacheIndex::remove(const QString& key)
{
    if (!m_entries.remove(key))
        return false;
    m_order.removeOne(key);
    return true;
}

void CacheIndex::clear()
{
    m_entries.clear();
    m_order.clear();
}

QByteArray CacheIndex::toJsonText() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const QString& key : m_order)
        json[key.toStdString()] = m_entries.value(key).toJson();
    return QByteArray::fromStdString(
        json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QString CacheIndex::load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    if (text.trimmed().isEmpty())
        return {};

    // Exceptions are switched off, so broken text comes back as a discarded value.
    const auto json = nlohmann::ordered_json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (json.is_discarded())
        return QStringLiteral("the index is not valid JSON");
    if (!json.is_object())
        return QStringLiteral("the index is not a JSON object");
    // Emptied only once the text has parsed as an object, so an unreadable file leaves the entries
    // in memory alone.
    clear();
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!it.value().is_object())
            continue;
        QString error;
        const auto entry = CacheEntry::fromJson(it.value(), error);
        const QString key = QString::fromStdString(it.key());
        if (!entry)
            return QStringLiteral("entry ") + key + QStringLiteral(": ") + error;
        insert(key, *entry);
    }
    return {};
}

QString CacheIndex::save(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray text = toJsonText();
    if (file.write(text) != text.size()) {
        const QString error = file.errorString();
        // A short write must not reach commit, which would put the truncated text in place of the
        // old index.
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
