#include "ApiHarness.h"
#include "LogCapture.h"
#include "server/AppUpdateService.h"
#include "server/DeviceSyncService.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using nlohmann::ordered_json;

namespace {

const QString kCheckUpdate = ManagementSimulator::kCheckUpdatePath;
const QString kProgress = ManagementSimulator::kOtaProgressPath;
// The fake package: "2.4.1", build 57, "com.velquor.player"; the manual clock stands at this moment.
const QString kTimestamp = QStringLiteral("2026-01-01T12:00:00.000");

// What a finished check said, copied out before the job deletes itself.
struct CheckResult {
    bool finished = false;
    UpdateCheck::Outcome outcome = UpdateCheck::Outcome::NoResult;
    std::optional<UpdateInfo> release;
    QString message;
    bool messageIsError = false;
};

std::shared_ptr<CheckResult> watch(UpdateCheck* check)
{
    auto result = std::make_shared<CheckResult>();
    QObject::connect(check, &UpdateCheck::finished, check, [result, check] {
        result->finished = true;
        result->outcome = check->outcome();
        result->release = check->release();
        result->message = check->message();
        result->messageIsError = check->messageIsError();
    });
    return result;
}

ordered_json otaCommand(qint64 versionCode, const char* packageName = "com.velquor.player")
{
    return {{"action", "install"},
            {"operation_id", 7},
            {"release_id", "3"},
            {"package_name", packageName},
            {"version_name", "2.5.0"},
            {"version_code", versionCode},
            {"download_url", "/files/player-2.5.0.apk"},
            {"sha256", "ab12"},
            {"max_retries", 2}};
}

// The update service over a real ApiService pointed at the simulator.
struct UpdateHarness : ApiHarness {
    AppUpdateService updates{platform.packageInfo, platform.preferences, identity, platform.clock};
    LogCapture log;

    UpdateHarness() { storeToken(simulator.issuedToken()); }

    std::shared_ptr<CheckResult> check(bool userStarted = true)
    {
        auto result = watch(updates.checkForUpdate(api, userStarted));
        (void)QTest::qWaitFor([&] { return result->finished; }, 5000);
        return result;
    }
    [[nodiscard]] QList<ordered_json> reports() const
    {
        QList<ordered_json> bodies;
        for (const RecordedRequest& request : simulator.requestsTo(kProgress))
            bodies << request.jsonBody();
        return bodies;
    }
    bool waitForReports(int count)
    {
        return QTest::qWaitFor([&] { return simulator.requestCount(kProgress) >= count; }, 5000) &&
               QTest::qWaitFor([&] { return api.requestsInFlight() == 0; }, 5000);
    }
    // Lets the event loop deliver whatever was sent, and shows that nothing more comes.
    bool settle()
    {
        return QTest::qWaitFor([&] { return api.requestsInFlight() == 0; }, 5000);
    }
};

} // namespace

class TestAppUpdateService : public QObject {
    Q_OBJECT

private slots:
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // --- Checking

    void checkAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<int>("expectedOutcome");
        QTest::addColumn<qint64>("offeredCode");
        QTest::addColumn<QString>("message");

