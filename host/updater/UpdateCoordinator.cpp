/*
 * Drives one package update at a time as a state machine whose phase is kept in the journal: Idle,
 * Installing, Probation and back to Idle, with RollingBack as the way out of a failed install or
 * probation. The package tools answer through callbacks, and m_toolBusy covers the time between
 * call and answer. Reports of starts and readiness and the regular tick move a probation on; tick
 * also repeats a repair or rollback whose retry time has come. After a restart, recover has to run
 * so that the saved phase is taken up again.
 */
#include "UpdateCoordinator.h"

#include "SpoolIntake.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Reads the number after the last dash: 1.4.0-57 gives 57, while 1.4.0 and 1.4.0-rc1 give nothing.
std::optional<qint64> buildOf(const QString& version)
{
    const qsizetype dash = version.lastIndexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 build = version.mid(dash + 1).toLongLong(&ok);
    return ok ? std::optional(build) : std::nullopt;
}

QString signatureCode(ReleaseSignature::Verdict verdict)
{
    switch (verdict) {
    case ReleaseSignature::Verdict::NoTrustedKey:
        return QStringLiteral("NO_TRUSTED_KEY");
    case ReleaseSignature::Verdict::Missing:
        return QStringLiteral("SIGNATURE_MISSING");
    case ReleaseSignature::Verdict::Untrusted:
        return QStringLiteral("SIGNATURE_UNTRUSTED");
    // The caller asks only about a verdict it refuses, so Trusted does not arrive from there; it
    // shares a refusal code rather than passing for a success.
    case ReleaseSignature::Verdict::Trusted:
    case ReleaseSignature::Verdict::Invalid:
        break;
    }
    return QStringLiteral("SIGNATURE_INVALID");
}

// The package tools' last lines, for the log and the player's message.
QString tail(const QString& log)
{
    QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
    // Progress output rewrites its line with carriage returns, so only the text after the last one
    // is kept.
    for (QString& line : lines)
        line = line.section(u'\r', -1).trimmed();
    // Keeps the last three lines; with fewer than three the start is held at 0.
    return lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(QStringLiteral(" / "));
}

} // namespace

UpdateCoordinator::UpdateCoordinator(PackageSystem& packages, ReleaseSignature& signature,
                                     std::function<qint64()> nowMs, Settings settings, Log log)
    : m_packages(packages)
    , m_signature(signature)
    , m_now(std::move(nowMs))
    , m_settings(std::move(settings))
    , m_log(std::move(log))
{
    QDir().mkpath(spoolFolder());
    QDir().mkpath(keptFolder());
    m_journal = UpdaterJournal::load(m_settings.stateFolder + QStringLiteral("/state.json"));
}

void UpdateCoordinator::save()
{
    if (!m_journal.save(m_settings.stateFolder + QStringLiteral("/state.json")))
        m_log(QStringLiteral("could not write the journal"));
}

// Copies the operation, release and build out of the journal, so those must be filled in first. It
// changes memory only: a save has to follow.
void UpdateCoordinator::setOutcome(const QString& result, const QString& code, const QString& message)
{
    m_journal.outcome = {
        m_journal.operationId, m_journal.releaseId, m_journal.targetBuild, result, code, message};
}

QString UpdateCoordinator::keptPathFor(const QString& version) const
{
    // A Debian version may hold an epoch, whose colon is replaced in the file name: 1:2.0-57
    // becomes 1%2.0-57. Both install and confirm build the name here, so a confirmed package is
    // found again at the next update.
    QString safe = version;
    safe.replace(u':', u'%');
    return keptFolder() + u'/' + m_settings.packageName + u'_' + safe + QStringLiteral(".deb");
}

