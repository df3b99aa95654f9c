/*
 * Takes one update from the server's request to the restart: start() checks the release and opens
 * the journal entry, beginDownload() fetches the package, verify() hashes and checks it, and
 * handOver() gives it to the install helper, whose answers lead to a restart, to fail() or to
 * waiting for an outcome. m_active holds the job under way and m_pending an install whose outcome
 * is still unknown; settlePending() takes up such an install for a caller. m_generation grows
 * whenever a job begins or ends, so that a late callback finds a different number and does
 * nothing.
 */
#include "update/PackageInstallStep.h"

#include "foundation/Log.h"
#include "foundation/UrlOrigin.h"
#include "platform/ClockTimer.h"
#include "platform/PackageTool.h"
#include "platform/WindowControl.h"
#include "server/ApiService.h"
#include "server/AppUpdateService.h"
#include "server/OtaStageReport.h"
#include "update/FileDigest.h"
#include "update/PackageCheck.h"
#include "update/PackageDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

namespace {

constexpr auto kTag = u"OTA Install";

const QString kInstallFailedText = QStringLiteral("تعذر تثبيت التحديث، وبقي الإصدار الحالي يعمل.");
const QString kRolledBackText =
    QStringLiteral("لم يعمل الإصدار الجديد كما يجب، فأعيد الإصدار السابق تلقائياً.");
const QString kDownloadFailedText = QStringLiteral("تعذر تنزيل حزمة التحديث، يرجى المحاولة لاحقاً.");

// What the operator reads when the install helper refuses the package.
QString refusalText(const QString& code)
{
    if (code == UpdateFailure::kNoTrustedKey)
        return UpdateFailure::kNoTrustedKeyText;
    if (code == UpdateFailure::kSignatureMissing || code == UpdateFailure::kSignatureUntrusted ||
        code == UpdateFailure::kSignatureInvalid)
        return UpdateFailure::kNotSignedText.arg(code);
    return QStringLiteral("رفضت أداة التثبيت حزمة التحديث، وبقي الإصدار الحالي يعمل.");
}

bool sameOperation(const UpdateInstallRequest& a, const UpdateInstallRequest& b)
{
    // An id of 0 names no operation and never matches. Operation 12 and operation 15 are still the
    // same when both install build 7.
    return (a.operationId > 0 && a.operationId == b.operationId) || a.versionCode == b.versionCode;
}

} // namespace

PackageInstallStep::PackageInstallStep(AppUpdateService& updates, PackageTool& tool,
                                       UpdateInstaller& installer, WindowControl& window, Clock& clock,
                                       Settings settings, QObject* parent)
    : QObject(parent)
    , m_updates(updates)
    , m_tool(tool)
    , m_installer(installer)
    , m_window(window)
    , m_clock(clock)
    , m_settings(std::move(settings))
    , m_network(new QNetworkAccessManager(this))
    , m_retryTimer(new ClockTimer(clock, this))
    , m_outcomeTimer(new ClockTimer(clock, this))
{
    // The time-outs run on the Clock (MediaDownload); Qt's own inactivity timer would race them.
    m_network->setTransferTimeout(0);
    m_retryTimer->setSingleShot(true);
    // A retry enters at beginDownload() and not at start(), so the checks, the journal entry and
    // the spool file stay as they are.
    connect(m_retryTimer, &ClockTimer::timeout, this, &PackageInstallStep::beginDownload);
    m_outcomeTimer->setSingleShot(true);
    connect(m_outcomeTimer, &ClockTimer::timeout, this, [this] {
        if (m_pending)
            askOutcome(m_pending->operationId, m_pending->releaseId, m_pending->targetCode);
    });
}

PackageInstallStep::~PackageInstallStep()
{
    // Deleted here, while the members its callbacks use still exist; as a child object it would
    // otherwise go only in ~QObject, after them.
    delete m_download.data();
}

std::optional<UpdateFailure> PackageInstallStep::impossibility() const
{
    if (!m_installer.isAvailable())
        return UpdateFailure{UpdateFailure::kInstallerMissing,
                             QStringLiteral("No install helper is installed on this display"),
                             UpdateFailure::kUnavailableText};
    // m_noTrustedKey is set by the helper's refusal in handOver(). From then on a request is
    // turned down before a package is downloaded in vain.
    if (m_noTrustedKey)
        return UpdateFailure{
            UpdateFailure::kNoTrustedKey,
            QStringLiteral("The install helper trusts no release key: it refuses every update"),
            UpdateFailure::kNoTrustedKeyText};
    return std::nullopt;
}

