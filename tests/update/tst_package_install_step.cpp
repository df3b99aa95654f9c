/*
 * Takes AppUpdateService and PackageInstallStep through whole updates, from a server command or
 * the update dialog to the install helper's answer. The harness serves a package from the
 * simulator, the step downloads it into a temporary spool and checks it, and the fake installer
 * records what it is handed and answers when the test tells it to. Progress is judged from
 * outside, by the reports the simulator received, next to the service's state, the stored
 * preferences and the window's exit code. Reports travel asynchronously, so tests wait for a stage
 * or settle() before they count them.
 */
#include "../server/ApiHarness.h"
#include "FakePackageTool.h"
#include "FakeUpdateInstaller.h"
#include "LogCapture.h"
#include "screens/UpdateDialog.h"
#include "server/AppUpdateService.h"
#include "update/OtaJournal.h"
#include "update/PackageInstallStep.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using nlohmann::ordered_json;

namespace {

const QString kProgress = ManagementSimulator::kOtaProgressPath;
const QString kFile = QStringLiteral("/files/velquor_2.5.0-58_amd64.deb");

// Covers the full byte range, zero included. The i / 257 term shifts the pattern so that it
// doesn't simply repeat every 256 bytes: byte 256 is 0 like byte 0, but byte 257 is 32 where byte
// 1 is 31.
QByteArray packageBytes(qint64 size)
{
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 257) & 0xff);
    return bytes;
}

// Lower-case hex, 64 characters, the form the commands carry.
QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The update service with the Debian install step over a real server link to the simulator; the
// package tool and the install helper are fakes. The running build is 2.4.1, build 57.
struct StepHarness : ApiHarness {
    AppUpdateService updates{platform.packageInfo, platform.preferences, identity, platform.clock};
    FakePackageTool tool;
    FakeUpdateInstaller installer;
    QTemporaryDir spool;
    // Declared after the service, the fakes and the spool, so it is destroyed before the objects
    // it was built with.
    std::unique_ptr<PackageInstallStep> step;
    // 3.5 MiB, which is more than three pieces of 1 MiB, so a download gives several chances to
    // report progress.
    QByteArray bytes = packageBytes(3 * 1024 * 1024 + 512 * 1024);
    LogCapture log;

    StepHarness()
    {
        // The token and base URL are in place before a test sends its first command, since reports
        // and downloads go to the simulator.
        storeToken(simulator.issuedToken());
        (void)api.loadServerBaseUrl();
        makeStep();
        simulator.addFile(kFile, bytes);
        // The fake tool looks fields up by file path, so this entry describes whatever ends up in
        // the spool file, whatever its bytes are. Version 2.5.0-58 is newer than the running
        // 2.4.1-57.
        tool.fields.insert(spoolFile(),
                           {QStringLiteral("velquor"), QStringLiteral("2.5.0-58"), QStringLiteral("amd64")});
    }
    // Builds the step with the usual settings. The callbacks read the spool folder and the token
    // when they are called, so later changes to the harness are seen.
    void makeStep()
    {
        PackageInstallStep::Settings settings;
        settings.spoolFolder = [this] { return spool.path(); };
        settings.deviceToken = [this] { return tokens.cachedToken(); };
        // Has to stay above the largest genuine package used here, the 12 MiB one of the restart
        // test.
        settings.maxBytes = 16 * 1024 * 1024;
        settings.packageName = QStringLiteral("velquor");
        settings.runningVersion = QStringLiteral("2.4.1-57");
        // Detached first, so the service doesn't point to a step that is being destroyed; the new
        // one is attached once it is complete.
        updates.setInstallStep(nullptr);
        step.reset();
        step = std::make_unique<PackageInstallStep>(updates, tool, installer, platform.window, platform.clock,
                                                    std::move(settings));
        updates.setInstallStep(step.get());
    }
    [[nodiscard]] QString spoolFile() const { return spool.filePath(QStringLiteral("update.deb")); }

