#pragma once

#include "FakePlatform.h"
#include "ManagementSimulator.h"
#include "server/ApiRequest.h"
#include "server/ApiService.h"
#include "state/DeviceIdentity.h"
#include "state/DeviceTokenStore.h"
#include "state/PreferenceKeys.h"

#include <QTest>
#include <memory>
#include <optional>

// What a finished request handed to its caller, copied out before the request deletes itself.
struct Outcome {
    int finishedCount = 0;
    std::optional<ApiResponse> response;
    std::optional<RequestFailure> failure;

    [[nodiscard]] bool finished() const { return finishedCount > 0; }
    [[nodiscard]] RequestFailureKind kind() const
    {
        return failure ? failure->kind : RequestFailureKind::other;
    }
};

inline std::shared_ptr<Outcome> watch(ApiRequest* request)
{
    auto outcome = std::make_shared<Outcome>();
    QObject::connect(request, &ApiRequest::finished, request, [outcome, request] {
        ++outcome->finishedCount;
        if (const ApiResponse* response = request->response())
            outcome->response = *response;
        if (const RequestFailure* failure = request->failure())
            outcome->failure = *failure;
    });
    return outcome;
}

// Loopback answers come in milliseconds; the limit only keeps a broken test from hanging.
inline bool waitFor(const std::shared_ptr<Outcome>& outcome, int limitMs = 5000)
{
    return QTest::qWaitFor([&outcome] { return outcome->finished(); }, limitMs);
}

// A player's server link (fake platform, real ApiService) and a simulator it is pointed at.
struct ApiHarness {
    FakePlatform platform;
    DeviceTokenStore tokens{platform.secureStore, platform.preferences};
    DeviceIdentity identity;
    ApiService api{platform.preferences, tokens, identity, platform.packageInfo, platform.clock};
    ManagementSimulator simulator;

    ApiHarness()
    {
        if (!simulator.start())
            qFatal("simulator did not start");
        pointAt(simulator.baseUrlText());
    }

    void pointAt(const QString& address)
    {
        platform.preferences.setValue(PreferenceKeys::serverBaseUrl, address);
    }
    void storeToken(const QString& token) { platform.secureStore.put(PreferenceKeys::deviceToken, token); }

    // Waits until the request has left the player (its time-outs are armed on the clock).
    bool waitUntilSent(int serverRequests = 1)
    {
        return QTest::qWaitFor([&] { return simulator.requests().size() >= serverRequests; }, 5000);
    }
    // Waits until the receive time-out runs from now: the player has seen its request go out or the
    // latest piece of the answer come in (with the connect time-out stopped, it is the earliest timer).
    bool waitUntilReceiveTimeoutArmed()
    {
        return QTest::qWaitFor(
            [&] {
                return platform.clock.nextDeadlineMs() ==
                       platform.clock.monotonicMs() + ApiService::kReceiveTimeoutMs;
            },
            5000);
    }
};