void UpdateCoordinator::recover()
{
    switch (m_journal.phase) {
    case UpdaterJournal::Phase::Idle:
        return;
    case UpdaterJournal::Phase::Probation:
        m_log(QStringLiteral("build %1 was on probation when the helper stopped; waiting for it again")
                  .arg(m_journal.targetBuild));
        // The times and the start count of a probation are not in the journal, so it begins anew
        // with the full timeout, and the build has to report ready again.
        startProbation();
        return;
    case UpdaterJournal::Phase::RollingBack:
        m_log(
            QStringLiteral("a rollback to %1 was interrupted; running it again").arg(m_journal.keptVersion));
        runRollback();
        return;
    case UpdaterJournal::Phase::Installing:
        break;
    }
    // The install was cut off: let dpkg finish what it unpacked, then see which build is there.
    m_log(QStringLiteral("the install of %1 was interrupted; finishing it").arg(m_journal.candidateVersion));
    repairInterrupted();
}

void UpdateCoordinator::repairInterrupted()
{
    // Clears the due time, so tick repeats the repair only if this run fails and sets a new one.
    m_repairRetryAt = -1;
    m_toolBusy = true;
    m_packages.repair([this](bool ok, const QString& log) {
        m_toolBusy = false;
        // The first 23 failures each schedule another try 5 s later, 115 s of pauses in all. The
        // 24th falls through, and the installed version alone decides between probation and
        // rollback.
        if (!ok && ++m_repairAttempts < kRepairAttempts) {
            // Most often a package tool that outlived the helper still holds dpkg's lock.
            m_log(QStringLiteral("dpkg cannot finish yet, trying again shortly: ") + tail(log));
            m_repairRetryAt = m_now() + kRepairRetryMs;
            return;
        }
        // A half-installed package has no installed version, and an empty optional equals no
        // version, so that case is rolled back as well.
        if (m_packages.installedVersion(m_settings.packageName) == m_journal.candidateVersion) {
            m_log(QStringLiteral("build %1 is installed").arg(m_journal.candidateVersion));
            setOutcome(QStringLiteral("probation"));
            m_journal.phase = UpdaterJournal::Phase::Probation;
            save();
            startProbation();
            return;
        }
        rollBack(QStringLiteral("ROLLBACK_INTERRUPTED"));
    });
}

