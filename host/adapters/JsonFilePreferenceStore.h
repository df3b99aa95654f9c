#pragma once

#include "platform/PreferenceStore.h"

#include <QHash>
#include <QTimer>
#include <optional>

// Preferences in a small JSON file. Each entry records its type next to its value, because the player
// tells a real 1.0 from an integer 1 and a text "true" from a truth value, and plain JSON or INI would
// blur them after a restart. The file is read once, on first use; writes land in memory at once and
// reach the disk in one atomic save per event-loop turn, and at destruction.
class JsonFilePreferenceStore : public PreferenceStore {
public:
    // An empty path means "preferences.json" in the user's configuration directory for this application.
    explicit JsonFilePreferenceStore(QString filePath = {});
    ~JsonFilePreferenceStore() override;
    JsonFilePreferenceStore(const JsonFilePreferenceStore&) = delete;
    JsonFilePreferenceStore& operator=(const JsonFilePreferenceStore&) = delete;

    [[nodiscard]] std::optional<QVariant> value(const QString& key) const override;
    bool setValue(const QString& key, const QVariant& value) override;
    bool remove(const QString& key) override;

    [[nodiscard]] QString filePath() const { return m_filePath; }
    // Writes pending changes now; false when the file could not be saved.
    bool flush();

private:
    // Absent value: the key was removed.
    using Change = std::optional<QVariant>;

    // Loading is lazy, so even reads may fill the memory copy; hence the mutable state below.
    void ensureLoaded() const;
    void change(const QString& key, Change change);
    void scheduleFlush() const;

    QString m_filePath;
    mutable QTimer m_flushTimer;
    mutable QHash<QString, QVariant> m_values;
    // Changes made while the file could not be read yet; laid over its content once it can.
    mutable QHash<QString, Change> m_unloadedChanges;
    mutable bool m_loaded = false;
    mutable bool m_dirty = false;
    mutable bool m_loadFailureLogged = false;
    bool m_saveFailureLogged = false;
};
