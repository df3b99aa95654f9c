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
    // "server_timestamp_ms": when the server answered, on its clock. Optional, and a value of another
    // type is only ignored: it is a help for synchronised groups, not part of the answer's meaning.
    std::optional<qint64> serverTimestampMs;

    // Nothing for an answer that is not accepted or is malformed.
    [[nodiscard]] static std::optional<HeartbeatAnswer> read(const ApiResponse& response);
};