std::optional<QString> PackageInstallStep::unavailableReason() const
{
    if (const std::optional<UpdateFailure> impossible = impossibility())
        return impossible->operatorMessage;
    return std::nullopt;
}

OtaJournal PackageInstallStep::journal() const
{
    // Made anew on each call, so a changed folder takes effect at once. An empty folder means that
    // there is no spool, and its paths would then begin at the file system's root: test folder()
    // before touching files.
    const QString folder = m_settings.spoolFolder ? m_settings.spoolFolder() : QString();
    return OtaJournal(folder);
}

UpdateInstallStep::Admission PackageInstallStep::admit(const UpdateInstallRequest& request) const
{
    if (m_active) {
        // With build 8 downloading, build 9 starts and build 7 is ignored. Once the helper has the
        // package, even build 9 is ignored, as start() has no way to call an install off.
        if (sameOperation(m_active->request, request) || m_active->phase == Phase::Installing)
            return Admission::Ignore;
        // A newer build replaces the one on its way; an older one waits for nothing.
        return request.versionCode > m_active->request.versionCode ? Admission::Start : Admission::Ignore;
    }
    if (m_pending)
        return Admission::Ignore; // the outcome of the last install is not known yet
    const OtaJournal record = journal();
    if (record.folder().isEmpty())
        return Admission::Start;
    // Asked before the current entry: an ended build stays ignored, also under a new operation id.
    if (record.hasEnded(request.operationId, request.versionCode))
        return Admission::Ignore;
    const std::optional<OtaJournal::Operation> current = record.current();
    // The journal still names this operation though no job runs, as after a restart in
    // mid-download. start() then keeps the partial file, provided the checksum is the same too.
    if (current && ((request.operationId > 0 && current->operationId == request.operationId) ||
                    current->targetCode == request.versionCode))
        return Admission::Resume;
    return Admission::Start;
}

void PackageInstallStep::start(const UpdateInstallRequest& request, ApiService& api)
{
    // Reported but not written to the journal as ended, so this refusal by itself does not keep
    // the build from being admitted later.
    if (const std::optional<UpdateFailure> impossible = impossibility()) {
        Log::write(kTag, QStringLiteral("%1; build %2 is not installed")
                             .arg(impossible->message)
                             .arg(request.versionCode));
        report(request, &api, QStringLiteral("failed"), std::nullopt, *impossible);
        m_updates.reportInstallFailure(impossible->operatorMessage);
        return;
    }
    if (m_active) {
        if (sameOperation(m_active->request, request) || m_active->phase == Phase::Installing)
            return; // the state already follows it
        Log::write(kTag, QStringLiteral("Build %1 replaces build %2, not yet installed")
                             .arg(request.versionCode)
                             .arg(m_active->request.versionCode));
        // Copied, because reset() destroys the request that the journal and the report below still
        // need. Raising the generation silences a digest that is still running, and deleting the
        // download ends it without a `finished` signal.
        const Active replaced = *m_active;
        m_active.reset();
        ++m_generation;
        m_retryTimer->stop();
        delete m_download.data();
        journal().markEnded(replaced.request.operationId, replaced.request.versionCode,
                            QStringLiteral("superseded"));
        report(replaced.request, replaced.api, QStringLiteral("failed"), std::nullopt,
               UpdateFailure{UpdateFailure::kSuperseded,
                             QStringLiteral("Replaced by build %1").arg(request.versionCode), QString()});
    }

    // Set before the checks, because fail() does nothing without an active job.
    m_active = Active{request, &api};
    // A silent command may name its file by a path on the server, as the check's answer does.
    m_active->request.downloadUrl =
        UpdateInfo::resolveAgainstServer(request.downloadUrl, api.currentServerBaseUrl());
    ++m_generation;
    // Runs on the resolved address, as a bare path has no host and would be refused. Passing it
    // also proves that sha256 has a value, which the lines below and handOver() dereference.
    if (const std::optional<UpdateFailure> refused =
            PackageCheck::checkRelease(m_active->request, api.currentServerBaseUrl(), m_settings.maxBytes)) {
        fail(*refused);
        return;
    }
    const OtaJournal record = journal();
    if (record.folder().isEmpty() || !QDir().mkpath(record.folder())) {
        fail({UpdateFailure::kDownloadFailed, QStringLiteral("The spool folder cannot be made"),
              kDownloadFailedText});
        return;
    }
    // One package in the spool at a time: a file of another release is of no more use.
    const QString path = record.packagePath();
    const std::optional<OtaJournal::Operation> previous = record.current();
    const QString sha256 = request.sha256->trimmed().toLower();
    // The checksum alone decides whether the partial file belongs to this release. After a restart
    // in mid-download the entry is still there and the file is kept; after a replacement
    // markEnded() has removed the entry, so the file goes. Keeping a foreign file would join the
    // bytes of two packages.
    if (!previous || previous->sha256 != sha256) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".part"));
    }
    OtaJournal(record.folder())
        .setCurrent({request.operationId, request.releaseId, request.versionCode, sha256,
                     QStringLiteral("downloading")});
    Log::write(kTag, QStringLiteral("Downloading build %1 from %2")
                         .arg(request.versionCode)
                         .arg(m_active->request.downloadUrl));
    m_updates.reportInstallProgress(UpdateStatus::Downloading, 0);
    beginDownload();
}

