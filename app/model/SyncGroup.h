#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The group of screens this one belongs to, as the server describes it. Only a group that says it is
// synchronised and names its reference moment puts the screen on the group's shared timeline; any other
// group plays as if there were none.
class SyncGroup {
public:
    SyncGroup() = default;
    SyncGroup(qint64 id, QString name, bool isSynchronized, QString syncMode, qint64 referenceTimestampMs,
              qint64 serverTimestampMs, qint64 screensCount);

    [[nodiscard]] qint64 id() const { return m_id; }
    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] bool isSynchronized() const { return m_isSynchronized; }
    [[nodiscard]] const QString& syncMode() const { return m_syncMode; }
    // Milliseconds since the epoch on the server's clock; 0 when none was given.
    [[nodiscard]] qint64 referenceTimestampMs() const { return m_referenceTimestampMs; }
    // When the server wrote the answer, on its clock; 0 when it did not say. A stored configuration's
    // is long past, so only the request that brought it can make use of it.
    [[nodiscard]] qint64 serverTimestampMs() const { return m_serverTimestampMs; }
    [[nodiscard]] qint64 screensCount() const { return m_screensCount; }

    // Synchronised, with a reference moment: the screen plays the group's timeline.
    [[nodiscard]] bool playsTimeline() const { return m_isSynchronized && m_referenceTimestampMs > 0; }

private:
    qint64 m_id = 0;
    QString m_name;
    bool m_isSynchronized = false;
    QString m_syncMode;
    qint64 m_referenceTimestampMs = 0;
    qint64 m_serverTimestampMs = 0;
    qint64 m_screensCount = 1;
};

// Reads "sync_group": lenient about every member except "is_synchronized", which must be a boolean (or
// absent or null) and otherwise throws ModelTypeError.
[[nodiscard]] SyncGroup parseSyncGroup(const nlohmann::ordered_json& syncGroup);
