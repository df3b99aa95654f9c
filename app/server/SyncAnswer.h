#pragma once

#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

struct ApiResponse;

// The server's answer to a configuration request ("/device/sync").
struct SyncAnswer {
    enum class Outcome {
        Accepted,    // status 200 with "success" true
        NotAccepted, // any other answer
        Malformed,   // accepted, but "data" or its members have the wrong JSON type
    };

    Outcome outcome = Outcome::NotAccepted;
    std::optional<nlohmann::ordered_json> configuration;
    std::optional<qint64> revision;

    [[nodiscard]] static SyncAnswer read(const ApiResponse& response);
};
