#include "server/DeviceSyncService.h"

#include "foundation/Log.h"
#include "platform/Clock.h"
#include "platform/ClockTimer.h"
#include "platform/DiskSpace.h"
#include "platform/PackageInfo.h"
#include "server/ApiRequest.h"
#include "server/ApiService.h"
#include "server/HeartbeatAnswer.h"
#include "server/OtaCommandHandler.h"
#include "server/SyncAnswer.h"
#include "server/Telemetry.h"
#include "state/DeviceIdentity.h"

#include <exception>

DeviceSyncService::DeviceSyncService(Services services, ApplyConfiguration applyConfiguration,
                                     DeviceRemoved deviceRemoved, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_applyConfiguration(std::move(applyConfiguration))
    , m_deviceRemoved(std::move(deviceRemoved))
    , m_heartbeatTimer(new ClockTimer(services.clock, this))
    , m_startedAtMs(services.clock.monotonicMs())
{
    m_heartbeatTimer->setSingleShot(true);
    connect(m_heartbeatTimer, &ClockTimer::timeout, this, &DeviceSyncService::onTick);
    loadVersion();
}

DeviceSyncService::~DeviceSyncService()
{
    if (ApiRequest* sync = m_syncRequest.data()) {
        // Disconnected first, so that cancelling cannot call onSyncFinished() and its callbacks on
        // an object being destroyed. The stop() below then finds nobody listening.
        disconnect(sync, nullptr, this, nullptr);
        sync->cancel();
    }
    stop();
}

void DeviceSyncService::setHandlers(ApplyConfiguration applyConfiguration, DeviceRemoved deviceRemoved)
{
    m_applyConfiguration = std::move(applyConfiguration);
    m_deviceRemoved = std::move(deviceRemoved);
}

void DeviceSyncService::loadVersion()
{
    const std::optional<PackageInfo::Facts> facts = m_services.packageInfo.read();
    if (!facts)
        return; // the next heartbeat asks again
    m_appVersion = facts->versionText();
    bool isNumber = false;
    // Build number "42" gives 42; text that is not a whole number, such as "1.2", gives 1.
    const qint64 code = facts->buildNumber.toLongLong(&isNumber);
    m_appVersionCode = isNumber ? code : 1;
    m_services.identity.setAppVersionText(m_appVersion);
    m_versionKnown = true;
}

void DeviceSyncService::start()
{
    stop();
    m_stoppedDuringRound = false;
    const int firstMs = m_services.spread.within(m_intervalSeconds * 1000);
    m_nextTickMs = m_services.clock.monotonicMs() + firstMs;
    if (firstMs == 0)
        onTick();
    else
        m_heartbeatTimer->start(firstMs);
    m_linkWatch = connect(&m_services.connectivity, &ConnectivityMonitor::linkTypeChanged, this,
                          &DeviceSyncService::onLinkChanged);
}

// The flag is set before the download is cancelled, because cancelling ends the request through
// onSyncFinished(), which must already see the flag to skip the callbacks and leave the status
// alone. Without a round under way the flag is false.
void DeviceSyncService::stop()
{
    // A round under way still ends, but starts no configuration download: after a stop (start over,
    // unpairing) nothing more goes to the server.
    m_stoppedDuringRound = m_busy;
    m_heartbeatTimer->stop();
    if (m_linkWatch)
        disconnect(m_linkWatch);
    m_linkWatch = {};
    // Nor is a configuration that is already on its way applied (and precached) after the stop.
    if (ApiRequest* sync = m_syncRequest.data())
        sync->cancel();
}

bool DeviceSyncService::isRunning() const
{
    return m_heartbeatTimer->isActive();
}

void DeviceSyncService::setHeartbeatInterval(int seconds)
{
    const int clamped = std::clamp(seconds, kMinIntervalSeconds, kMaxIntervalSeconds);
    if (clamped == m_intervalSeconds)
        return;
    m_intervalSeconds = clamped;
    if (m_heartbeatTimer->isActive()) {
        m_heartbeatTimer->stop();
        m_nextTickMs = m_services.clock.monotonicMs();
        armNextTick();
    }
}

void DeviceSyncService::onTick()
{
    armNextTick();
    runHeartbeat();
}

void DeviceSyncService::armNextTick()
{
    // The next tick counts from when this one was due, whatever the round does and however late the
    // event loop came to it, as a periodic timer's would: a busy moment does not shift the schedule.
    // Only when a whole period was missed (a stalled or suspended machine) does it count from now.
    const qint64 now = m_services.clock.monotonicMs();
    m_nextTickMs += m_services.spread.around(m_intervalSeconds * 1000, RetrySpread::kPeriodic);
    if (m_nextTickMs <= now)
        m_nextTickMs = now + m_services.spread.around(m_intervalSeconds * 1000, RetrySpread::kPeriodic);
    m_heartbeatTimer->start(static_cast<int>(m_nextTickMs - now));
}

void DeviceSyncService::setCurrentRevision(qint64 revision)
{
    if (revision == m_currentRevision)
        return;
    m_currentRevision = revision;
    emit currentRevisionChanged(revision);
}

nlohmann::ordered_json DeviceSyncService::heartbeatBody()
{
    // Retries a read that failed in the constructor; until one succeeds the body carries an empty
    // version and code 1.
    if (!m_versionKnown)
        loadVersion();
    const std::optional<double> freeMb =
        m_services.diskSpace ? m_services.diskSpace->freeMegabytes() : std::optional<double>();
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["current_revision"] = m_currentRevision;
    body["app_version"] = m_appVersion.toStdString();
    body["app_version_code"] = m_appVersionCode;
    // The last argument is the time since this object was constructed, not since start().
    body["telemetry"] = telemetryObject(freeMb, m_services.connectivity.linkType(),
                                        m_services.clock.monotonicMs() - m_startedAtMs);
    return body;
}

void DeviceSyncService::runHeartbeat()
{
    if (m_busy)
        return;
    m_busy = true;
    m_stoppedDuringRound = false;
    // Without a link nothing is sent, yet the round still ends normally, so heartbeatFinished is
    // emitted here too.
    if (m_services.connectivity.linkType() == ConnectivityMonitor::LinkType::None) {
        setStatus(DeviceSyncStatus::OfflineNoNetwork);
        finishRound();
        return;
    }
    ApiRequest* request = m_services.api.sendHeartbeat(heartbeatBody());
    connect(request, &ApiRequest::finished, this, [this, request] { onHeartbeatFinished(request); });
}

bool DeviceSyncService::isRemovedStatus(const ApiRequest& request)
{
    const RequestFailure* failure = request.failure();
    return failure && (failure->hasStatus(401) || failure->hasStatus(404));
}

void DeviceSyncService::onHeartbeatFinished(ApiRequest* request)
{
    const ApiResponse* response = request->response();
    const std::optional<HeartbeatAnswer> answer =
        response ? HeartbeatAnswer::read(*response) : std::optional<HeartbeatAnswer>();
    if (!answer) {
        if (isRemovedStatus(*request) && m_deviceRemoved)
            m_deviceRemoved();
        setStatus(DeviceSyncStatus::ServerUnreachable);
        finishRound();
        return;
    }

    reportServerTime(*request, answer->serverTimestampMs);
    setServerRevision(answer->serverRevision);
    if (answer->otaUpdate && m_otaHandler)
        m_otaHandler->handleOtaCommand(*answer->otaUpdate, m_services.api);

    if (m_stoppedDuringRound) {
        finishRound();
        return;
    }
    if (!answer->needsSync && m_currentRevision >= answer->serverRevision) {
        setStatus(DeviceSyncStatus::OnlineSynced);
        finishRound();
        return;
    }
    setStatus(DeviceSyncStatus::Syncing);
    syncConfiguration(answer->serverRevision);
}

void DeviceSyncService::syncConfiguration(qint64 announcedRevision)
{
    ApiRequest* request = m_services.api.fetchConfiguration(m_currentRevision);
    // Kept so that stop() and the destructor can cancel the download; m_busy stays set until
    // onSyncFinished().
    m_syncRequest = request;
    connect(request, &ApiRequest::finished, this,
            [this, request, announcedRevision] { onSyncFinished(request, announcedRevision); });
}

void DeviceSyncService::onSyncFinished(ApiRequest* request, qint64 announcedRevision)
{
    m_syncRequest.clear();
    if (m_stoppedDuringRound) {
        finishRound();
        return;
    }
    const ApiResponse* response = request->response();
    if (!response) {
        if (isRemovedStatus(*request) && m_deviceRemoved)
            m_deviceRemoved();
        setStatus(DeviceSyncStatus::LaggingNeedsSync);
        finishRound();
        return;
    }

    const SyncAnswer answer = SyncAnswer::read(*response);
    switch (answer.outcome) {
    case SyncAnswer::Outcome::NotAccepted:
        // Still behind; the next heartbeat decides again.
        break;
    case SyncAnswer::Outcome::Malformed:
        setStatus(DeviceSyncStatus::LaggingNeedsSync);
        break;
    case SyncAnswer::Outcome::Accepted:
        // Before the configuration: a synchronised group's first configuration already plays on it.
        reportServerTime(*request, answer.serverTimestampMs);
        if (answer.configuration && m_applyConfiguration) {
            try {
                m_applyConfiguration(*answer.configuration);
            } catch (const std::exception& error) {
                // Rejected: the revision stays, so the next heartbeat downloads it again.
                Log::warning(u"Telemetry",
                             QStringLiteral("Configuration rejected: ") + QString::fromUtf8(error.what()));
                setStatus(DeviceSyncStatus::LaggingNeedsSync);
                break;
            }
        }
        setCurrentRevision(answer.revision.value_or(announcedRevision));
        setStatus(DeviceSyncStatus::OnlineSynced);
        break;
    }
    finishRound();
}

void DeviceSyncService::onLinkChanged(ConnectivityMonitor::LinkType link)
{
    if (link == ConnectivityMonitor::LinkType::None) {
        Log::warning(u"Telemetry", QStringLiteral("Network disconnected. Requiring internet connection."));
        setStatus(DeviceSyncStatus::OfflineNoNetwork);
        return;
    }
    Log::write(u"Telemetry", QStringLiteral("Network connected. Immediately re-checking sync with system."));
    runHeartbeat();
}

void DeviceSyncService::reportServerTime(const ApiRequest& request, const std::optional<qint64>& serverMs)
{
    if (!serverMs)
        return;
    if (const std::optional<ApiRequest::RoundTrip> trip = request.roundTrip())
        emit serverTimeHeard(trip->sentMs, trip->answeredMs, *serverMs);
}

void DeviceSyncService::finishRound()
{
    // Cleared before the signal, so a slot may start the next heartbeat directly.
    m_busy = false;
    emit heartbeatFinished();
}

void DeviceSyncService::setStatus(DeviceSyncStatus::Value status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit syncStatusChanged(status);
}

void DeviceSyncService::setServerRevision(qint64 revision)
{
    if (revision == m_serverRevision)
        return;
    m_serverRevision = revision;
    emit serverRevisionChanged(revision);
}
