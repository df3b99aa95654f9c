#pragma once

#include "cache/HttpHeaders.h"
#include "cache/MediaDownload.h"
#include "platform/UpdateInstaller.h"
#include "server/UpdateInstallStep.h"
#include "update/OtaJournal.h"
#include "update/UpdateFailure.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class AppUpdateService;
class ApiService;
class Clock;
class ClockTimer;
class PackageDownload;
class PackageTool;
class QNetworkAccessManager;
class WindowControl;

// The install step of a Debian display: downloads the release's package into the spool folder (going
// on from what is there), checks it, hands it to the privileged install helper, and once the helper
// has installed it ends the player so that the service manager starts the new build. The new build
// reports "completed"; a build that the helper had to roll back is reported "failed" by the one it
// put back.
//
// One operation at a time: a command that is under way or has ended is not started again; a newer
// one replaces an older one until the older one is handed to the helper.
class PackageInstallStep : public QObject, public UpdateInstallStep {
    Q_OBJECT
public:
    // The player's exit status that asks the service manager to start it again at once.
    static constexpr int kRestartExitCode = 75;
    static constexpr int kRetryDelayMs = 30 * 1000;
    static constexpr int kOutcomePollMs = 15 * 1000;
    // A helper that gives no outcome for an hour is taken to have lost the install.
    static constexpr int kOutcomeQuestions = 240;
    static constexpr qint64 kDownloadDeadlineMs = 3LL * 60 * 60 * 1000;

    struct Settings {
        // The spool folder, asked for when an update starts (the cache opens it).
        std::function<QString()> spoolFolder;
        std::function<QString()> deviceToken;
        std::function<QString()> userAgent;
        std::function<std::optional<qint64>()> freeBytes;
        qint64 maxBytes = 0;
        qint64 freeSpaceFloorBytes = 0;
        // The player's system package and the version now running.
        QString packageName;
        QString runningVersion;
        MediaDownload::Timeouts timeouts{30000, 180000};
        qint64 downloadDeadlineMs = kDownloadDeadlineMs;
    };

    PackageInstallStep(AppUpdateService& updates, PackageTool& tool, UpdateInstaller& installer,
                       WindowControl& window, Clock& clock, Settings settings, QObject* parent = nullptr);
    ~PackageInstallStep() override;

    [[nodiscard]] std::optional<QString> unavailableReason() const override;
    [[nodiscard]] Admission admit(const UpdateInstallRequest& request) const override;
    void start(const UpdateInstallRequest& request, ApiService& api) override;
    void settlePending(qint64 operationId, qint64 releaseId, qint64 targetCode, ApiService& api) override;

private:
    enum class Phase { Downloading, Verifying, Installing };
    struct Active {
        UpdateInstallRequest request;
        QPointer<ApiService> api;
        Phase phase = Phase::Downloading;
        qint64 attempts = 0;
        int reportedTenth = 0;
    };

    // Why nothing can be installed on this display at all, as a failure to report.
    [[nodiscard]] std::optional<UpdateFailure> impossibility() const;
    void beginDownload();
    void onDownloadFinished(PackageDownload* download);
    void onProgress(PackageDownload* download);
    void verify();
    void handOver();
    void onInstalled(const UpdateInstaller::Answer& answer);
    void fail(const UpdateFailure& failure, bool keepFile = false);
    void report(const UpdateInstallRequest& request, ApiService* api, const QString& stage,
                std::optional<int> percent, const std::optional<UpdateFailure>& failure = {});
    void askOutcome(qint64 operationId, qint64 releaseId, qint64 targetCode);
    void restart();
    [[nodiscard]] OtaJournal journal() const;
    [[nodiscard]] HttpHeaders headersFor(const QUrl& url, const QString& serverBaseUrl) const;

    AppUpdateService& m_updates;
    PackageTool& m_tool;
    UpdateInstaller& m_installer;
    WindowControl& m_window;
    Clock& m_clock;
    Settings m_settings;
    QNetworkAccessManager* m_network;
    ClockTimer* m_retryTimer;
    ClockTimer* m_outcomeTimer;
    std::optional<Active> m_active;
    QPointer<PackageDownload> m_download;
    // Bumped when the active operation ends or is replaced, so that late answers are dropped.
    quint64 m_generation = 0;
    // The pending update whose outcome is being asked for, with the link to report it on.
    struct Pending {
        qint64 operationId = 0;
        qint64 releaseId = 0;
        qint64 targetCode = 0;
        QPointer<ApiService> api;
        int questions = 0;
    };
    std::optional<Pending> m_pending;
    // The helper said it trusts no release key: it refuses every package, so none is downloaded again.
    bool m_noTrustedKey = false;
};
