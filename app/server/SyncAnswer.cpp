#include "server/SyncAnswer.h"

#include "server/ApiResponse.h"

#include <limits>

std::optional<qint64> strictInteger(const nlohmann::ordered_json& value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return static_cast<qint64>(std::min<std::uint64_t>(number, std::numeric_limits<qint64>::max()));
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

SyncAnswer SyncAnswer::read(const ApiResponse& response)
{
    SyncAnswer answer;
    if (response.statusCode != 200 || !response.body || !response.body->is_object())
        return answer;
    const nlohmann::ordered_json& body = *response.body;
    const auto success = body.find("success");
    if (success == body.end() || !success->is_boolean() || !success->get<bool>())
        return answer;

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
        answer.configuration = *configuration;
    }
    if (const auto revision = data->find("revision"); revision != data->end() && !revision->is_null()) {
        answer.revision = strictInteger(*revision);
        if (!answer.revision) {
            answer.outcome = Outcome::Malformed;
            answer.configuration.reset();
        }
    }
    return answer;
}
