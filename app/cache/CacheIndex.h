#pragma once

#include "cache/CacheEntry.h"

#include <QHash>
#include <QStringList>

// The in-memory index of the media cache: cache key to entry, in insertion order, and its file form, one
// compact JSON object whose member names are the keys.
class CacheIndex {
public:
    [[nodiscard]] const CacheEntry* find(const QString& key) const;
    // A key already present keeps its place.
    void insert(const QString& key, const CacheEntry& entry);
    bool remove(const QString& key);
    void clear();
    [[nodiscard]] qsizetype size() const { return m_order.size(); }
    [[nodiscard]] const QStringList& keys() const { return m_order; }

    [[nodiscard]] QByteArray toJsonText() const;

    // Reads the index file. An absent or blank file leaves the index as it is. When the text is a JSON
    // object the index is replaced by its object members in order; reading stops at the first entry with
    // a member of the wrong type, keeping those before it. Returns the error text, empty on success.
    [[nodiscard]] QString load(const QString& path);
    // Writes the whole index atomically: a crash mid-write leaves the previous file in place. Returns the
    // error text, empty on success.
    [[nodiscard]] QString save(const QString& path) const;

private:
    QHash<QString, CacheEntry> m_entries;
    QStringList m_order;
};
