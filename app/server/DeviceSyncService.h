#pragma once

#include "foundation/RetrySpread.h"
#include "platform/ConnectivityMonitor.h"
#include "server/DeviceSyncStatus.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class ApiRequest;
class ApiService;
class Clock;
class ClockTimer;
class DeviceIdentity;
class DiskSpace;
class OtaCommandHandler;
class PackageInfo;

// Keeps a paired display in step with the management server: a heartbeat with telemetry every few
// seconds, a configuration download whenever the server announces a newer revision or asks for a sync,
// a watch on the network link, and the state of all that as a DeviceSyncStatus. It never clears
// content: a configuration reaches the player only when one arrived.
//
// One heartbeat round (including its download) runs at a time; timer ticks and link changes that come
// during a round are dropped, not queued.
//
// The ticks are spread (RetrySpread): the first one falls anywhere in the first period and each period
// after it is the interval ±10 %, so a fleet started together does not beat in step. Each tick is armed
// from the one before, never from the end of a round, so a server that fails every display at once
// does not line their heartbeats up again, and a tick that came late does not move the ones after it.
class DeviceSyncService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player screen")
    Q_PROPERTY(DeviceSyncStatus::Value syncStatus READ syncStatus NOTIFY syncStatusChanged)
    Q_PROPERTY(bool online READ isOnline NOTIFY syncStatusChanged)
    Q_PROPERTY(qint64 currentRevision READ currentRevision NOTIFY currentRevisionChanged)
    Q_PROPERTY(qint64 serverRevision READ serverRevision NOTIFY serverRevisionChanged)
public:
    static constexpr int kDefaultIntervalSeconds = 5;
    static constexpr int kMinIntervalSeconds = 3;
    static constexpr int kMaxIntervalSeconds = 5;

    struct Services {
        ApiService& api;
        PackageInfo& packageInfo;
        DeviceIdentity& identity;
        ConnectivityMonitor& connectivity;
        DiskSpace* diskSpace; // null on a host that cannot tell
        Clock& clock;
        // Exact ticks (the first one at once) when it has no random source.
        RetrySpread spread = {};
    };
    // Receives a downloaded configuration; throws to reject it, and then the revision is not advanced.
    using ApplyConfiguration = std::function<void(const nlohmann::ordered_json& configuration)>;
    // The server answered 401 or 404: it no longer knows this display.
    using DeviceRemoved = std::function<void()>;

    DeviceSyncService(Services services, ApplyConfiguration applyConfiguration = {},
                      DeviceRemoved deviceRemoved = {}, QObject* parent = nullptr);
    ~DeviceSyncService() override;

    // For an owner made after the service: where configurations and the removed-device news go.
    void setHandlers(ApplyConfiguration applyConfiguration, DeviceRemoved deviceRemoved);
    // Where silent update commands go; none until the update service exists.
    void setOtaCommandHandler(OtaCommandHandler* handler) { m_otaHandler = handler; }

    // A heartbeat within the first interval (at once with an exact spread), then one every interval,
    // and a watch on the network link.
    void start();
    // Cancels the timer and the watch; a round under way still finishes, without a download, and a
    // configuration download under way is cancelled unapplied.
    void stop();
    [[nodiscard]] bool isRunning() const;

    void runHeartbeat();
    // Clamped to 3 to 5 seconds; a running timer restarts only when the period changes.
    void setHeartbeatInterval(int seconds);
    [[nodiscard]] int heartbeatIntervalSeconds() const { return m_intervalSeconds; }

    [[nodiscard]] DeviceSyncStatus::Value syncStatus() const { return m_status; }
    [[nodiscard]] bool isOnline() const { return DeviceSyncStatus::isOnline(m_status); }
    [[nodiscard]] qint64 currentRevision() const { return m_currentRevision; }
    void setCurrentRevision(qint64 revision);
    [[nodiscard]] qint64 serverRevision() const { return m_serverRevision; }
    [[nodiscard]] bool isBusy() const { return m_busy; }

    // The heartbeat body: current revision, app version and its code, telemetry.
    [[nodiscard]] nlohmann::ordered_json heartbeatBody();

signals:
    void syncStatusChanged(DeviceSyncStatus::Value status);
    void currentRevisionChanged(qint64 revision);
    void serverRevisionChanged(qint64 revision);
    // A heartbeat round ended, whatever its outcome.
    void heartbeatFinished();
    // An answer told the server's time: the request went out at `sentMs` and its answer came at
    // `answeredMs` (monotonic), and the server said `serverMs` (milliseconds since the epoch).
    void serverTimeHeard(qint64 sentMs, qint64 answeredMs, qint64 serverMs);

private:
    void loadVersion();
    void onTick();
    void armNextTick();
    void onHeartbeatFinished(ApiRequest* request);
    void syncConfiguration(qint64 announcedRevision);
    void onSyncFinished(ApiRequest* request, qint64 announcedRevision);
    void onLinkChanged(ConnectivityMonitor::LinkType link);
    void finishRound();
    void reportServerTime(const ApiRequest& request, const std::optional<qint64>& serverMs);
    void setStatus(DeviceSyncStatus::Value status);
    void setServerRevision(qint64 revision);
    [[nodiscard]] static bool isRemovedStatus(const ApiRequest& request);

    Services m_services;
    ApplyConfiguration m_applyConfiguration;
    DeviceRemoved m_deviceRemoved;
    OtaCommandHandler* m_otaHandler = nullptr;
    ClockTimer* m_heartbeatTimer;
    QMetaObject::Connection m_linkWatch;
    QPointer<ApiRequest> m_syncRequest;
    qint64 m_startedAtMs;
    qint64 m_nextTickMs = 0; // when the armed tick is due, on the clock
    int m_intervalSeconds = kDefaultIntervalSeconds;
    DeviceSyncStatus::Value m_status = DeviceSyncStatus::OnlineSynced;
    qint64 m_currentRevision = 0;
    qint64 m_serverRevision = 0;
    bool m_busy = false;
    bool m_stoppedDuringRound = false;
    bool m_versionKnown = false;
    QString m_appVersion;
    qint64 m_appVersionCode = 1;
};