// Runs the checks while the phase is still Idle, so a refusal leaves the journal as it was. The
// accepted reply is called once, before the package tool starts. The installed reply is stored for
// an accepted package only, and when a failed install needs a rollback it waits until that
// rollback has succeeded.
void UpdateCoordinator::install(const UpdaterRequest& request, int fd, Reply accepted, Reply installed)
{
    const auto refuse = [&](const QString& code, const QString& message) {
        m_log(QStringLiteral("refused the package of build %1: %2 (%3)")
                  .arg(request.targetBuild)
                  .arg(code, message));
        QFile::remove(candidatePath());
        accepted({false, code, message});
    };
    if (m_journal.phase != UpdaterJournal::Phase::Idle || m_toolBusy) {
        // Answers directly and not through refuse, which would delete the candidate file that the
        // update under way still needs.
        accepted({false, QStringLiteral("BUSY"), QStringLiteral("another update is under way")});
        return;
    }
    if (fd < 0) {
        refuse(QStringLiteral("BAD_REQUEST"), QStringLiteral("the request carries no file"));
        return;
    }
    // Without a release key nothing can be trusted: not even worth copying the file.
    if (const ReleaseSignature::Result ready = m_signature.readiness();
        ready.verdict != ReleaseSignature::Verdict::Trusted) {
        refuse(QStringLiteral("NO_TRUSTED_KEY"), ready.detail);
        return;
    }
    const SpoolIntake::Result intake =
        SpoolIntake::take(fd, candidatePath(), request.sizeBytes, m_settings.maxBytes);
    if (!intake.ok) {
        refuse(intake.code, intake.message);
        return;
    }
    // The comparison is by text and the computed digest is lowercase hex, so the same digest in
    // capitals does not match.
    if (intake.sha256 != request.sha256) {
        refuse(QStringLiteral("CHECKSUM_MISMATCH"), QStringLiteral("the file's SHA-256 is ") + intake.sha256);
        return;
    }
    // The signature first: no package tool reads what the company did not sign.
    if (const ReleaseSignature::Result signature = m_signature.check(candidatePath());
        signature.verdict != ReleaseSignature::Verdict::Trusted) {
        refuse(signatureCode(signature.verdict), signature.detail);
        return;
    }
    const std::optional<PackageSystem::Fields> fields = m_packages.fields(candidatePath());
    if (!fields) {
        refuse(QStringLiteral("NOT_A_PACKAGE"), QStringLiteral("the file is not a Debian package"));
        return;
    }
    if (fields->package != m_settings.packageName) {
        refuse(QStringLiteral("PACKAGE_NAME_MISMATCH"), QStringLiteral("the package is ") + fields->package);
        return;
    }
    const QString architecture = m_packages.architecture();
    // A package marked "all" fits any machine, but when the machine's own architecture is unknown
    // even that one is refused.
    if (architecture.isEmpty() || (fields->architecture != architecture && fields->architecture != u"all")) {
        refuse(QStringLiteral("ARCHITECTURE_MISMATCH"),
               QStringLiteral("the package is for %1, this machine is %2")
                   .arg(fields->architecture, architecture));
        return;
    }
    const std::optional<QString> installedVersion = m_packages.installedVersion(m_settings.packageName);
    if (!installedVersion) {
        refuse(QStringLiteral("NO_KEPT_BUILD"),
               QStringLiteral("the player's package is not fully installed"));
        return;
    }
    const std::optional<int> order = m_packages.compareVersions(fields->version, *installedVersion);
    // Versions that cannot be compared are refused like an equal or older one.
    if (!order || *order <= 0) {
        refuse(
            QStringLiteral("VERSION_NOT_NEWER"),
            QStringLiteral("%1 is not newer than the installed %2").arg(fields->version, *installedVersion));
        return;
    }
    // Comparing optionals also refuses a version without a build number: for target 57, 2.1.0-57
    // passes and 2.1.0 does not.
    if (buildOf(fields->version) != std::optional(request.targetBuild)) {
        refuse(QStringLiteral("BUILD_MISMATCH"),
               QStringLiteral("%1 is not build %2").arg(fields->version).arg(request.targetBuild));
        return;
    }
    // The build that runs now is what a rollback returns to: without it, nothing is installed.
    const QString kept = keptPathFor(*installedVersion);
    // A kept file is reused only if the package tools can read it and it holds the installed
    // version; otherwise it is made again. After a confirmed update it is the very package that
    // was installed.
    const std::optional<PackageSystem::Fields> keptFields =
        QFileInfo(kept).isFile() ? m_packages.fields(kept) : std::nullopt;
    if (!keptFields || keptFields->version != *installedVersion) {
        QFile::remove(kept);
        if (!m_packages.keepInstalled(m_settings.packageName, kept)) {
            refuse(QStringLiteral("NO_KEPT_BUILD"),
                   QStringLiteral("the installed build %1 cannot be kept for a rollback")
                       .arg(*installedVersion));
            return;
        }
    }
    // Other kept files go only now that one for the installed version has been found or made.
    for (const QFileInfo& other : QDir(keptFolder()).entryInfoList(QDir::Files)) {
        if (other.absoluteFilePath() != QFileInfo(kept).absoluteFilePath())
            QFile::remove(other.absoluteFilePath());
    }

    // All that a recovery needs is saved before the package tool starts: the candidate version to
    // look for, and the kept version and file to return to.
    m_journal.phase = UpdaterJournal::Phase::Installing;
    m_journal.operationId = request.operationId;
    m_journal.releaseId = request.releaseId;
    m_journal.targetBuild = request.targetBuild;
    m_journal.candidateVersion = fields->version;
    m_journal.keptVersion = *installedVersion;
    m_journal.keptPath = kept;
    m_journal.reason.clear();
    setOutcome(QStringLiteral("installing"));
    save();
    m_log(QStringLiteral("installing %1 %2 (build %3 kept as %4)")
              .arg(m_settings.packageName, fields->version, *installedVersion, kept));
    accepted({true, {}, {}});

    m_installed = std::move(installed);
    m_toolBusy = true;
    m_packages.install(candidatePath(), false, [this](bool ok, const QString& log) {
        m_toolBusy = false;
        const std::optional<QString> now = m_packages.installedVersion(m_settings.packageName);
        // Success reported by the tool is not enough: the version now installed has to be the
        // candidate's.
        if (ok && now == m_journal.candidateVersion) {
            m_log(QStringLiteral("installed %1; waiting for it to become ready").arg(*now));
            m_journal.phase = UpdaterJournal::Phase::Probation;
            setOutcome(QStringLiteral("probation"));
            save();
            startProbation();
            // The exchange empties m_installed before the call, so the reply cannot run twice.
            if (Reply reply = std::exchange(m_installed, nullptr))
                reply({true, {}, {}});
            return;
        }
        m_log(QStringLiteral("the package tools failed: ") + tail(log));
        // After a failure the installed version picks the way out. If the kept version is still
        // fully installed there is nothing to undo; a half-installed package, or a candidate that
        // is in place despite the error, is rolled back.
        if (now == m_journal.keptVersion) {
            // Nothing changed: the build that ran is still there as it was.
            finishFailed(QStringLiteral("INSTALL_FAILED"),
                         QStringLiteral("the package tools failed: ") + tail(log));
            return;
        }
        rollBack(QStringLiteral("INSTALL_FAILED"));
    });
}

