#pragma once

#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

struct ApiResponse;

// The server's answer to a configuration request ("/device/sync"). It refers into the response it was read
// from, which must outlive it: a configuration of hundreds of items is not copied on its way to the player.
struct SyncAnswer {
    enum class Outcome {
        Accepted,    // status 200 with "success" true
        NotAccepted, // any other answer
        Malformed,   // accepted, but "data" or its members have the wrong JSON type
    };

    Outcome outcome = Outcome::NotAccepted;
    const nlohmann::ordered_json* configuration = nullptr; // inside the response's body; null when absent
    std::optional<qint64> revision;
    // When the server answered, on its clock: "server_timestamp_ms" of "data", else that of the
    // configuration's "sync_group". Never makes the answer malformed.
    std::optional<qint64> serverTimestampMs;

    [[nodiscard]] static SyncAnswer read(const ApiResponse& response);
    static SyncAnswer read(const ApiResponse&& response) = delete; // would point into a dead response
};