        using O = UpdateCheck::Outcome;
        const QString upToDate = QStringLiteral("أنت تستخدم أحدث إصدار من المشغل (v2.4.1+57)");
        const QString failed = AppUpdateService::kCheckFailedNotice;
        QTest::newRow("newer build offered")
            << 200
            << QByteArray(
                   R"({"has_update":true,"latest_release":{"version_name":"2.5.0","version_code":58}})")
            << int(UpdateStatus::Available) << int(O::Available) << qint64(58) << QString();
        QTest::newRow("equal build is up to date")
            << 200
            << QByteArray(
                   R"({"has_update":true,"latest_release":{"version_name":"2.4.1","version_code":57}})")
            << int(UpdateStatus::UpToDate) << int(O::UpToDate) << qint64(57) << upToDate;
        QTest::newRow("missing code offers the next build")
            << 200 << QByteArray(R"({"has_update":true,"latest_release":{"version_name":"2.5.0"}})")
            << int(UpdateStatus::Available) << int(O::Available) << qint64(58) << QString();
        QTest::newRow("code as text")
            << 200 << QByteArray(R"({"has_update":true,"latest_release":{"version_code":" 60 "}})")
            << int(UpdateStatus::Available) << int(O::Available) << qint64(60) << QString();
        QTest::newRow("newer code without has_update")
            << 200 << QByteArray(R"({"has_update":false,"latest_release":{"version_code":99}})")
            << int(UpdateStatus::UpToDate) << int(O::UpToDate) << qint64(99) << upToDate;
        QTest::newRow("has_update as text is not true")
            << 200 << QByteArray(R"({"has_update":"true","latest_release":{"version_code":99}})")
            << int(UpdateStatus::UpToDate) << int(O::UpToDate) << qint64(99) << upToDate;
        QTest::newRow("body that is not an object")
            << 200 << QByteArray(R"([{"has_update":true}])") << int(UpdateStatus::Error) << int(O::Failed)
            << qint64(-1) << failed;
        QTest::newRow("body that is not JSON")
            << 200 << QByteArray("<html>maintenance</html>") << int(UpdateStatus::Error) << int(O::Failed)
            << qint64(-1) << failed;
        QTest::newRow("release that is not an object")
            << 200 << QByteArray(R"({"has_update":true,"latest_release":"2.5.0"})")
            << int(UpdateStatus::Error) << int(O::Failed) << qint64(-1) << failed;
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"down"})")
                                      << int(UpdateStatus::Error) << int(O::Failed) << qint64(-1) << failed;
        // Nothing to go by: the state goes back to what it was (idle here).
        QTest::newRow("empty body") << 200 << QByteArray() << int(UpdateStatus::Idle) << int(O::NoResult)
                                    << qint64(-1) << QString();
        QTest::newRow("other success status")
            << 202 << QByteArray(R"({"has_update":true})") << int(UpdateStatus::Idle) << int(O::NoResult)
            << qint64(-1) << QString();
    }
    void checkAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expectedStatus);
        QFETCH(int, expectedOutcome);
        QFETCH(qint64, offeredCode);
        QFETCH(QString, message);
        UpdateHarness h;
        h.simulator.setRoute(
            "GET", kCheckUpdate,
            SimulatedResponse::raw(status, body.isEmpty() ? QByteArray() : "application/json", body));
        QSignalSpy changes(&h.updates, &AppUpdateService::stateChanged);

        const auto result = h.check();
        QVERIFY(result->finished);
        QCOMPARE(int(result->outcome), expectedOutcome);
        QCOMPARE(int(h.updates.state().status), expectedStatus);
        QCOMPARE(result->message, message);
        QCOMPARE(result->messageIsError, expectedStatus == UpdateStatus::Error);
        QVERIFY(!h.updates.isChecking());
        QCOMPARE(changes.size(), 2); // checking, then the outcome
        if (offeredCode >= 0) {
            QVERIFY(result->release);
            QCOMPARE(result->release->versionCode, offeredCode);
            QCOMPARE(h.updates.state().release, result->release);
        }
        if (expectedStatus == UpdateStatus::Error) {
            QCOMPARE(h.updates.state().message, std::optional(AppUpdateService::kCheckFailedMessage));
            QVERIFY(h.log.anyContains(QStringLiteral("[AppUpdateService] Error checking for updates: ")));
        }

        const QList<RecordedRequest> sent = h.simulator.requestsTo(kCheckUpdate);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].query.queryItemValue(QStringLiteral("version_code")), QStringLiteral("57"));
        QCOMPARE(sent[0].query.queryItemValue(QStringLiteral("current_version_code")), QStringLiteral("57"));
        QCOMPARE(h.identity.appVersionText(), QStringLiteral("2.4.1+57"));
    }

    void releaseFields()
    {
        const ordered_json body = {{"has_update", true},
                                   {"should_force_update", true},
                                   {"latest_release",
                                    {{"id", "12"},
                                     {"version_code", 60},
                                     {"download_url", "/files/player.apk"},
                                     {"release_notes", "Faster start"},
                                     {"sha256", "ff00"},
                                     {"file_size_bytes", "1048576"},
                                     {"supports_range_resume", false}}}};
        const std::optional<UpdateInfo> info = UpdateInfo::fromCheckAnswer(
            body, QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("2.4.1"), 57);
        QVERIFY(info);
        QCOMPARE(info->releaseId, qint64(12)); // "id" when there is no "release_id"
        QCOMPARE(info->versionName, UpdateInfo::kPlaceholderVersionName);
        QCOMPARE(info->downloadUrl, QStringLiteral("http://127.0.0.1:9/files/player.apk"));
        QCOMPARE(info->releaseNotes, std::optional(QStringLiteral("Faster start")));
        QCOMPARE(info->sha256, std::optional(QStringLiteral("ff00")));
        QCOMPARE(info->fileSizeBytes, std::optional<qint64>(1048576));
        QVERIFY(!info->supportsRangeResume);
        QVERIFY(info->force);
        QCOMPARE(info->currentVersionName, QStringLiteral("2.4.1"));
        QCOMPARE(info->currentVersionCode, qint64(57));

        const std::optional<UpdateInfo> bare =
            UpdateInfo::fromCheckAnswer(ordered_json::object(), {}, {}, 57);
        QVERIFY(bare && !bare->hasUpdate && !bare->force && bare->supportsRangeResume);
        QCOMPARE(bare->releaseId, qint64(0));
        QVERIFY(!bare->releaseNotes && !bare->fileSizeBytes);
    }

    void resolveAgainstServer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty stays empty") << ""
                                           << "http://a.test"
                                           << "";
        QTest::newRow("absolute https unchanged") << "https://cdn.test/p.apk"
                                                  << "http://a.test"
                                                  << "https://cdn.test/p.apk";
        QTest::newRow("absolute http unchanged") << "http://cdn.test/p.apk"
                                                 << "http://a.test"
                                                 << "http://cdn.test/p.apk";
        QTest::newRow("path below the server") << "/files/p.apk"
                                               << "http://a.test"
                                               << "http://a.test/files/p.apk";
        QTest::newRow("base slash dropped once") << "/files/p.apk"
                                                 << "http://a.test/"
                                                 << "http://a.test/files/p.apk";
        QTest::newRow("relative gets a slash") << "files/p.apk"
                                               << "http://a.test"
                                               << "http://a.test/files/p.apk";
    }
    void resolveAgainstServer()
    {
        QFETCH(QString, url);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(AppUpdateService::resolveAgainstServer(url, base), expected);
    }

    void relativeDownloadUrlFollowsTheServer()
    {
        UpdateHarness h;
        h.simulator.setCheckUpdateResponse(
            {{"has_update", true},
             {"latest_release", {{"version_code", 58}, {"download_url", "/files/p.apk"}}}});
        const auto result = h.check();
        QVERIFY(result->release);
        QCOMPARE(result->release->downloadUrl, h.simulator.baseUrlText() + QStringLiteral("/files/p.apk"));
    }

    void secondCheckWhileOneRunsEndsAtOnce()
    {
        UpdateHarness h;
        SimulatedResponse slow = SimulatedResponse::json(200, {{"has_update", false}});
        slow.delayBeforeHeadersMs = 300;
        h.simulator.setRoute("GET", kCheckUpdate, slow);
        const auto first = watch(h.updates.checkForUpdate(h.api, true));
        QVERIFY(h.updates.isChecking());
        const auto second = watch(h.updates.checkForUpdate(h.api, true));
        QTRY_VERIFY(second->finished);
        QVERIFY(!first->finished);
        QCOMPARE(int(second->outcome), int(UpdateCheck::Outcome::AlreadyRunning));
        QVERIFY(second->message.isEmpty());
        QTRY_VERIFY(first->finished);
        QCOMPARE(h.simulator.requestCount(kCheckUpdate), 1);
    }

    void checkWithoutPackageInformationFails()
    {
        UpdateHarness h;
        h.platform.packageInfo.fail = true;
        const auto result = h.check();
        QCOMPARE(int(result->outcome), int(UpdateCheck::Outcome::Failed));
        QCOMPARE(h.updates.state().status, UpdateStatus::Error);
        QCOMPARE(h.simulator.requestCount(kCheckUpdate), 0);
    }

    // --- Timed checks

    void attachChecksAfterThirtySecondsThenHourly()
    {
        UpdateHarness h;
        h.simulator.setCheckUpdateResponse(
            {{"has_update", true}, {"latest_release", {{"version_code", 58}}}});
        h.updates.attach(h.api);
        QVERIFY(h.updates.hasTimedChecks());
        h.platform.clock.advanceBy(29'999);
        QVERIFY(h.settle());
        QCOMPARE(h.simulator.requestCount(kCheckUpdate), 0);
        h.platform.clock.advanceBy(1);
        QTRY_COMPARE(h.simulator.requestCount(kCheckUpdate), 1);
        QTRY_COMPARE(h.updates.state().status, UpdateStatus::Available); // only the state: no screen asked
        h.platform.clock.advanceBy(AppUpdateService::kCheckIntervalMs - 30'000);
        QTRY_COMPARE(h.simulator.requestCount(kCheckUpdate), 2);
        QVERIFY(h.settle());

        h.updates.detach();
        QVERIFY(!h.updates.hasTimedChecks());
        h.platform.clock.advanceBy(2 * AppUpdateService::kCheckIntervalMs);
        QVERIFY(h.settle());
        QCOMPARE(h.simulator.requestCount(kCheckUpdate), 2);

        // A new attach starts both timers afresh.
        h.updates.attach(h.api);
        h.platform.clock.advanceBy(30'000);
        QTRY_COMPARE(h.simulator.requestCount(kCheckUpdate), 3);
    }

    // --- Start-up bookkeeping

    void recordInstalledBuild_data()
    {
        QTest::addColumn<QVariant>("lastBuild");
        QTest::addColumn<QVariant>("pendingOperation");
        QTest::addColumn<QVariant>("pendingRelease");
        QTest::addColumn<QVariant>("pendingTarget");
        QTest::addColumn<bool>("reportsCompleted");
        const QVariant none;
        const auto n = [](qint64 value) { return QVariant(value); };
        QTest::newRow("first start records the build") << none << none << none << none << false;
        QTest::newRow("same build again") << n(57) << none << none << none << false;
        QTest::newRow("newer build reports completed") << n(50) << none << none << none << true;
        QTest::newRow("pending target reached") << n(57) << n(9) << n(4) << n(57) << true;
        QTest::newRow("pending target not reached") << n(57) << n(9) << n(4) << n(60) << false;
        QTest::newRow("pending target of zero counts for nothing") << n(57) << n(9) << n(4) << n(0) << false;
        QTest::newRow("recorded build of another type is rewritten")
            << QVariant(QStringLiteral("fifty")) << none << none << none << false;
    }
    void recordInstalledBuild()
    {
        QFETCH(QVariant, lastBuild);
        QFETCH(QVariant, pendingOperation);
        QFETCH(QVariant, pendingRelease);
        QFETCH(QVariant, pendingTarget);
        QFETCH(bool, reportsCompleted);
        UpdateHarness h;
        const auto put = [&h](const QString& key, const QVariant& value) {
            if (value.isValid())
                h.platform.preferences.setValue(key, value);
        };
        put(PreferenceKeys::lastInstalledBuildNumber, lastBuild);
        put(PreferenceKeys::pendingOtaOperationId, pendingOperation);
        put(PreferenceKeys::pendingOtaReleaseId, pendingRelease);
        put(PreferenceKeys::pendingOtaTargetCode, pendingTarget);

        h.updates.recordInstalledBuild(h.api);
        QCOMPARE(h.identity.appVersionText(), QStringLiteral("2.4.1+57"));
        QCOMPARE(h.platform.preferences.value(PreferenceKeys::lastInstalledBuildNumber),
                 std::optional(QVariant(qint64(57))));
        if (!reportsCompleted) {
            QVERIFY(h.settle());
            QCOMPARE(h.simulator.requestCount(kProgress), 0);
            QCOMPARE(h.platform.preferences.value(PreferenceKeys::pendingOtaTargetCode).has_value(),
                     pendingTarget.isValid());
            return;
        }
        QVERIFY(h.waitForReports(1));
        const ordered_json expected = [&] {
            ordered_json body = {{"stage", "completed"},
                                 {"telemetry",
                                  {{"installed_version_name", "2.4.1"},
                                   {"installed_version_code", 57},
                                   {"timestamp", kTimestamp.toStdString()}}}};
            if (pendingOperation.isValid())
                body["operation_id"] = pendingOperation.toLongLong();
            if (pendingRelease.isValid())
                body["release_id"] = pendingRelease.toLongLong();
            body["progress_percent"] = 100;
            body["installed_version_name"] = "2.4.1";
            body["installed_version_code"] = 57;
            return body;
        }();
        QCOMPARE(QString::fromStdString(h.reports().value(0).dump()),
                 QString::fromStdString(expected.dump()));
        for (const QString& key : {PreferenceKeys::pendingOtaOperationId, PreferenceKeys::pendingOtaReleaseId,
                                   PreferenceKeys::pendingOtaTargetCode})
            QVERIFY(!h.platform.preferences.value(key));
        QVERIFY(h.log.anyContains(QStringLiteral("[OTA Report] Sent stage: completed")));
    }

    void newerBuildReportsCompletedOnceAttached()
    {
        UpdateHarness h;
        h.platform.preferences.setValue(PreferenceKeys::lastInstalledBuildNumber, qint64(56));
        h.updates.attach(h.api);
        QVERIFY(h.waitForReports(1));
        QCOMPARE(h.reports().value(0).value("stage", ""), "completed");
        // The next start of the same build says nothing more.
        h.updates.detach();
        h.updates.attach(h.api);
        QVERIFY(h.settle());
        QCOMPARE(h.simulator.requestCount(kProgress), 1);
    }

    // --- Silent commands

    void silentCommand_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QByteArray>("report"); // the expected body, empty for none
        QTest::addColumn<int>("finalStatus");
        QTest::addColumn<QString>("sentLine"); // the report's log line, empty for none

        QTest::newRow("the running build is skipped")
            << QByteArray::fromStdString(otaCommand(57).dump())
            << QStringLiteral("[OTA Silent] Device already at version 57 >= 57. Skipping.") << QByteArray()
            << int(UpdateStatus::Idle) << QString();
        QTest::newRow("an older build is skipped")
            << QByteArray::fromStdString(otaCommand(12).dump())
            << QStringLiteral("[OTA Silent] Device already at version 57 >= 12. Skipping.") << QByteArray()
            << int(UpdateStatus::Idle) << QString();
        ordered_json noUrl = otaCommand(60);
        noUrl.erase("download_url");
        QTest::newRow("no download URL is ignored") << QByteArray::fromStdString(noUrl.dump()) << QString()
                                                    << QByteArray() << int(UpdateStatus::Idle) << QString();
        QTest::newRow("another package is refused")
            << QByteArray::fromStdString(otaCommand(60, "com.other.app").dump())
            << QStringLiteral("[OTA Silent] Package mismatch: cmd=com.other.app, app=com.velquor.player.")
            << QByteArray(
                   R"({"stage":"failed","telemetry":{"timestamp":"2026-01-01T12:00:00.000"},)"
                   R"("operation_id":7,"release_id":3,"error_code":"PACKAGE_MISMATCH",)"
                   R"("error_message":"Expected com.velquor.player, got com.other.app",)"
                   R"("installed_version_name":"2.4.1","installed_version_code":57,"new_version":"2.5.0"})")
            << int(UpdateStatus::Idle)
            << QStringLiteral("[OTA Report] Sent stage: failed (op: 7, rel: 3, progress: null%)");
        QTest::newRow("a valid command is acknowledged, then the install says it cannot")
            << QByteArray::fromStdString(otaCommand(60).dump())
            << QStringLiteral("[OTA Silent] Received valid update command (op: 7, rel: 3) -> v2.5.0+60")
            << QByteArray(
                   R"({"stage":"acknowledged","telemetry":{"timestamp":"2026-01-01T12:00:00.000"},)"
                   R"("operation_id":7,"release_id":3,"progress_percent":0,)"
                   R"("installed_version_name":"2.4.1","installed_version_code":57,"new_version":"2.5.0"})")
            << int(UpdateStatus::Error)
            << QStringLiteral("[OTA Report] Sent stage: acknowledged (op: 7, rel: 3, progress: 0%)");
        // Without an operation id the server is not sent one of 0: it would name no operation.
        ordered_json noOperation = otaCommand(60);
        noOperation.erase("operation_id");
        QTest::newRow("a command without an operation id is acknowledged without one")
            << QByteArray::fromStdString(noOperation.dump())
            << QStringLiteral("[OTA Silent] Received valid update command (op: 0, rel: 3) -> v2.5.0+60")
            << QByteArray(
                   R"({"stage":"acknowledged","telemetry":{"timestamp":"2026-01-01T12:00:00.000"},)"
                   R"("release_id":3,"progress_percent":0,)"
                   R"("installed_version_name":"2.4.1","installed_version_code":57,"new_version":"2.5.0"})")
            << int(UpdateStatus::Error)
            << QStringLiteral("[OTA Report] Sent stage: acknowledged (op: 0, rel: 3, progress: 0%)");
    }
    void silentCommand()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, logLine);
        QFETCH(QByteArray, report);
        QFETCH(int, finalStatus);
        QFETCH(QString, sentLine);
        UpdateHarness h;
        h.updates.handleOtaCommand(ordered_json::parse(command.toStdString()), h.api);
        QCOMPARE(h.updates.api(), &h.api);
        if (report.isEmpty()) {
            QVERIFY(h.settle());
            QCOMPARE(h.simulator.requestCount(kProgress), 0);
        } else {
            QVERIFY(h.waitForReports(1));
            QCOMPARE(h.simulator.requestCount(kProgress), 1);
            QCOMPARE(QString::fromStdString(h.reports().value(0).dump()), QString::fromUtf8(report));
        }
        if (!logLine.isEmpty())
            QVERIFY2(h.log.anyContains(logLine), qPrintable(h.log.lines().join(u'\n')));
        QTRY_COMPARE(int(h.updates.state().status), finalStatus);
        if (finalStatus == UpdateStatus::Error)
            QCOMPARE(h.updates.state().message, std::optional(AppUpdateService::kInstallUnsupportedMessage));
        if (!sentLine.isEmpty())
            QVERIFY2(h.log.anyContains(sentLine), qPrintable(h.log.lines().join(u'\n')));
    }

    // A server repeats the same command in every heartbeat answer until the display reports: it is
    // acknowledged and started once, also under another operation id for the same build.
    void repeatedCommandIsHandledOnce()
    {
        UpdateHarness h;
        h.simulator.setOtaUpdate(otaCommand(60));
        DeviceSyncService sync(
            {h.api, h.platform.packageInfo, h.identity, h.platform.connectivity, &h.platform.diskSpace,
             h.platform.clock},
            [](const ordered_json&) {}, [] {});
        sync.setOtaCommandHandler(&h.updates);
        for (int heartbeat = 0; heartbeat < 12; ++heartbeat) {
            sync.runHeartbeat();
            QVERIFY(QTest::qWaitFor(
                [&] { return h.simulator.requestCount(ManagementSimulator::kHeartbeatPath) > heartbeat; },
                5000));
            QVERIFY(h.settle());
        }
        ordered_json sameBuild = otaCommand(60);
        sameBuild["operation_id"] = 8;
        h.updates.handleOtaCommand(sameBuild, h.api);
        QVERIFY(h.settle());
        QCOMPARE(h.simulator.requestCount(kProgress), 1);
        QCOMPARE(h.reports().value(0).value("stage", ""), "acknowledged");
        // A newer build is a new operation.
        ordered_json newer = otaCommand(61);
        newer["operation_id"] = 9;
        h.updates.handleOtaCommand(newer, h.api);
        QVERIFY(h.waitForReports(2));
        QCOMPARE(h.reports().value(1).value("stage", ""), "acknowledged");
    }

    void commandThatIsNotAnObjectIsIgnored()
    {
        UpdateHarness h;
        // A member of an impossible type must not escape to the heartbeat.
        h.updates.handleOtaCommand(ordered_json::array({1, 2}), h.api);
        QVERIFY(h.settle());
        QCOMPARE(h.simulator.requestCount(kProgress), 0);
    }

    void heartbeatCommandReachesTheService()
    {
        UpdateHarness h;
        h.simulator.setOtaUpdate(otaCommand(60));
        DeviceSyncService sync(
            {h.api, h.platform.packageInfo, h.identity, h.platform.connectivity, &h.platform.diskSpace,
             h.platform.clock},
            [](const ordered_json&) {}, [] {});
        sync.setOtaCommandHandler(&h.updates);
        sync.runHeartbeat();
        QVERIFY(h.waitForReports(1));
        QCOMPARE(h.reports().value(0).value("stage", ""), "acknowledged");
        QTRY_COMPARE(h.updates.state().status, UpdateStatus::Error);
    }

    void failedReportIsLoggedAndNotRetried()
    {
        UpdateHarness h;
        h.simulator.setRoute("POST", kProgress, SimulatedResponse::json(500, {{"message", "down"}}));
        h.updates.handleOtaCommand(otaCommand(60), h.api);
        QVERIFY(h.waitForReports(1));
        QTRY_VERIFY(h.log.anyContains(QStringLiteral("[OTA Report] Failed to send stage acknowledged: ")));
        // The install step still follows the acknowledgement that could not be delivered.
        QTRY_COMPARE(h.updates.state().status, UpdateStatus::Error);
        h.platform.clock.advanceBy(60'000);
        QVERIFY(h.settle());
        QCOMPARE(h.simulator.requestCount(kProgress), 1);
    }

    // --- Installing

    void startUpdateInstall_data()
    {
        QTest::addColumn<bool>("knowsServer");
        QTest::addColumn<QString>("message");
        QTest::newRow("without a server link") << false << AppUpdateService::kNoServerMessage;
        QTest::newRow("this host cannot install") << true << AppUpdateService::kInstallUnsupportedMessage;
    }
    void startUpdateInstall()
    {
        QFETCH(bool, knowsServer);
        QFETCH(QString, message);
        UpdateHarness h;
        if (knowsServer) {
            h.simulator.setCheckUpdateResponse(
                {{"has_update", true}, {"latest_release", {{"version_code", 58}}}});
            QCOMPARE(int(h.check()->outcome), int(UpdateCheck::Outcome::Available));
        }
        const std::optional<UpdateInfo> offered = h.updates.state().release;
        h.updates.startUpdateInstall(UpdateInstallRequest::from(offered.value_or(UpdateInfo())));
        QCOMPARE(h.updates.state().status, UpdateStatus::Error);
        QCOMPARE(h.updates.state().message, std::optional(message));
        QCOMPARE(h.updates.state().release, offered); // the offer stays on record
        QVERIFY(h.settle());
        QCOMPARE(h.simulator.requestCount(kProgress), 0); // nothing downloaded, nothing reported
    }

    void stateKeepsReleaseAndMessageUnlessReplaced()
    {
        UpdateInfo release;
        release.versionName = QStringLiteral("2.5.0");
        const UpdateState error = UpdateState().next(UpdateStatus::Error, release, QStringLiteral("down"));
        const UpdateState checking = error.next(UpdateStatus::Checking);
        QCOMPARE(checking.release, std::optional(release));
        QCOMPARE(checking.message, std::optional(QStringLiteral("down")));
        QCOMPARE(checking.progress, 0);
        QCOMPARE(checking.next(UpdateStatus::Error, std::nullopt, QStringLiteral("again")).message,
                 std::optional(QStringLiteral("again")));
    }
};

QTEST_GUILESS_MAIN(TestAppUpdateService)
#include "tst_app_update_service.moc"