    // Hash and size are taken from bytes at the time of the call, so a test that replaces bytes
    // must do it before asking for a command. The download URL is a bare path on the simulator's
    // own server.
    [[nodiscard]] ordered_json command(qint64 operation = 7, qint64 build = 58) const
    {
        return {{"operation_id", operation},
                {"release_id", 3},
                {"package_name", "com.velquor.player"},
                {"version_name", "2.5.0"},
                {"version_code", build},
                {"download_url", kFile.toStdString()},
                {"sha256", sha256Of(bytes).toStdString()},
                {"file_size_bytes", qint64(bytes.size())},
                {"max_retries", 0}};
    }
    // The JSON bodies of the progress requests, as the simulator recorded them.
    [[nodiscard]] QList<ordered_json> reports() const
    {
        QList<ordered_json> bodies;
        for (const RecordedRequest& request : simulator.requestsTo(kProgress))
            bodies << request.jsonBody();
        return bodies;
    }
    [[nodiscard]] QStringList stages() const
    {
        QStringList names;
        // A report without a stage gives an empty name, so the indexes stay in step with
        // reports().
        for (const ordered_json& body : reports())
            names << QString::fromStdString(body.value("stage", std::string()));
        return names;
    }
    bool waitForStage(const QString& stage)
    {
        return QTest::qWaitFor([&] { return stages().contains(stage); }, 10000);
    }
    // Waits until the API client has no request under way. An open package download doesn't count:
    // oneOperationAtATime() settles while its download is still held.
    bool settle()
    {
        return QTest::qWaitFor([&] { return api.requestsInFlight() == 0; }, 5000);
    }
    // Tells whether a target build is stored, which is what lets a later start settle the update.
    [[nodiscard]] bool hasPending() const
    {
        return platform.preferences.value(PreferenceKeys::pendingOtaTargetCode).has_value();
    }
};

} // namespace

