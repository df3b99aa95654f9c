#pragma once

#include <nlohmann/json.hpp>

class ApiService;

// Receives the silent update commands ("ota_update") that come with a heartbeat answer. The update
// service implements it; the sync loop hands each command over and does not wait for it.
class OtaCommandHandler {
public:
    virtual ~OtaCommandHandler() = default;

    virtual void handleOtaCommand(const nlohmann::ordered_json& command, ApiService& api) = 0;
};
