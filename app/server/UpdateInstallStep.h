#pragma once

#include "server/UpdateInstallRequest.h"

#include <QString>
#include <optional>

class ApiService;

// The platform's install step: fetches, checks and installs a build the update service hands it, and
// tells the service how it goes through its state and its stage reports. A service without one says
// that this display cannot install.
class UpdateInstallStep {
public:
    enum class Admission {
        Start,  // new: acknowledged, then started
        Resume, // acknowledged before (an earlier run of the player): goes on without a new report
        Ignore, // under way, finished, or behind one that has reached the install
    };

    virtual ~UpdateInstallStep() = default;

    // Why nothing can be installed on this display; nothing when it can.
    [[nodiscard]] virtual std::optional<QString> unavailableReason() const = 0;
    // Whether a silent command is started, resumed or left alone.
    [[nodiscard]] virtual Admission admit(const UpdateInstallRequest& request) const = 0;
    virtual void start(const UpdateInstallRequest& request, ApiService& api) = 0;
    // Start-up, with an update still pending that this build is not: what became of it is reported.
    virtual void settlePending(qint64 operationId, qint64 releaseId, qint64 targetCode, ApiService& api) = 0;
};
