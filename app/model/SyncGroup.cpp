/*
 * Turns the server's JSON for a screen group into an immutable-by-interface value, filling gaps
 * with the same defaults the class gives its fields.
 */
#include "model/SyncGroup.h"

#include "model/ValueCoercion.h"

using namespace Qt::StringLiterals;

SyncGroup::SyncGroup(qint64 id, QString name, bool isSynchronized, QString syncMode,
                     qint64 referenceTimestampMs, qint64 serverTimestampMs, qint64 screensCount)
    : m_id(id)
    , m_name(std::move(name))
    , m_isSynchronized(isSynchronized)
    , m_syncMode(std::move(syncMode))
    , m_referenceTimestampMs(referenceTimestampMs)
    , m_serverTimestampMs(serverTimestampMs)
    , m_screensCount(screensCount)
{
}

SyncGroup parseSyncGroup(const nlohmann::ordered_json& syncGroup)
{
    // The member readers take a pointer and treat a non-object as having no members, so such input
    // yields the default group.
    const nlohmann::ordered_json* object = &syncGroup;
    const bool synchronized =
        strictBoolMember(object, "is_synchronized", false, u"sync_group.is_synchronized"_s);
    // A missing reference becomes 0, so playsTimeline() stays false even when the flag is true.
    // Numeric text is accepted too: "3" for screens_count gives 3.
    return SyncGroup(
        integerMember(object, "id", 0), textMember(object, "name", QString()), synchronized,
        textMember(object, "sync_mode", QString()), integerMember(object, "sync_reference_timestamp", 0),
        integerMember(object, "server_timestamp_ms", 0), integerMember(object, "screens_count", 1));
}
