#pragma once

#include "server/OtaCommandHandler.h"
#include "server/OtaStageReport.h"
#include "server/UpdateAttachment.h"
#include "server/UpdateCheck.h"
#include "server/UpdateInfo.h"
#include "server/UpdateInstallRequest.h"
#include "server/UpdateInstallStep.h"
#include "server/UpdateState.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

class ApiRequest;
class ApiService;
class Clock;
class ClockTimer;
class DeviceIdentity;
class PackageInfo;
class PreferenceStore;

// Finds out whether the management server offers a newer build of the player, keeps the observable
// UpdateState for the settings panel and the update dialog, acts on the silent update commands that come
// with a heartbeat, and reports each stage of an update operation back. Installing a build is the
// platform's install step; without one the service says through the state that it cannot.
//
// One per process. While a player is open it is attached: a first check 30 s after, then hourly.
class AppUpdateService : public QObject, public UpdateAttachment, public OtaCommandHandler {
    Q_OBJECT
public:
    static constexpr int kFirstCheckDelayMs = 30 * 1000;
    static constexpr int kCheckIntervalMs = 60 * 60 * 1000;
    static inline const QString kCheckFailedMessage =
        QStringLiteral("تعذر الاتصال بخادم التحديثات، يرجى المحاولة لاحقاً.");
    static inline const QString kCheckFailedNotice =
        QStringLiteral("تعذر فحص التحديثات حالياً: تأكد من اتصال الشاشة بالإنترنت.");
    static inline const QString kNoServerMessage = QStringLiteral("تعذر الوصول لخدمة الخادم لبدء التحديث.");
    static inline const QString kInstallUnsupportedMessage =
        QStringLiteral("التحديث التلقائي OTA مدعوم حالياً على أجهزة Android و Android TV فقط.");

    AppUpdateService(PackageInfo& packageInfo, PreferenceStore& preferences, DeviceIdentity& identity,
                     Clock& clock, QObject* parent = nullptr);
    ~AppUpdateService() override;

    // The player opened (or closed): records the installed build and runs the timed checks.
    void attach(ApiService& api) override;
    void detach() override;
    [[nodiscard]] bool hasTimedChecks() const;

    // Asks the server for a newer build. `userStarted`: the operator pressed the button, so the job
    // carries the floating message to show. A second check while one runs ends at once with the
    // release on record.
    UpdateCheck* checkForUpdate(ApiService& api, bool userStarted);
    [[nodiscard]] bool isChecking() const { return m_checking; }

    // A silent command from a heartbeat: skipped when this build is already there, refused for another
    // package, otherwise acknowledged and handed to the install step.
    void handleOtaCommand(const nlohmann::ordered_json& command, ApiService& api) override;

    // The install step, for the update dialog's release or a silent command. Without a server link
    // (none given, none remembered) it cannot start; without an install step it cannot install.
    void startUpdateInstall(const UpdateInstallRequest& request, ApiService* api = nullptr);
    // The platform's install step (none: this display cannot install). Not owned.
    void setInstallStep(UpdateInstallStep* step) { m_installStep = step; }
    // Whether an install can run at all here; a forced release that cannot be installed may be closed.
    [[nodiscard]] bool canInstall() const;
    // For the install step: downloading or installing, with the percent done.
    void reportInstallProgress(UpdateStatus::Value status, int percent);
    // For the install step: the update stopped with this message for the operator.
    void reportInstallFailure(const QString& message);
    // The update handed to the helper, recorded so that the next build can tell whether it arrived.
    void storePendingOperation(qint64 operationId, qint64 releaseId, qint64 targetCode);
    void clearPendingOperation();

    // Posts the report; `done` runs once it was sent or failed. Never retried.
    void reportOtaStage(ApiService& api, OtaStageReport report, std::function<void()> done = {});

    // The start-up bookkeeping: a build newer than the one recorded last time (or a pending update's
    // target reached) is reported as "completed", then the running build is recorded.
    void recordInstalledBuild(ApiService& api);

    [[nodiscard]] static QString resolveAgainstServer(const QString& url, const QString& serverBaseUrl)
    {
        return UpdateInfo::resolveAgainstServer(url, serverBaseUrl);
    }

    [[nodiscard]] const UpdateState& state() const { return m_state; }
    // The server link of the last attach, check or command.
    [[nodiscard]] ApiService* api() const { return m_api; }

signals:
    void stateChanged();

private:
    struct RunningBuild {
        QString versionName;
        qint64 versionCode = 1;
    };
    // Nothing when the package information cannot be read.
    [[nodiscard]] std::optional<RunningBuild> readRunningBuild() const;
    void finishCheck(UpdateCheck* check, const ApiRequest& request, const QString& serverBaseUrl,
                     const RunningBuild& running, bool userStarted);
    void failCheck(UpdateCheck* check, const QString& error, bool userStarted);
    void handleCommand(const OtaCommand& command, ApiService& api);
    void setState(UpdateState state);
    [[nodiscard]] QString timestamp() const;

    PackageInfo& m_packageInfo;
    PreferenceStore& m_preferences;
    DeviceIdentity& m_identity;
    Clock& m_clock;
    ClockTimer* m_firstCheckTimer;
    ClockTimer* m_hourlyTimer;
    ApiService* m_api = nullptr;
    ApiService* m_timerApi = nullptr;
    UpdateInstallStep* m_installStep = nullptr;
    // Silent commands handled in this run, by operation and by target build: a server repeats the same
    // command in every heartbeat answer until the display reports.
    QSet<qint64> m_handledOperations;
    QSet<qint64> m_handledTargets;
    // Operations left alone, logged once each.
    QSet<qint64> m_ignoredOperations;
    UpdateState m_state;
    UpdateState m_stateBeforeCheck;
    bool m_checking = false;
};
