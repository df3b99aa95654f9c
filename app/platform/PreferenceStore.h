#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Per-application key-value store that survives restarts. Reads come from memory; writes reach memory at
// once and the disk soon after. Never holds secrets.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    [[nodiscard]] virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual bool setValue(const QString& key, const QVariant& value) = 0;
    virtual bool remove(const QString& key) = 0;
};
