/*
 * Turns a heartbeat response into plain values, stopping at the first member that makes it
 * unusable. A malformed revision or sync flag discards the whole answer, while an update command
 * or timestamp of the wrong type is just left out.
 */
#include "server/HeartbeatAnswer.h"

#include "model/ValueCoercion.h"
#include "server/ApiResponse.h"

std::optional<HeartbeatAnswer> HeartbeatAnswer::read(const ApiResponse& response)
{
    if (response.statusCode != 200 || !response.body || !response.body->is_object())
        return std::nullopt;
    const nlohmann::ordered_json& body = *response.body;
    const auto success = body.find("success");
    if (success == body.end() || !success->is_boolean() || !success->get<bool>())
        return std::nullopt;

    HeartbeatAnswer answer;
    const auto data = body.find("data");
    // An accepted answer without data is still valid and keeps the defaults: revision 0, no sync
    // needed, no command.
    if (data == body.end() || data->is_null())
        return answer;
    if (!data->is_object())
        return std::nullopt;

    if (const auto revision = data->find("server_revision");
        revision != data->end() && !revision->is_null()) {
        const std::optional<qint64> value = strictInteger(*revision);
        if (!value)
            return std::nullopt;
        answer.serverRevision = *value;
    }
    if (const auto needsSync = data->find("needs_sync"); needsSync != data->end() && !needsSync->is_null()) {
        if (!needsSync->is_boolean())
            return std::nullopt;
        answer.needsSync = needsSync->get<bool>();
    }
    // Copied, so the command does not depend on the response body staying alive.
    if (const auto ota = data->find("ota_update"); ota != data->end() && ota->is_object())
        answer.otaUpdate = *ota;
    if (const auto stamp = data->find("server_timestamp_ms"); stamp != data->end()) {
        // Zero and negative stamps leave the field empty, as a missing one does.
        if (const std::optional<qint64> value = strictInteger(*stamp); value && *value > 0)
            answer.serverTimestampMs = value;
    }
    return answer;
}