class TestPackageInstallStep : public QObject {
    Q_OBJECT

private slots:
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // The whole road of the player's side, from a silent command or the update dialog: acknowledged
    // (silent only), downloaded with a report per tenth at most, checked, handed to the helper, and the
    // player ends to start the new build once it is installed.
    void installs_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("silent command") << true;
        QTest::newRow("update dialog") << false;
    }
    void installs()
    {
        QFETCH(bool, silent);
        StepHarness h;
        if (silent) {
            h.updates.handleOtaCommand(h.command(), h.api);
        } else {
            // The same release as in command(), but with no operation id, as an update found by
            // asking belongs to no server operation.
            h.simulator.setCheckUpdateResponse({{"has_update", true},
                                                {"latest_release",
                                                 {{"release_id", 3},
                                                  {"version_name", "2.5.0"},
                                                  {"version_code", 58},
                                                  {"download_url", kFile.toStdString()},
                                                  {"sha256", sha256Of(h.bytes).toStdString()},
                                                  {"file_size_bytes", qint64(h.bytes.size())}}}});
            UpdateCheck* check = h.updates.checkForUpdate(h.api, true);
            // The release is dereferenced for the dialog below, so the check must have come back
            // first.
            QTRY_COMPARE(h.updates.state().status, UpdateStatus::Available);
            Q_UNUSED(check)
            UpdateDialog dialog(*h.updates.state().release, h.updates);
            dialog.startUpdate();
            // Checked without waiting: the state has to change before startUpdate() returns. The
            // dialog is destroyed at the end of this block, and the download has to go on without
            // it.
            QCOMPARE(h.updates.state().status, UpdateStatus::Downloading);
            QVERIFY(dialog.isProgressShown());
        }
        // Download and checks run in the event loop; 10 seconds replace the macro's default of 5.
        QTRY_COMPARE_WITH_TIMEOUT(h.installer.handed.size(), 1, 10000);
        QCOMPARE(h.updates.state().status, UpdateStatus::Installing);
        const FakeUpdateInstaller::Handed& handed = h.installer.handed.constFirst();
        QCOMPARE(handed.bytes, h.bytes);
        QCOMPARE(handed.request.sha256, sha256Of(h.bytes));
        QCOMPARE(handed.request.sizeBytes, h.bytes.size());
        QCOMPARE(handed.request.targetBuild, 58);
        // Zero stands for an update without a server operation, the dialog's case.
        QCOMPARE(handed.request.operationId, silent ? 7 : 0);
        QCOMPARE(handed.request.releaseId, 3);
        // The target build is already stored when the helper has the package, so the update can be
        // settled even if this process ends during the install.
        QCOMPARE(h.platform.preferences.value(PreferenceKeys::pendingOtaTargetCode),
                 std::optional<QVariant>(58));
        QVERIFY(h.waitForStage(QStringLiteral("installing")));

        // Downloads are reported, but at most once per tenth, and always further on.
        int lastTenth = 0;
        int downloading = 0;
        for (const ordered_json& body : h.reports()) {
            if (body.value("stage", std::string()) != "downloading")
                continue;
            ++downloading;
            // Integer division puts 28 % and 29 % in the same tenth, 2, so a second report there
            // would fail. Starting from 0 also rules out a report below 10 %.
            const int tenth = body.value("progress_percent", 0) / 10;
            QVERIFY2(tenth > lastTenth, body.dump().c_str());
            lastTenth = tenth;
        }
        QVERIFY(downloading >= 2 && downloading <= 10);
        // The last download report must say 100 %, since only that gives tenth 10.
        QCOMPARE(lastTenth, 10);
        // Only the silent run has a first stage to compare; for the dialog the list is emptied and
        // the comparison covers no entries.
        QStringList expected{QStringLiteral("acknowledged")};
        if (!silent)
            expected.clear();
        QCOMPARE(h.stages().mid(0, expected.size()), expected);
        QCOMPARE(h.stages().constLast(), QStringLiteral("installing"));

        h.installer.accept();
        // The helper's acceptance alone must not end the player: -1 means that no exit was asked
        // for. The restart code comes only when the install is finished.
        QCOMPARE(h.platform.window.exitCode, -1);
        h.installer.finishInstall();
        QCOMPARE(h.platform.window.exitCode, PackageInstallStep::kRestartExitCode);
        QVERIFY(!QFile::exists(h.spoolFile()));
        QVERIFY(h.hasPending()); // for the new build's "completed"
    }

    // The same command in every heartbeat answer, and a command for a build that is already on its way,
    // are neither acknowledged nor started again.
    void oneOperationAtATime()
    {
        StepHarness h;
        // A held answer keeps the download open for the whole test, so the repeated commands meet
        // an operation that is under way. The lambda is called on the spot, just to build the
        // response.
        h.simulator.setRoute("GET", kFile, [] {
            SimulatedResponse held =
                SimulatedResponse::raw(206, "application/octet-stream", QByteArray(1024 * 1024, 'x'));
            held.held = true;
            return held;
        }());
        for (int heartbeat = 0; heartbeat < 6; ++heartbeat) {
            h.updates.handleOtaCommand(h.command(), h.api);
            // Lets the event loop run between heartbeats, so that a wrongly started request or
            // report would get out.
            QTest::qWait(20);
        }
        h.updates.handleOtaCommand(h.command(9, 58), h.api); // another operation, the same build
        QVERIFY(h.settle());
        // Seven commands, one acknowledgement: operation 9 is dropped too, because its build 58 is
        // the one already being fetched.
        QCOMPARE(h.stages(), QStringList{QStringLiteral("acknowledged")});
        QCOMPARE(h.simulator.requestCount(kFile), 1);
        QCOMPARE(h.updates.state().status, UpdateStatus::Downloading);
    }

    void aNewerBuildReplacesOneNotYetInstalled()
    {
        StepHarness h;
        // Held, so build 58 can't finish before its replacement arrives.
        h.simulator.setRoute("GET", kFile, [] {
            SimulatedResponse held =
                SimulatedResponse::raw(206, "application/octet-stream", QByteArray(1024 * 1024, 'x'));
            held.held = true;
            return held;
        }());
        h.updates.handleOtaCommand(h.command(7, 58), h.api);
        // Makes sure that the first download has reached the server, so the second command
        // interrupts a real transfer.
        QTRY_COMPARE(h.simulator.requestCount(kFile), 1);
        h.updates.handleOtaCommand(h.command(8, 59), h.api);
        QTRY_COMPARE(h.stages().size(), 3);
        // The newer one is acknowledged, then the one it replaces is reported as ended.
        QCOMPARE(h.stages(), (QStringList{QStringLiteral("acknowledged"), QStringLiteral("acknowledged"),
                                          QStringLiteral("failed")}));
        QCOMPARE(h.reports().value(1).value("operation_id", 0), 8);
        const ordered_json replaced = h.reports().value(2);
        // The report names the replaced operation 7, not the current 8, so the server can close
        // the right one.
        QCOMPARE(replaced.value("operation_id", 0), 7);
        QCOMPARE(replaced.value("error_code", std::string()), "SUPERSEDED");
        // The second request for the same path is the download for build 59.
        QTRY_COMPARE(h.simulator.requestCount(kFile), 2);
        // The older one is not started again when its command comes once more.
        h.updates.handleOtaCommand(h.command(7, 58), h.api);
        QVERIFY(h.settle());
        // Still three reports: the late command for operation 7 brings neither an acknowledgement
        // nor another failure.
        QCOMPARE(h.stages().size(), 3);
    }

    // Bad input and hostile servers: a clear error, one "failed" report with the cause's code, nothing
    // handed to the helper, no pending update, nothing left in the spool.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("code");
        QTest::newRow("checksum mismatch") << QByteArray("sha") << UpdateFailure::kChecksumMismatch;
        QTest::newRow("no checksum") << QByteArray("nosha") << UpdateFailure::kNoChecksum;
        QTest::newRow("size mismatch") << QByteArray("size") << UpdateFailure::kSizeMismatch;
        QTest::newRow("not a package") << QByteArray("notdeb") << UpdateFailure::kNotAPackage;
        QTest::newRow("another package name") << QByteArray("name") << UpdateFailure::kPackageName;
        QTest::newRow("another architecture") << QByteArray("arch") << UpdateFailure::kArchitecture;
        QTest::newRow("an older version") << QByteArray("older") << UpdateFailure::kNotNewer;
        QTest::newRow("the running version") << QByteArray("equal") << UpdateFailure::kNotNewer;
        QTest::newRow("a download of another origin")
            << QByteArray("origin") << UpdateFailure::kForeignOrigin;
        QTest::newRow("more bytes than the release's size") << QByteArray("long") << UpdateFailure::kTooLarge;
        QTest::newRow("a body that never ends") << QByteArray("endless") << UpdateFailure::kTooLarge;
        QTest::newRow("a full disk") << QByteArray("disk") << UpdateFailure::kNoSpace;
        QTest::newRow("no install helper") << QByteArray("nohelper") << UpdateFailure::kInstallerMissing;
        QTest::newRow("the helper refuses") << QByteArray("helper") << QStringLiteral("CHECKSUM_MISMATCH");
        QTest::newRow("the helper refuses an unsigned package")
            << QByteArray("unsigned") << UpdateFailure::kSignatureMissing;
        QTest::newRow("the helper trusts no release key")
            << QByteArray("nokey") << UpdateFailure::kNoTrustedKey;
        QTest::newRow("the package tools fail") << QByteArray("apt") << UpdateFailure::kInstallFailed;
    }
    void refused()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, code);
        StepHarness h;
        ordered_json command = h.command();
        const QString spool = h.spoolFile();
        // Replaces what the fake tool says about the spool file, leaving the served bytes, hash
        // and size valid, so the package's own fields are the one thing wrong.
        const auto fields = [&](const char* name, const char* version, const char* arch) {
            h.tool.fields.insert(
                spool, {QString::fromLatin1(name), QString::fromLatin1(version), QString::fromLatin1(arch)});
        };
        // Each branch spoils a single thing in an otherwise good update. The faults that come from
        // the helper or the package tools have no branch, as they are played out after the
        // hand-over.
        if (fault == "sha")
            command["sha256"] = sha256Of("something else").toStdString();
        else if (fault == "nosha")
            command.erase("sha256");
        else if (fault == "size")
            command["file_size_bytes"] = qint64(h.bytes.size() + 1);
        else if (fault == "notdeb")
            h.tool.fields.clear();
        else if (fault == "name")
            fields("velquor-kiosk", "2.5.0-58", "amd64");
        else if (fault == "arch")
            fields("velquor", "2.5.0-58", "armhf");
        else if (fault == "older")
            fields("velquor", "2.4.0-56", "amd64");
        else if (fault == "equal")
            fields("velquor", "2.4.1-57", "amd64");
        else if (fault == "origin")
            command["download_url"] =
                QStringLiteral("http://127.0.0.2:%1%2").arg(h.simulator.port()).arg(kFile).toStdString();
        else if (fault == "long") {
            // 4096 bytes more than the command's size, sent as a plain 200 answer that ignores
            // ranges.
            const QByteArray longer = h.bytes + QByteArray(4096, 'z');
            h.simulator.setRouteHandler("GET", kFile, [longer](const RecordedRequest&) {
                return SimulatedResponse::raw(200, "application/octet-stream", longer);
            });
        } else if (fault == "endless") {
            // Without a size in the command, the step's limit of 16 MiB has to end the body.
            command.erase("file_size_bytes");
            h.simulator.setRoute("GET", kFile, SimulatedResponse::endlessBody("application/octet-stream"));
        } else if (fault == "disk") {
            h.platform.diskSpace.megabytes = 0.5;
        } else if (fault == "nohelper")
            h.installer.available = false;
        // Needs a step of its own, because makeStep() sets neither a floor nor a source for the
        // free space.
        if (fault == "disk") {
            // The cache's floor applies: 0.5 MB free is below a 1 MB floor.
            PackageInstallStep::Settings settings;
            settings.spoolFolder = [&h] { return h.spool.path(); };
            settings.maxBytes = 16 * 1024 * 1024;
            settings.freeSpaceFloorBytes = 1024 * 1024;
            settings.freeBytes = [&h]() -> std::optional<qint64> {
                // 0.5 MB becomes 524288 bytes, under the floor of 1048576.
                return qint64(*h.platform.diskSpace.megabytes * 1024 * 1024);
            };
            settings.packageName = QStringLiteral("velquor");
            settings.runningVersion = QStringLiteral("2.4.1-57");
            // The same order as in makeStep(): detach, replace, attach, so the service doesn't
            // keep a pointer to the old step.
            h.updates.setInstallStep(nullptr);
            h.step = std::make_unique<PackageInstallStep>(h.updates, h.tool, h.installer, h.platform.window,
                                                          h.platform.clock, std::move(settings));
            h.updates.setInstallStep(h.step.get());
        }

        h.updates.handleOtaCommand(command, h.api);
        // These four faults show up after the package was handed over; the others must be caught
        // before the helper sees it.
        const bool handed = fault == "helper" || fault == "apt" || fault == "unsigned" || fault == "nokey";
        if (handed) {
            QTRY_COMPARE_WITH_TIMEOUT(h.installer.handed.size(), 1, 10000);
            // The helper can fail in two places: by refusing the request in accept(), or by
            // accepting it and failing later in finishInstall(). The "apt" fault takes the second
            // way.
            if (fault == "helper") {
                h.installer.accept(
                    {false, QStringLiteral("CHECKSUM_MISMATCH"), QStringLiteral("the file's SHA-256 is 00")});
            } else if (fault == "unsigned" || fault == "nokey") {
                h.installer.accept({false, code, QStringLiteral("refused by the helper")});
            } else {
                h.installer.accept();
                h.installer.finishInstall(
                    {false, QStringLiteral("INSTALL_FAILED"), QStringLiteral("dpkg said no")});
            }
        }
        // On a timeout the captured log is printed, which shows how far the step got.
        QVERIFY2(h.waitForStage(QStringLiteral("failed")), qPrintable(h.log.lines().join(u'\n')));
        // Lets late reports arrive before they are counted, so a second "failed" wouldn't be
        // missed.
        QVERIFY(h.settle());
        const QList<ordered_json> reports = h.reports();
        const ordered_json failed = reports.constLast();
        // For the helper's faults this shows that its own code is passed on to the server
        // unchanged.
        QCOMPARE(QString::fromStdString(failed.value("error_code", std::string())), code);
        QVERIFY(!failed.value("error_message", std::string()).empty());
        QCOMPARE(failed.value("operation_id", 0), 7);
        QCOMPARE(h.stages().count(QStringLiteral("failed")), 1);
        // The command is acknowledged first even when the fault could be known without a download,
        // such as a missing checksum or helper.
        QCOMPARE(h.stages().constFirst(), QStringLiteral("acknowledged"));
        QCOMPARE(h.updates.state().status, UpdateStatus::Error);
        QVERIFY(!h.updates.state().message.value_or(QString()).isEmpty());
        QCOMPARE(h.installer.handed.size(), handed ? 1 : 0);
        // The operator reads why the company's key made the helper refuse.
        if (fault == "unsigned" || fault == "nokey")
            QVERIFY(h.updates.state().message.value_or(QString()).contains(code));
        // A failed update leaves the running player alone: no exit is asked for.
        QCOMPARE(h.platform.window.exitCode, -1);
        QVERIFY(!h.hasPending());
        QVERIFY(!QFile::exists(h.spoolFile()));
        // Ended: the same command again is not started again.
        h.updates.handleOtaCommand(command, h.api);
        QVERIFY(h.settle());
        // An operation that failed stays closed, so repeating its command in later heartbeats
        // doesn't cause a download loop.
        QCOMPARE(h.stages().count(QStringLiteral("acknowledged")), 1);
    }

    // A helper that trusts no release key refuses every package: the next release is not downloaded
    // for nothing, its command fails at once with the same code, and a forced dialog can be closed.
    void noTrustedKeyStopsTheDownloads()
    {
        StepHarness h;
        h.updates.handleOtaCommand(h.command(7, 58), h.api);
        QTRY_COMPARE_WITH_TIMEOUT(h.installer.handed.size(), 1, 10000);
        // Installing still counts as possible here; the refusal below is what turns it off.
        QVERIFY(h.updates.canInstall());
        h.installer.accept({false, UpdateFailure::kNoTrustedKey, QStringLiteral("this build trusts no key")});
        QVERIFY(h.waitForStage(QStringLiteral("failed")));
        QVERIFY(!h.updates.canInstall());
        // The reason is kept in the step, so it can be shown without trying another package.
        QCOMPARE(h.step->unavailableReason(), std::optional(UpdateFailure::kNoTrustedKeyText));

        // Build 59 gets a path of its own, so its request count isn't mixed up with the download
        // of build 58.
        h.simulator.addFile(QStringLiteral("/files/velquor_2.5.0-59_amd64.deb"), h.bytes);
        ordered_json next = h.command(8, 59);
        next["download_url"] = "/files/velquor_2.5.0-59_amd64.deb";
        h.updates.handleOtaCommand(next, h.api);
        QTRY_COMPARE(h.stages().count(QStringLiteral("failed")), 2);
        QVERIFY(h.settle());
        const ordered_json failed = h.reports().constLast();
        QCOMPARE(failed.value("operation_id", 0), 8);
        QCOMPARE(QString::fromStdString(failed.value("error_code", std::string())),
                 UpdateFailure::kNoTrustedKey);
        // Together with the unchanged hand-over count below, this shows that operation 8 failed
        // before any download or helper call.
        QCOMPARE(h.simulator.requestCount(QStringLiteral("/files/velquor_2.5.0-59_amd64.deb")), 0);
        QCOMPARE(h.installer.handed.size(), 1);
    }

    // A restarted player (a kill during the download) goes on with what its spool holds, without a
    // second acknowledgement.
    void resumesAfterARestart()
    {
        StepHarness h;
        // Replaced before command() and the journal entry are made, as both take their hash from
        // these bytes.
        h.bytes = packageBytes(12 * 1024 * 1024);
        h.simulator.addFile(kFile, h.bytes);
        // 50.8 % in the spool: its tenth was reported before the restart, and the next piece ends at
        // 59.2 %, still in that tenth.
        const qint64 held = 6396313;
        {
            // The inner block closes the file, which flushes the partial package before the
            // command is handled.
            QFile partial(h.spoolFile());
            QVERIFY(partial.open(QIODevice::WriteOnly));
            partial.write(h.bytes.left(held));
        }
        // The journal entry matches the command in operation, release, build and checksum, which
        // marks the spool's content as part of the same update. It stands in for the state a
        // killed player leaves behind.
        OtaJournal(h.spool.path()).setCurrent({7, 3, 58, sha256Of(h.bytes), QStringLiteral("downloading")});
        h.updates.handleOtaCommand(h.command(), h.api);
        // About 5.9 MiB are still to come, six pieces, hence the longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(h.installer.handed.size(), 1, 20000);
        QCOMPARE(h.installer.handed.constFirst().bytes, h.bytes);
        // The first request starts right after the held bytes and asks for 1 MiB: bytes 6396313 to
        // 7444888.
        QCOMPARE(h.simulator.requestsTo(kFile).value(0).header("range"),
                 QByteArray("bytes=") + QByteArray::number(held) + '-' +
                     QByteArray::number(held + 1024 * 1024 - 1));
        QVERIFY(!h.stages().contains(QStringLiteral("acknowledged")));
        QVERIFY(h.log.anyContains(QStringLiteral("[OTA Silent] Resuming update command (op: 7, rel: 3)")));
        QVERIFY(h.waitForStage(QStringLiteral("installing")));
        for (const ordered_json& body : h.reports()) {
            // The first piece ends at 59.2 % and must stay silent; the second ends at about 67.5 %
            // and may be reported. A report of 50 to 59 % would repeat a tenth from before the
            // restart.
            if (body.value("stage", std::string()) == "downloading")
                QVERIFY2(body.value("progress_percent", 0) >= 60, body.dump().c_str());
        }
    }

    // The build the helper put back reports what became of the update; a build the helper installed
    // but that this process is not yet ends the player so that it starts.
    void settlesThePendingUpdate_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("rolled back: never ready")
            << QStringLiteral("rolled_back") << QStringLiteral("ROLLBACK_NOT_READY")
            << QStringLiteral("ROLLBACK_NOT_READY") << false;
        QTest::newRow("rolled back: kept failing")
            << QStringLiteral("rolled_back") << QStringLiteral("ROLLBACK_CRASHING")
            << QStringLiteral("ROLLBACK_CRASHING") << false;
        QTest::newRow("install failed") << QStringLiteral("failed") << QStringLiteral("INSTALL_FAILED")
                                        << QStringLiteral("INSTALL_FAILED") << false;
        QTest::newRow("this account may not ask the helper")
            << QStringLiteral("refused") << QStringLiteral("PEER_NOT_ALLOWED")
            << QStringLiteral("PEER_NOT_ALLOWED") << false;
        // An empty result makes the test set the outcome's operation and build to zero, as if the
        // helper had no record of the update. The player then has to supply a code itself.
        QTest::newRow("helper knows nothing of it")
            << QString() << QString() << UpdateFailure::kInterrupted << false;
        QTest::newRow("installed, old process still running")
            << QStringLiteral("probation") << QString() << QString() << true;
    }
    void settlesThePendingUpdate()
    {
        QFETCH(QString, result);
        QFETCH(QString, code);
        QFETCH(QString, reported);
        QFETCH(bool, restarts);
        StepHarness h;
        // Stands for what the earlier process stored before its install began: operation 7,
        // release 3, target build 58.
        h.updates.storePendingOperation(7, 3, 58);
        h.installer.outcome = UpdateInstaller::Outcome{result.isEmpty() ? 0 : 7,
                                                       3,
                                                       result.isEmpty() ? 0 : 58,
                                                       result,
                                                       code,
                                                       QStringLiteral("build 58 was replaced")};
        // The step a player takes at its start: the pending update is compared with the running
        // build 57 and the helper's outcome.
        h.updates.recordInstalledBuild(h.api);
        QVERIFY(h.settle());
        QCOMPARE(h.platform.window.exitCode, restarts ? PackageInstallStep::kRestartExitCode : -1);
        // The restart case sends nothing, since the update hasn't failed; what is left is for the
        // new build to report.
        if (reported.isEmpty()) {
            QCOMPARE(h.simulator.requestCount(kProgress), 0);
            return;
        }
        QTRY_COMPARE(h.simulator.requestCount(kProgress), 1);
        const ordered_json failed = h.reports().constFirst();
        QCOMPARE(failed.value("stage", std::string()), "failed");
        QCOMPARE(QString::fromStdString(failed.value("error_code", std::string())), reported);
        QCOMPARE(failed.value("operation_id", 0), 7);
        QCOMPARE(failed.value("release_id", 0), 3);
        // The running build, 57, and not the target 58, so the server learns what the device
        // really has.
        QCOMPARE(failed.value("installed_version_code", 0), 57);
        QVERIFY(!h.hasPending());
        // Once only: the next start has nothing pending.
        h.updates.recordInstalledBuild(h.api);
        QVERIFY(h.settle());
        // Settling removed the pending entry, so the second call finds nothing to report and the
        // count stays at one.
        QCOMPARE(h.simulator.requestCount(kProgress), 1);
    }
};

// No GUI application is created, although the update dialog's class is used; the tests need just
// the event loop.
QTEST_GUILESS_MAIN(TestPackageInstallStep)
#include "tst_package_install_step.moc"