// Ends a failed install, either at once or after the rollback it needed. The outcome is saved
// before the reply goes out; after a restart no reply is stored, and the outcome in the journal is
// what remains to tell of the failure.
void UpdateCoordinator::finishFailed(const QString& code, const QString& message)
{
    m_journal.phase = UpdaterJournal::Phase::Idle;
    setOutcome(QStringLiteral("failed"), code, message);
    save();
    QFile::remove(candidatePath());
    if (Reply reply = std::exchange(m_installed, nullptr))
        reply({false, code, message});
}

void UpdateCoordinator::startProbation()
{
    m_probationStart = m_now();
    // -1 stands for "no ready report yet"; the checks elsewhere test for a negative value.
    m_readyAt = -1;
    m_startsAfterReady = 0;
}

void UpdateCoordinator::noteStarted(qint64 build)
{
    // Starts before the first ready report are not counted: a build that keeps dying before it is
    // ready runs into the ready timeout instead.
    if (m_journal.phase != UpdaterJournal::Phase::Probation || build != m_journal.targetBuild ||
        m_readyAt < 0)
        return;
    ++m_startsAfterReady;
    m_log(QStringLiteral("build %1 started again (%2 of %3 after it was ready)")
              .arg(build)
              .arg(m_startsAfterReady)
              .arg(m_settings.crashStarts));
    // With the default of 3, the third start after the ready report triggers the rollback.
    if (m_startsAfterReady >= m_settings.crashStarts)
        rollBack(QStringLiteral("ROLLBACK_CRASHING"));
}

void UpdateCoordinator::noteReady(qint64 build)
{
    // Later ready reports do not move m_readyAt, so the stable time runs from the first one even
    // if the build restarts in between.
    if (m_journal.phase != UpdaterJournal::Phase::Probation || build != m_journal.targetBuild ||
        m_readyAt >= 0)
        return;
    m_readyAt = m_now();
    m_log(QStringLiteral("build %1 is ready").arg(build));
}

