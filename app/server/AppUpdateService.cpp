#include "server/AppUpdateService.h"

#include "foundation/Log.h"
#include "platform/Clock.h"
#include "platform/ClockTimer.h"
#include "platform/PackageInfo.h"
#include "platform/PreferenceStore.h"
#include "server/ApiRequest.h"
#include "server/ApiService.h"
#include "server/OtaCommand.h"
#include "state/DeviceIdentity.h"
#include "state/PreferenceKeys.h"

#include <algorithm>
#include <exception>

using Json = nlohmann::ordered_json;

namespace {

constexpr auto kServiceTag = u"AppUpdateService";
constexpr auto kSilentTag = u"OTA Silent";
constexpr auto kReportTag = u"OTA Report";

// An integer preference; a value of another type counts as absent, so it is written afresh.
std::optional<qint64> integerPreference(const PreferenceStore& preferences, const QString& key)
{
    const std::optional<QVariant> value = preferences.value(key);
    if (!value)
        return std::nullopt;
    // Only true integer types pass. A stored string "41", a double or a boolean yields nothing,
    // although QVariant could convert it.
    switch (value->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value->toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<qint64> positive(std::optional<qint64> value)
{
    // Ids start at 1 here: 7 stays 7, while 0 or a negative number becomes absent and is not
    // reported as a real operation or release.
    return value && *value >= 1 ? value : std::nullopt;
}

} // namespace

AppUpdateService::AppUpdateService(PackageInfo& packageInfo, PreferenceStore& preferences,
                                   DeviceIdentity& identity, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_packageInfo(packageInfo)
    , m_preferences(preferences)
    , m_identity(identity)
    , m_clock(clock)
    , m_firstCheckTimer(new ClockTimer(clock, this))
    , m_hourlyTimer(new ClockTimer(clock, this))
{
    m_firstCheckTimer->setSingleShot(true);
    m_firstCheckTimer->setInterval(kFirstCheckDelayMs);
    m_hourlyTimer->setInterval(kCheckIntervalMs);
    // Both timers share this handler. It uses m_timerApi, not m_api, because detach() clears the
    // former and leaves the latter for a manual install.
    const auto timedCheck = [this] {
        if (m_timerApi)
            (void)checkForUpdate(*m_timerApi, false);
    };
    connect(m_firstCheckTimer, &ClockTimer::timeout, this, timedCheck);
    connect(m_hourlyTimer, &ClockTimer::timeout, this, timedCheck);
}

AppUpdateService::~AppUpdateService() = default;

// --- Attaching

void AppUpdateService::attach(ApiService& api)
{
    // Stopping both timers first makes a repeated attach start the waiting time anew. The hourly
    // interval counts from the attach, not from the first check, so checks fall due at 30 seconds,
    // 60 minutes, 120 minutes and so on.
    m_api = &api;
    m_timerApi = &api;
    m_firstCheckTimer->stop();
    m_hourlyTimer->stop();
    recordInstalledBuild(api);
    m_firstCheckTimer->start();
    m_hourlyTimer->start();
}

void AppUpdateService::detach()
{
    m_firstCheckTimer->stop();
    m_hourlyTimer->stop();
    // m_api is kept, so startUpdateInstall() can still find a server link after the player closes.
    m_timerApi = nullptr;
}

bool AppUpdateService::hasTimedChecks() const
{
    return m_firstCheckTimer->isActive() || m_hourlyTimer->isActive();
}

std::optional<AppUpdateService::RunningBuild> AppUpdateService::readRunningBuild() const
{
    const std::optional<PackageInfo::Facts> facts = m_packageInfo.read();
    if (!facts)
        return std::nullopt;
    // A build number that is empty or not a whole number counts as build 1: "42" gives 42, "42b"
    // gives 1. Only unreadable package information gives no result.
    bool isNumber = false;
    const qint64 code = facts->buildNumber.toLongLong(&isNumber);
    return RunningBuild{facts->versionName, isNumber ? code : 1};
}

void AppUpdateService::recordInstalledBuild(ApiService& api)
{
    try {
        const std::optional<RunningBuild> running = readRunningBuild();
        if (!running)
            return;
        const qint64 build = running->versionCode;
        m_identity.setAppVersionText(running->versionName + u'+' + QString::number(build));

        const qint64 last =
            integerPreference(m_preferences, PreferenceKeys::lastInstalledBuildNumber).value_or(build);
        const std::optional<qint64> pendingOperation =
            integerPreference(m_preferences, PreferenceKeys::pendingOtaOperationId);
        const std::optional<qint64> pendingRelease =
            integerPreference(m_preferences, PreferenceKeys::pendingOtaReleaseId);
        const std::optional<qint64> pendingTarget =
            integerPreference(m_preferences, PreferenceKeys::pendingOtaTargetCode);
        const bool targetReached = pendingTarget && *pendingTarget >= 1 && build >= *pendingTarget;

        if (last < build || targetReached) {
            OtaStageReport report;
            report.stage = QStringLiteral("completed");
            report.operationId = positive(pendingOperation);
            report.releaseId = positive(pendingRelease);
            report.progressPercent = 100;
            report.installedVersionName = running->versionName;
            report.installedVersionCode = build;
            report.telemetry = {{"installed_version_name", running->versionName.toStdString()},
                                {"installed_version_code", build}};
            reportOtaStage(api, std::move(report));
            clearPendingOperation();
        } else if (m_installStep && ((pendingTarget && *pendingTarget > build) || last > build)) {
            // An update was handed over and this build is not it, or a newer build ran here before:
            // the helper knows whether it failed or was rolled back.
            m_installStep->settlePending(positive(pendingOperation).value_or(0),
                                         positive(pendingRelease).value_or(0), pendingTarget.value_or(last),
                                         api);
        }
        m_preferences.setValue(PreferenceKeys::lastInstalledBuildNumber, build);
    } catch (const std::exception&) {
        // Bookkeeping only: a failure here must not touch the player.
    }
}

// --- Checking

UpdateCheck* AppUpdateService::checkForUpdate(ApiService& api, bool userStarted)
{
    m_api = &api;
    auto* check = new UpdateCheck(this);
    // A check must not pull the state away from an update that downloads or installs.
    if (m_checking || UpdateStatus::isBusy(m_state.status)) {
        check->finishLater(UpdateCheck::Outcome::AlreadyRunning, m_state.release);
        return check;
    }
    m_checking = true;
    m_stateBeforeCheck = m_state;
    setState(m_state.next(UpdateStatus::Checking));

    const std::optional<RunningBuild> running = readRunningBuild();
    if (!running) {
        failCheck(check, QStringLiteral("the package information cannot be read"), userStarted);
        return check;
    }
    m_identity.setAppVersionText(running->versionName + u'+' + QString::number(running->versionCode));
    const QString base = api.loadServerBaseUrl();
    ApiRequest* request = api.checkForUpdateRequest(static_cast<int>(running->versionCode));
    connect(request, &ApiRequest::finished, this,
            [this, check, request, base, running = *running, userStarted] {
                finishCheck(check, *request, base, running, userStarted);
            });
    return check;
}

void AppUpdateService::finishCheck(UpdateCheck* check, const ApiRequest& request,
                                   const QString& serverBaseUrl, const RunningBuild& running,
                                   bool userStarted)
{
    if (const RequestFailure* failure = request.failure()) {
        failCheck(check, failure->text(), userStarted);
        return;
    }
    const ApiResponse* response = request.response();
    // Any status other than 200 ends here, as does an empty 200. A 200 whose bytes are not JSON
    // has a body, passes on, and is treated as a failed check below.
    if (!response || response->statusCode != 200 || !response->hasBody()) {
        // Nothing to go by: the row returns to what it showed before the check instead of staying
        // "checking" with its button disabled until the next hourly check.
        m_checking = false;
        setState(m_stateBeforeCheck);
        check->finishLater(UpdateCheck::Outcome::NoResult, std::nullopt);
        return;
    }
    std::optional<UpdateInfo> info;
    // An array or a plain value is valid JSON but no answer to this question; info then stays
    // empty and takes the failure path.
    if (response->body && response->body->is_object())
        info = UpdateInfo::fromCheckAnswer(*response->body, serverBaseUrl, running.versionName,
                                           running.versionCode);
    if (!info) {
        failCheck(check,
                  QStringLiteral("the check-update answer is not a JSON object with an object release"),
                  userStarted);
        return;
    }

    m_checking = false;
    // The server's flag alone is not enough. With build 42 running, an offer of 43 is Available,
    // while an offer of 42 or 41 ends as UpToDate even if the flag is set.
    if (info->hasUpdate && running.versionCode < info->versionCode) {
        setState(m_state.next(UpdateStatus::Available, *info));
        check->finishLater(UpdateCheck::Outcome::Available, info);
        return;
    }
    setState(m_state.next(UpdateStatus::UpToDate, *info));
    // Timed checks carry an empty message, so only an operator who asked gets a text naming the
    // running version and build.
    const QString message = userStarted
                                ? QStringLiteral("أنت تستخدم أحدث إصدار من المشغل (v") + running.versionName +
                                      u'+' + QString::number(running.versionCode) + u')'
                                : QString();
    check->finishLater(UpdateCheck::Outcome::UpToDate, info, message, false);
}

void AppUpdateService::failCheck(UpdateCheck* check, const QString& error, bool userStarted)
{
    Log::warning(kServiceTag, QStringLiteral("Error checking for updates: ") + error);
    m_checking = false;
    setState(m_state.next(UpdateStatus::Error, std::nullopt, kCheckFailedMessage));
    check->finishLater(UpdateCheck::Outcome::Failed, std::nullopt,
                       userStarted ? kCheckFailedNotice : QString(), true);
}

// --- Silent commands and installing

void AppUpdateService::handleOtaCommand(const Json& command, ApiService& api)
{
    try {
        m_api = &api;
        handleCommand(OtaCommand::fromJson(command), api);
    } catch (const std::exception& error) {
        Log::warning(kSilentTag, QStringLiteral("Error handling heartbeat OTA command: ") +
                                     QString::fromUtf8(error.what()));
    }
}

void AppUpdateService::handleCommand(const OtaCommand& command, ApiService& api)
{
    if (!command.isActionable())
        return;
    const std::optional<RunningBuild> running = readRunningBuild();
    const qint64 runningCode = running ? running->versionCode : 1;
    if (runningCode >= command.versionCode) {
        Log::write(kSilentTag, QStringLiteral("Device already at version %1 >= %2. Skipping.")
                                   .arg(runningCode)
                                   .arg(command.versionCode));
        return;
    }

    const std::optional<PackageInfo::Facts> facts = m_packageInfo.read();
    const QString appPackage = facts ? facts->packageName : QString();
    if (!command.packageName.isEmpty() && !appPackage.isEmpty() && command.packageName != appPackage) {
        Log::warning(kSilentTag, QStringLiteral("Package mismatch: cmd=") + command.packageName +
                                     QStringLiteral(", app=") + appPackage + u'.');
        OtaStageReport report;
        report.stage = QStringLiteral("failed");
        report.operationId = command.operationId;
        report.releaseId = command.releaseId;
        report.errorMessage =
            QStringLiteral("Expected ") + appPackage + QStringLiteral(", got ") + command.packageName;
        report.errorCode = QStringLiteral("PACKAGE_MISMATCH");
        report.newVersion = command.versionName;
        reportOtaStage(api, std::move(report));
        return;
    }

    // A silent install is forced: nobody stands at the display to confirm it.
    const UpdateInstallRequest install =
        UpdateInstallRequest::from(command, command.silentInstall || command.force);
    const bool handled = (command.operationId > 0 && m_handledOperations.contains(command.operationId)) ||
                         m_handledTargets.contains(command.versionCode);
    const UpdateInstallStep::Admission admission =
        handled ? UpdateInstallStep::Admission::Ignore
                : (m_installStep ? m_installStep->admit(install) : UpdateInstallStep::Admission::Start);
    if (admission == UpdateInstallStep::Admission::Ignore) {
        if (!m_ignoredOperations.contains(command.operationId)) {
            m_ignoredOperations.insert(command.operationId);
            Log::write(kSilentTag, QStringLiteral("Operation %1 (v%2+%3) is under way, finished or waits for "
                                                  "an install; not started again.")
                                       .arg(command.operationId)
                                       .arg(command.versionName)
                                       .arg(command.versionCode));
        }
        return;
    }
    m_ignoredOperations.remove(command.operationId);
    if (command.operationId > 0)
        m_handledOperations.insert(command.operationId);
    m_handledTargets.insert(command.versionCode);
    QPointer<ApiService> link(&api);
    if (admission == UpdateInstallStep::Admission::Resume) {
        Log::write(kSilentTag, QStringLiteral("Resuming update command (op: %1, rel: %2) -> v%3+%4")
                                   .arg(command.operationId)
                                   .arg(command.releaseId)
                                   .arg(command.versionName)
                                   .arg(command.versionCode));
        startUpdateInstall(install, &api);
        return;
    }

    Log::write(kSilentTag, QStringLiteral("Received valid update command (op: %1, rel: %2) -> v%3+%4")
                               .arg(command.operationId)
                               .arg(command.releaseId)
                               .arg(command.versionName)
                               .arg(command.versionCode));
    OtaStageReport report;
    report.stage = QStringLiteral("acknowledged");
    report.operationId = command.operationId;
    report.releaseId = command.releaseId;
    report.progressPercent = 0;
    report.newVersion = command.versionName;
    reportOtaStage(api, std::move(report),
                   [this, install, link] { startUpdateInstall(install, link.data()); });
}

void AppUpdateService::startUpdateInstall(const UpdateInstallRequest& request, ApiService* api)
{
    ApiService* link = api ? api : m_api;
    if (!link) {
        setState(m_state.next(UpdateStatus::Error, std::nullopt, kNoServerMessage));
        return;
    }
    if (!m_installStep) {
        // Nothing here installs builds: nothing is downloaded and nothing more is reported.
        setState(m_state.next(UpdateStatus::Error, std::nullopt, kInstallUnsupportedMessage));
        return;
    }
    m_installStep->start(request, *link);
}

bool AppUpdateService::canInstall() const
{
    return m_installStep && !m_installStep->unavailableReason();
}

void AppUpdateService::reportInstallFailure(const QString& message)
{
    setState(m_state.next(UpdateStatus::Error, std::nullopt, message));
}

void AppUpdateService::storePendingOperation(qint64 operationId, qint64 releaseId, qint64 targetCode)
{
    if (operationId > 0)
        m_preferences.setValue(PreferenceKeys::pendingOtaOperationId, operationId);
    else
        m_preferences.remove(PreferenceKeys::pendingOtaOperationId);
    if (releaseId > 0)
        m_preferences.setValue(PreferenceKeys::pendingOtaReleaseId, releaseId);
    else
        m_preferences.remove(PreferenceKeys::pendingOtaReleaseId);
    m_preferences.setValue(PreferenceKeys::pendingOtaTargetCode, targetCode);
}

void AppUpdateService::clearPendingOperation()
{
    m_preferences.remove(PreferenceKeys::pendingOtaOperationId);
    m_preferences.remove(PreferenceKeys::pendingOtaReleaseId);
    m_preferences.remove(PreferenceKeys::pendingOtaTargetCode);
}

void AppUpdateService::reportInstallProgress(UpdateStatus::Value status, int percent)
{
    // The percentage is set after next() has built the new state, and is limited to 0 to 100: 130
    // becomes 100 and -5 becomes 0.
    UpdateState state = m_state.next(status);
    state.progress = std::clamp(percent, 0, 100);
    setState(std::move(state));
}

// --- Reporting

void AppUpdateService::reportOtaStage(ApiService& api, OtaStageReport report, std::function<void()> done)
{
    if (!report.installedVersionName || !report.installedVersionCode) {
        if (const std::optional<RunningBuild> running = readRunningBuild()) {
            if (!report.installedVersionName)
                report.installedVersionName = running->versionName;
            if (!report.installedVersionCode)
                report.installedVersionCode = running->versionCode;
        }
    }
    ApiRequest* request = api.postOtaProgress(report.body(timestamp()));
    connect(request, &ApiRequest::finished, this,
            [request, report = std::move(report), done = std::move(done)] {
                if (const RequestFailure* failure = request->failure())
                    Log::warning(kReportTag, QStringLiteral("Failed to send stage ") + report.stage +
                                                 QStringLiteral(": ") + failure->text());
                else
                    Log::write(kReportTag, QStringLiteral("Sent stage: ") + report.summary());
                if (done)
                    done();
            });
}

QString AppUpdateService::timestamp() const
{
    // Local time with fractional seconds and no zone designator.
    return m_clock.currentDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

void AppUpdateService::setState(UpdateState state)
{
    // Stored before the signal, so listeners that call state() see the new value. The signal is
    // sent even when the new state equals the old one.
    m_state = std::move(state);
    emit stateChanged();
}
