#pragma once

#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

struct ApiResponse;

// The server's answer to a heartbeat, read strictly: only status 200 with "success" true counts, and
// "data" members of the wrong JSON type make the whole answer unusable.
struct HeartbeatAnswer {
    qint64 serverRevision = 0;
    bool needsSync = false;
    std::optional<nlohmann::ordered_json> otaUpdate;

    // Nothing for an answer that is not accepted or is malformed.
    [[nodiscard]] static std::optional<HeartbeatAnswer> read(const ApiResponse& response);
};
