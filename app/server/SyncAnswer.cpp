/*
 * Checks a sync response in stages and returns at the first that settles it: status and success
 * flag, then the shape of the data and its configuration, then timestamp and revision.
 */
#include "server/SyncAnswer.h"

#include "model/ValueCoercion.h"
#include "server/ApiResponse.h"

SyncAnswer SyncAnswer::read(const ApiResponse& response)
{
    SyncAnswer answer;
    if (response.statusCode != 200 || !response.body || !response.body->is_object())
        return answer;
    const nlohmann::ordered_json& body = *response.body;
    const auto success = body.find("success");
    if (success == body.end() || !success->is_boolean() || !success->get<bool>())
        return answer;

    // Set before the data is examined, so an answer whose data is absent or null counts as
    // accepted with a null configuration.
    answer.outcome = Outcome::Accepted;
    const auto data = body.find("data");
    if (data == body.end() || data->is_null())
        return answer;
    if (!data->is_object()) {
        answer.outcome = Outcome::Malformed;
        return answer;
    }
    if (const auto configuration = data->find("configuration");
        configuration != data->end() && !configuration->is_null()) {
        if (!configuration->is_object()) {
            answer.outcome = Outcome::Malformed;
            return answer;
        }
        answer.configuration = &*configuration;
    }
    // Zero is the fallback for a missing stamp, so a stamp of 0 or below also gives way to the one
    // in the sync group.
    if (const qint64 stamp = integerMember(&*data, "server_timestamp_ms", 0); stamp > 0)
        answer.serverTimestampMs = stamp;
    else if (answer.configuration) {
        const qint64 groupStamp =
            integerMember(objectMember(answer.configuration, "sync_group"), "server_timestamp_ms", 0);
        if (groupStamp > 0)
            answer.serverTimestampMs = groupStamp;
    }
    if (const auto revision = data->find("revision"); revision != data->end() && !revision->is_null()) {
        answer.revision = strictInteger(*revision);
        if (!answer.revision) {
            answer.outcome = Outcome::Malformed;
            // The pointer was set above; it is dropped so that a malformed answer carries no
            // configuration, while the timestamp stays.
            answer.configuration = nullptr;
        }
    }
    return answer;
}
