#pragma once

#include "PackageSystem.h"
#include "ReleaseSignature.h"
#include "UpdaterJournal.h"
#include "UpdaterRequest.h"

#include <QString>
#include <functional>

// The install helper's rules. An install request is checked again from the start on the helper's own
// copy of the package (checksum, size, the company's release signature, package name, architecture, a
// version newer than the installed one, the promised build); the installed build is kept as a package
// file first, so there is always a known good build to return to; then the system's package tools
// install the new one. The new build is on probation until it has said it is ready and stayed up: a
// build that does not become ready in time, or keeps starting again, is replaced by the kept one.
// Every step is journalled first, and `recover` finishes or undoes what an interrupted run left.
//
// The kept build carries no company signature and needs none: the helper made it itself, from the
// installed files checked against dpkg's digests, or it is a package whose signature was checked here.
class UpdateCoordinator {
public:
    static constexpr int kRepairAttempts = 24;
    static constexpr qint64 kRepairRetryMs = 5000;
    struct Settings {
        QString stateFolder;
        QString packageName;
        qint64 maxBytes = 2048LL * 1024 * 1024;
        // From the end of the install to the new build's first "ready".
        qint64 readyTimeoutMs = 180 * 1000;
        // How long the new build must stay up after "ready" before it becomes the kept one.
        qint64 stableMs = 300 * 1000;
        // Starts of the new build after its first "ready" that count as failing repeatedly.
        int crashStarts = 3;
        // Pause before a rollback that could not run is tried again.
        qint64 rollbackRetryMs = 60 * 1000;
    };
    struct Answer {
        bool ok = false;
        QString code;
        QString message;
    };
    using Reply = std::function<void(const Answer&)>;
    using Log = std::function<void(const QString&)>;

    UpdateCoordinator(PackageSystem& packages, ReleaseSignature& signature, std::function<qint64()> nowMs,
                      Settings settings, Log log);

    // At start: completes or undoes what the journal says was under way.
    void recover();
    // `accepted` once the package passed the checks (or why not), `installed` once the package tools
    // are done; nothing of the request is used but its numbers and the opened file.
    void install(const UpdaterRequest& request, int fd, Reply accepted, Reply installed);
    void noteStarted(qint64 build);
    void noteReady(qint64 build);
    // Runs the probation's deadlines; called about once a second.
    void tick();

    [[nodiscard]] const UpdaterJournal& journal() const { return m_journal; }
    // Nothing under way and nothing to wait for: the helper may end.
    [[nodiscard]] bool isIdle() const
    {
        return m_journal.phase == UpdaterJournal::Phase::Idle && !m_toolBusy;
    }

    [[nodiscard]] QString spoolFolder() const { return m_settings.stateFolder + QStringLiteral("/spool"); }
    [[nodiscard]] QString keptFolder() const { return m_settings.stateFolder + QStringLiteral("/kept"); }
    [[nodiscard]] QString candidatePath() const { return spoolFolder() + QStringLiteral("/candidate.deb"); }

private:
    void save();
    void repairInterrupted();
    void startProbation();
    void confirm();
    void rollBack(const QString& reason);
    void runRollback();
    void finishFailed(const QString& code, const QString& message);
    [[nodiscard]] QString keptPathFor(const QString& version) const;
    void setOutcome(const QString& result, const QString& code = {}, const QString& message = {});

    PackageSystem& m_packages;
    ReleaseSignature& m_signature;
    std::function<qint64()> m_now;
    Settings m_settings;
    Log m_log;
    UpdaterJournal m_journal;
    bool m_toolBusy = false;
    Reply m_installed;
    qint64 m_probationStart = 0;
    qint64 m_readyAt = -1;
    int m_startsAfterReady = 0;
    qint64 m_rollbackRetryAt = -1;
    int m_repairAttempts = 0;
    qint64 m_repairRetryAt = -1;
};
