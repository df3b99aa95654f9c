/*
 * Keeps values in a hash for as long as the object lives. value() tells a missing key, which gives
 * nothing, from a stored empty value, which is returned.
 */
#pragma once

#include "platform/PreferenceStore.h"

#include <QHash>

// In-memory preference store; `failWrites` makes every write fail the way a full disk would.
class FakePreferenceStore : public PreferenceStore {
public:
    [[nodiscard]] std::optional<QVariant> value(const QString& key) const override
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.cend())
            return std::nullopt;
        return *it;
    }
    bool setValue(const QString& key, const QVariant& value) override
    {
        if (failWrites)
            return false;
        m_values.insert(key, value);
        return true;
    }
    // Succeeds whether or not the key was there, and does not look at `failWrites`.
    bool remove(const QString& key) override
    {
        m_values.remove(key);
        return true;
    }

    [[nodiscard]] const QHash<QString, QVariant>& values() const { return m_values; }

    bool failWrites = false;

private:
    QHash<QString, QVariant> m_values;
};