HttpHeaders PackageInstallStep::headersFor(const QUrl& url, const QString& serverBaseUrl) const
{
    HttpHeaders headers = {
        {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/vnd.debian.binary-package, */*")},
    };
    if (m_settings.userAgent)
        headers.append({QByteArrayLiteral("User-Agent"), m_settings.userAgent().toUtf8()});
    const QString token = m_settings.deviceToken ? m_settings.deviceToken() : QString();
    // The token goes only to the server's own origin, compared by the address asked for here;
    // another host gets the request without it.
    if (!token.isEmpty() && isSameOrigin(url, QUrl(serverBaseUrl)))
        headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()});
    return headers;
}

// Starts one attempt. A PackageDownload runs once and deletes itself, so a retry builds another
// with fresh headers and a fresh deadline, and finds the bytes of the last attempt in the spool
// file.
void PackageInstallStep::beginDownload()
{
    if (!m_active || !m_active->api)
        return;
    const UpdateInstallRequest& request = m_active->request;
    PackageDownload::Settings settings;
    settings.url = QUrl(request.downloadUrl);
    settings.headers = headersFor(settings.url, m_active->api->currentServerBaseUrl());
    settings.path = journal().packagePath();
    settings.expectedSize = request.fileSizeBytes;
    settings.rangeResume = request.supportsRangeResume;
    settings.maxBytes = m_settings.maxBytes;
    settings.freeBytes = m_settings.freeBytes;
    settings.freeSpaceFloorBytes = m_settings.freeSpaceFloorBytes;
    settings.timeouts = m_settings.timeouts;
    settings.deadlineMs = m_settings.downloadDeadlineMs;
    // With 3700000 of 10000000 bytes held, 37 percent counts as tenth 3 and the next report comes
    // at 40. max() keeps a tenth already reported in this job from being lowered on a retry.
    if (const qint64 held = QFileInfo(settings.path).size(); held > 0 && settings.rangeResume) {
        Log::write(kTag, QStringLiteral("Resuming the download of build %1 at byte %2")
                             .arg(request.versionCode)
                             .arg(held));
        // What the spool holds was reported before the restart: the next report is for the next tenth.
        if (settings.expectedSize && *settings.expectedSize > 0)
            m_active->reportedTenth =
                std::max(m_active->reportedTenth,
                         int(std::min<qint64>(100, held * 100 / *settings.expectedSize) / 10));
    }
    auto* download = new PackageDownload(m_clock, std::move(settings), this);
    m_download = download;
    connect(download, &PackageDownload::progressed, this, [this, download] { onProgress(download); });
    connect(download, &PackageDownload::finished, this, [this, download] { onDownloadFinished(download); });
    download->start(*m_network);
}

void PackageInstallStep::onProgress(PackageDownload* download)
{
    if (!m_active || download != m_download.data())
        return;
    const std::optional<qint64> total = download->totalBytes();
    // An unknown or zero total shows as 0, and the cap holds the figure at 100 if more arrives
    // than was announced.
    const int percent =
        total && *total > 0 ? int(std::min<qint64>(100, download->bytesReceived() * 100 / *total)) : 0;
    if (m_updates.state().status != UpdateStatus::Downloading || m_updates.state().progress != percent)
        m_updates.reportInstallProgress(UpdateStatus::Downloading, percent);
    // At most one report per tenth: the server hears of the download, not of every piece.
    const int tenth = percent / 10;
    if (tenth > m_active->reportedTenth) {
        m_active->reportedTenth = tenth;
        report(m_active->request, m_active->api, QStringLiteral("downloading"), percent);
    }
}

void PackageInstallStep::onDownloadFinished(PackageDownload* download)
{
    if (!m_active || download != m_download.data())
        return;
    // Cleared before anything can call fail(), which deletes whatever m_download points to: this
    // code runs inside that object's own signal, and the object deletes itself afterwards.
    m_download.clear();
    if (download->succeeded()) {
        onProgress(download);
        verify();
        return;
    }
    const QString text = download->errorText();
    // Apart from a network failure, each reported reason ends the job at once and fail() removes
    // the spool file; a network failure leaves the switch for the retries below.
    switch (download->failure()) {
    case PackageDownload::Failure::None:
    case PackageDownload::Failure::Cancelled:
        return;
    case PackageDownload::Failure::TooLarge:
        fail({UpdateFailure::kTooLarge, text,
              QStringLiteral("حزمة التحديث أكبر من المسموح به على هذه الشاشة.")});
        return;
    case PackageDownload::Failure::NoSpace:
        fail({UpdateFailure::kNoSpace, text, QStringLiteral("لا توجد مساحة كافية لتنزيل حزمة التحديث.")});
        return;
    case PackageDownload::Failure::TimedOut:
        fail({UpdateFailure::kDownloadTimedOut, text, kDownloadFailedText});
        return;
    case PackageDownload::Failure::Storage:
        fail({UpdateFailure::kDownloadFailed, text, kDownloadFailedText});
        return;
    case PackageDownload::Failure::Network:
        break;
    }
    // The phase does not change while the timer runs, so a newer build can still replace this one;
    // start() then stops the timer. A maxRetries of 0 fails at the first break.
    if (m_active->attempts < m_active->request.maxRetries) {
        ++m_active->attempts;
        Log::write(kTag, QStringLiteral("Download broke off (%1); attempt %2 of %3 in %4 s")
                             .arg(text)
                             .arg(m_active->attempts)
                             .arg(m_active->request.maxRetries)
                             .arg(kRetryDelayMs / 1000));
        m_retryTimer->start(kRetryDelayMs);
        return;
    }
    // What arrived stays: the operator's retry goes on from there.
    fail({UpdateFailure::kDownloadFailed, text, kDownloadFailedText}, true);
}

void PackageInstallStep::verify()
{
    m_active->phase = Phase::Verifying;
    const QString path = journal().packagePath();
    auto* digest = new FileDigest(path, this);
    // Hashing spreads over many turns of the event loop, and a newer build may replace this job
    // meanwhile. The captured number then differs, and the new job is not judged by the old
    // digest.
    const quint64 generation = m_generation;
    connect(digest, &FileDigest::finished, this, [this, digest, path, generation] {
        if (!m_active || generation != m_generation)
            return;
        PackageCheck::Downloaded file;
        file.size = digest->size();
        file.sha256 = digest->hex();
        file.fields = m_tool.readFields(path);
        const PackageCheck::Expectation expected{m_settings.packageName, m_settings.runningVersion,
                                                 m_tool.machineArchitecture()};
        if (const std::optional<UpdateFailure> refused =
                PackageCheck::checkDownloaded(m_active->request, file, expected, m_tool)) {
            fail(*refused);
            return;
        }
        handOver();
    });
    digest->start();
}

void PackageInstallStep::handOver()
{
    Active& active = *m_active;
    // From here on admit() and start() turn down newer builds until the helper answers.
    active.phase = Phase::Installing;
    const UpdateInstallRequest& request = active.request;
    // Recorded before install() is called, so that a refusal, however soon it comes, finds the
    // record and can clear it again. The other way round, the record would outlive the refusal.
    m_updates.storePendingOperation(request.operationId, request.releaseId, request.versionCode);
    const OtaJournal record = journal();
    OtaJournal(record.folder())
        .setCurrent({request.operationId, request.releaseId, request.versionCode,
                     request.sha256->trimmed().toLower(), QStringLiteral("installing")});
    m_updates.reportInstallProgress(UpdateStatus::Installing, 0);
    report(request, active.api, QStringLiteral("installing"), 100);
    Log::write(kTag, QStringLiteral("Package of build %1 checked; handing it to the install helper")
                         .arg(request.versionCode));

    UpdateInstaller::Request handed;
    handed.filePath = record.packagePath();
    handed.sha256 = request.sha256->trimmed().toLower();
    handed.sizeBytes = QFile(handed.filePath).size();
    handed.operationId = request.operationId;
    handed.releaseId = request.releaseId;
    handed.targetBuild = request.versionCode;
    const quint64 generation = m_generation;
    // The first callback tells whether the helper took the package, the second how the install
    // ended. Taking it changes nothing here: the job stays active in the Installing phase until
    // the second answer. Both compare the generation, so an answer for a job that has ended is
    // dropped.
    m_installer.install(
        handed,
        [this, generation](const UpdateInstaller::Answer& answer) {
            if (!m_active || generation != m_generation)
                return;
            if (answer.ok) {
                Log::write(kTag, QStringLiteral("The install helper took the package"));
                return;
            }
            // The helper did not take the package, so no outcome is left to wait for.
            m_updates.clearPendingOperation();
            if (answer.code == UpdateFailure::kNoTrustedKey)
                m_noTrustedKey = true;
            fail({answer.code, answer.message, refusalText(answer.code)});
        },
        [this, generation](const UpdateInstaller::Answer& answer) {
            if (m_active && generation == m_generation)
                onInstalled(answer);
        });
}

void PackageInstallStep::onInstalled(const UpdateInstaller::Answer& answer)
{
    const UpdateInstallRequest request = m_active->request;
    if (answer.ok) {
        Log::write(kTag, QStringLiteral("Build %1 installed; starting it").arg(request.versionCode));
        m_active.reset();
        ++m_generation;
        const OtaJournal record = journal();
        // All clean-up comes before restart(), which ends the process. The ended entry keeps
        // admit() from starting the same build again if the server repeats its command.
        QFile::remove(record.packagePath());
        OtaJournal(record.folder())
            .markEnded(request.operationId, request.versionCode, QStringLiteral("installed"));
        restart();
        return;
    }
    // The job moves from m_active to m_pending and keeps its journal entry and its stored
    // operation, since the install may yet succeed. While it is pending, admit() ignores requests.
    if (answer.code == UpdateFailure::kInterrupted) {
        // The helper went away mid-install; when it starts again it completes or undoes the install,
        // and says which.
        Log::write(kTag, QStringLiteral("The install helper went away during the install; asking it again"));
        m_pending = Pending{request.operationId, request.releaseId, request.versionCode, m_active->api};
        m_active.reset();
        ++m_generation;
        m_outcomeTimer->start(kOutcomePollMs);
        return;
    }
    m_updates.clearPendingOperation();
    fail({answer.code, answer.message, kInstallFailedText});
}

void PackageInstallStep::restart()
{
    m_window.exitProcess(kRestartExitCode);
}

void PackageInstallStep::fail(const UpdateFailure& failure, bool keepFile)
{
    if (!m_active)
        return;
    // The job is taken out of m_active first, so the calls below meet an idle step, even if one of
    // them leads back into start().
    const Active ended = *m_active;
    m_active.reset();
    ++m_generation;
    m_retryTimer->stop();
    delete m_download.data();
    Log::write(kTag, QStringLiteral("Update to build %1 failed: %2 (%3)")
                         .arg(ended.request.versionCode)
                         .arg(failure.code, failure.message));
    const OtaJournal record = journal();
    // The folder is empty when start() failed for want of one; there is no journal to write to
    // then.
    if (!record.folder().isEmpty()) {
        if (!keepFile) {
            QFile::remove(record.packagePath());
            QFile::remove(record.packagePath() + QStringLiteral(".part"));
        }
        record.markEnded(ended.request.operationId, ended.request.versionCode, QStringLiteral("failed"));
    }
    report(ended.request, ended.api, QStringLiteral("failed"), std::nullopt, failure);
    m_updates.reportInstallFailure(failure.operatorMessage);
}

void PackageInstallStep::report(const UpdateInstallRequest& request, ApiService* api, const QString& stage,
                                std::optional<int> percent, const std::optional<UpdateFailure>& failure)
{
    if (!api)
        return;
    OtaStageReport body;
    body.stage = stage;
    body.operationId = request.operationId;
    body.releaseId = request.releaseId;
    body.progressPercent = percent;
    body.newVersion = request.versionName;
    if (failure) {
        body.errorCode = failure->code;
        body.errorMessage = failure->message;
    }
    m_updates.reportOtaStage(*api, std::move(body));
}

void PackageInstallStep::settlePending(qint64 operationId, qint64 releaseId, qint64 targetCode,
                                       ApiService& api)
{
    if (m_active)
        return;
    m_pending = Pending{operationId, releaseId, targetCode, &api};
    askOutcome(operationId, releaseId, targetCode);
}

void PackageInstallStep::askOutcome(qint64 operationId, qint64 releaseId, qint64 targetCode)
{
    m_installer.lastOutcome([this, operationId, releaseId,
                             targetCode](std::optional<UpdateInstaller::Outcome> outcome) {
        if (!m_pending || m_pending->targetCode != targetCode)
            return;
        const qint64 running = PackageCheck::buildOf(m_settings.runningVersion).value_or(0);
        // Ids are kept only for an update this player handed over; without them this is a build
        // older than the one recorded, which may have been put there by hand.
        const bool handedOver = operationId > 0 || releaseId > 0;
        if (!outcome) {
            // A missing answer is asked for again only while the helper is available, and the
            // count is raised only then. After kOutcomeQuestions, or at once without a helper, an
            // empty Outcome goes through the tests below.
            if (m_installer.isAvailable() && ++m_pending->questions < kOutcomeQuestions) {
                m_outcomeTimer->start(kOutcomePollMs); // the helper is starting or busy: ask again
                return;
            }
            outcome = UpdateInstaller::Outcome{};
        }
        if (outcome->result == u"refused") {
            const Pending refused = *m_pending;
            m_pending.reset();
            m_updates.clearPendingOperation();
            UpdateInstallRequest request;
            request.operationId = refused.operationId;
            request.releaseId = refused.releaseId;
            request.versionCode = targetCode;
            report(request, refused.api, QStringLiteral("failed"), std::nullopt,
                   UpdateFailure{outcome->code, outcome->message, QString()});
            return;
        }
        // The helper reports its last install, which may be another one. For build 7 of operation
        // 12, an outcome for build 7 or for operation 12 matches, while build 6 of operation 11
        // does not.
        const bool matches =
            outcome->targetBuild == targetCode || (operationId > 0 && outcome->operationId == operationId);
        const Pending pending = *m_pending;
        UpdateInstallRequest request;
        // An id of 0 is unknown, and the helper's own record fills it in.
        request.operationId = pending.operationId > 0 ? pending.operationId : outcome->operationId;
        request.releaseId = pending.releaseId > 0 ? pending.releaseId : outcome->releaseId;
        request.versionCode = targetCode;
        // The count is the one used for missing answers, so both kinds of waiting share one bound.
        // At the bound the code goes on to the last case, an install without an outcome.
        if (matches && (outcome->result == u"installing" || outcome->result == u"rolling_back") &&
            ++m_pending->questions < kOutcomeQuestions) {
            m_outcomeTimer->start(kOutcomePollMs); // the helper is still at it
            return;
        }
        m_pending.reset();
        // For target 7, a process of build 6 restarts into the new one, while a process of build 7
        // is already the new one and has nothing left to do.
        if (matches && (outcome->result == u"probation" || outcome->result == u"confirmed")) {
            // The new build is installed and this process is still the old one.
            if (running < targetCode) {
                Log::write(kTag, QStringLiteral("Build %1 is installed; starting it").arg(targetCode));
                restart();
            }
            return;
        }
        const OtaJournal record = journal();
        // Recorded under the helper's own word, rolled_back or failed; either way hasEnded() then
        // keeps this build from being started again.
        if (matches && (outcome->result == u"rolled_back" || outcome->result == u"failed")) {
            Log::write(kTag, QStringLiteral("The install helper reports build %1 %2: %3 (%4)")
                                 .arg(targetCode)
                                 .arg(outcome->result, outcome->code, outcome->message));
            m_updates.clearPendingOperation();
            if (!record.folder().isEmpty())
                record.markEnded(request.operationId, targetCode, outcome->result);
            report(request, pending.api, QStringLiteral("failed"), std::nullopt,
                   UpdateFailure{outcome->code, outcome->message, QString()});
            m_updates.reportInstallFailure(outcome->result == u"rolled_back" ? kRolledBackText
                                                                             : kInstallFailedText);
            return;
        }
        // What is left here has no usable outcome. With both ids 0 the function returns without a
        // report, and the stored operation stays.
        if (!handedOver)
            return; // a build older than the one recorded, installed by hand: nothing to report
        Log::write(
            kTag,
            QStringLiteral("The install of build %1 left no outcome; reporting it failed").arg(targetCode));
        m_updates.clearPendingOperation();
        if (!record.folder().isEmpty())
            record.markEnded(request.operationId, targetCode, QStringLiteral("failed"));
        report(request, pending.api, QStringLiteral("failed"), std::nullopt,
               UpdateFailure{UpdateFailure::kInterrupted, QStringLiteral("The install was interrupted"),
                             QString()});
    });
}