void UpdateCoordinator::tick()
{
    const qint64 now = m_now();
    if (m_journal.phase == UpdaterJournal::Phase::Probation) {
        // With the default times, a build still not ready after 180 s is rolled back, and one that
        // was ready at 100 s is confirmed by the first tick from 400 s on.
        if (m_readyAt < 0 && now - m_probationStart >= m_settings.readyTimeoutMs) {
            m_log(QStringLiteral("build %1 did not become ready within %2 s")
                      .arg(m_journal.targetBuild)
                      .arg(m_settings.readyTimeoutMs / 1000));
            rollBack(QStringLiteral("ROLLBACK_NOT_READY"));
        } else if (m_readyAt >= 0 && now - m_readyAt >= m_settings.stableMs) {
            confirm();
        }
    } else if (m_journal.phase == UpdaterJournal::Phase::Installing && !m_toolBusy && m_repairRetryAt >= 0 &&
               now >= m_repairRetryAt) {
        // Reached only after a failed repair has set a due time; while it is -1, or a tool is
        // running, nothing is repeated.
        repairInterrupted();
    } else if (m_journal.phase == UpdaterJournal::Phase::RollingBack && !m_toolBusy &&
               m_rollbackRetryAt >= 0 && now >= m_rollbackRetryAt) {
        runRollback();
    }
}

void UpdateCoordinator::confirm()
{
    // The new build is the known good one from now on.
    const QString kept = keptPathFor(m_journal.candidateVersion);
    // QFile::rename does not replace an existing file, so one of the same name has to go first.
    QFile::remove(kept);
    if (QFile::rename(candidatePath(), kept) && kept != m_journal.keptPath)
        QFile::remove(m_journal.keptPath);
    m_log(QStringLiteral("build %1 stayed up; it is the kept build now").arg(m_journal.targetBuild));
    m_journal.phase = UpdaterJournal::Phase::Idle;
    m_journal.keptVersion = m_journal.candidateVersion;
    m_journal.keptPath = kept;
    setOutcome(QStringLiteral("confirmed"));
    save();
}

// The phase and the reason are saved before any tool runs, so a restart in the middle leads
// recover back to the rollback with the same reason.
void UpdateCoordinator::rollBack(const QString& reason)
{
    m_journal.phase = UpdaterJournal::Phase::RollingBack;
    m_journal.reason = reason;
    setOutcome(QStringLiteral("rolling_back"), reason);
    save();
    runRollback();
}

// Lets dpkg finish its leftovers first, then installs the kept package with downgrades allowed,
// since it is normally older than the candidate. The result of the repair is ignored: the install
// and the version check after it decide.
void UpdateCoordinator::runRollback()
{
    m_rollbackRetryAt = -1;
    m_log(QStringLiteral("rolling back to %1 (%2)").arg(m_journal.keptVersion, m_journal.reason));
    // Stays set across both the repair and the install, so neither tick nor a new request starts a
    // second tool in between.
    m_toolBusy = true;
    // Handed on by value, because the callbacks may run long after this method has returned.
    const auto done = [this](bool ok, const QString& log) {
        m_toolBusy = false;
        if (ok && m_packages.installedVersion(m_settings.packageName) == m_journal.keptVersion) {
            const QString message = QStringLiteral("build %1 was replaced by the kept %2")
                                        .arg(m_journal.targetBuild)
                                        .arg(m_journal.keptVersion);
            m_log(QStringLiteral("rolled back: ") + message);
            m_journal.phase = UpdaterJournal::Phase::Idle;
            // A failed install still owes its caller an answer, which finishFailed gives. A
            // rollback out of probation has none left to give, as that reply went out when the
            // probation began.
            if (m_journal.reason == u"INSTALL_FAILED") {
                finishFailed(m_journal.reason, message);
                return;
            }
            setOutcome(QStringLiteral("rolled_back"), m_journal.reason, message);
            save();
            QFile::remove(candidatePath());
            return;
        }
        m_log(QStringLiteral("the rollback did not succeed, trying again later: ") + tail(log));
        // The phase stays RollingBack, so tick tries again after the pause, 60 s by default, with
        // no limit on the number of tries.
        m_rollbackRetryAt = m_now() + m_settings.rollbackRetryMs;
    };
    // No signature check here: the kept build is the helper's own work (see the class comment).
    m_packages.repair(
        [this, done](bool, const QString&) { m_packages.install(m_journal.keptPath, true, done); });
}
