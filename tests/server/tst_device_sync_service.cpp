#include "ApiHarness.h"
#include "EventLoopIdle.h"
#include "LogCapture.h"
#include "StalledListener.h"
#include "model/ModelTypeError.h"
#include "server/DeviceSyncService.h"
#include "server/OtaCommandHandler.h"
#include "server/Telemetry.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>

using nlohmann::ordered_json;
using LinkType = ConnectivityMonitor::LinkType;

namespace {

const QString kHeartbeat = ManagementSimulator::kHeartbeatPath;
const QString kSync = ManagementSimulator::kSyncPath;

ordered_json configurationWithRevision(qint64 revision)
{
    return {{"screen", {{"id", 1}, {"revision", revision}}},
            {"playlist", {{"id", 4}, {"items", ordered_json::array()}}}};
}

class RecordingOtaHandler : public OtaCommandHandler {
public:
    void handleOtaCommand(const ordered_json& command, ApiService& api) override
    {
        commands.push_back(command);
        lastApi = &api;
    }
    std::vector<ordered_json> commands;
    ApiService* lastApi = nullptr;
};

// A sync service over a real ApiService pointed at the simulator, with the player's two callbacks
// recorded.
struct SyncHarness : ApiHarness {
    std::vector<ordered_json> applied;
    int removedCount = 0;
    bool rejectNext = false;
    DeviceSyncService sync{
        {api, platform.packageInfo, identity, platform.connectivity, &platform.diskSpace, platform.clock},
        [this](const ordered_json& configuration) {
            if (rejectNext)
                throw ModelTypeError(QStringLiteral("clock.enabled"), QStringLiteral("a boolean"));
            applied.push_back(configuration);
        },
        [this] { ++removedCount; }};
    QSignalSpy rounds{&sync, &DeviceSyncService::heartbeatFinished};

    SyncHarness()
    {
        storeToken(simulator.issuedToken());
        simulator.setConfiguration(configurationWithRevision(1), 1);
    }

    // Waits until `count` rounds have ended since the spy was created.
    bool waitRounds(int count)
    {
        return QTest::qWaitFor([&] { return rounds.size() >= count; }, 5000);
    }
    bool heartbeatOnce()
    {
        const auto before = rounds.size();
        sync.runHeartbeat();
        return waitRounds(static_cast<int>(before) + 1);
    }
};

} // namespace

Q_DECLARE_METATYPE(LinkType)
Q_DECLARE_METATYPE(std::optional<double>)

class TestDeviceSyncService : public QObject {
    Q_OBJECT

private slots:
    // --- The heartbeat request

    void heartbeatCarriesRevisionVersionAndTelemetry()
    {
        SyncHarness h;
        h.platform.diskSpace.megabytes = 1536.6;
        h.platform.connectivity.setLinkType(LinkType::Wifi);
        h.sync.setCurrentRevision(7);
        h.simulator.setRevision(7);
        h.platform.clock.advanceBy(12'700);

        QVERIFY(h.heartbeatOnce());
        const QList<RecordedRequest> sent = h.simulator.requestsTo(kHeartbeat);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).method, QByteArray("POST"));
        QCOMPARE(sent.at(0).header("authorization"), "Bearer " + h.simulator.issuedToken().toUtf8());
        QCOMPARE(sent.at(0).header("content-type"), QByteArray("application/json"));
        QCOMPARE(sent.at(0).header("accept"), QByteArray("application/json"));
        const ordered_json expected = {
            {"current_revision", 7},
            {"app_version", "2.4.1+57"},
            {"app_version_code", 57},
            {"telemetry", {{"free_storage_mb", 1537}, {"network_type", "wifi"}, {"uptime_seconds", 12}}}};
        QCOMPARE(QString::fromStdString(sent.at(0).jsonBody().dump()),
                 QString::fromStdString(expected.dump()));
        QCOMPARE(h.identity.appVersionText(), QStringLiteral("2.4.1+57"));
    }

    void versionCodeFallsBackToOne()
    {
        SyncHarness h;
        h.platform.packageInfo.facts.buildNumber = QStringLiteral("57b");
        DeviceSyncService sync(
            {h.api, h.platform.packageInfo, h.identity, h.platform.connectivity, nullptr, h.platform.clock},
            {}, {});
        const ordered_json body = sync.heartbeatBody();
        QCOMPARE(QString::fromStdString(body["app_version"].get<std::string>()), QStringLiteral("2.4.1+57b"));
        QCOMPARE(body["app_version_code"].get<int>(), 1);
    }

    void unreadablePackageIsReadAgainAtTheNextHeartbeat()
    {
        SyncHarness h;
        h.platform.packageInfo.fail = true;
        DeviceSyncService sync(
            {h.api, h.platform.packageInfo, h.identity, h.platform.connectivity, nullptr, h.platform.clock},
            {}, {});
        ordered_json body = sync.heartbeatBody();
        QCOMPARE(QString::fromStdString(body["app_version"].get<std::string>()), QString());
        QCOMPARE(body["app_version_code"].get<int>(), 1);

        h.platform.packageInfo.fail = false;
        body = sync.heartbeatBody();
        QCOMPARE(QString::fromStdString(body["app_version"].get<std::string>()), QStringLiteral("2.4.1+57"));
        const int reads = h.platform.packageInfo.readCount;
        (void)sync.heartbeatBody();
        QCOMPARE(h.platform.packageInfo.readCount, reads);
    }

    void telemetryObject_data()
    {
        QTest::addColumn<std::optional<double>>("freeMb");
        QTest::addColumn<LinkType>("link");
        QTest::addColumn<qint64>("uptimeMs");
        QTest::addColumn<QString>("expected");

        QTest::newRow("free space rounds to the nearest megabyte")
            << std::optional<double>(99.5) << LinkType::Ethernet << qint64(0)
            << R"({"free_storage_mb":100,"network_type":"ethernet","uptime_seconds":0})";
        QTest::newRow("unknown free space leaves the key out")
            << std::optional<double>() << LinkType::Ethernet << qint64(999)
            << R"({"network_type":"ethernet","uptime_seconds":0})";
        QTest::newRow("negative free space leaves the key out")
            << std::optional<double>(-3) << LinkType::Wifi << qint64(1000)
            << R"({"network_type":"wifi","uptime_seconds":1})";
        QTest::newRow("not a number leaves the key out")
            << std::optional<double>(std::nan("")) << LinkType::Mobile << qint64(61'999)
            << R"({"network_type":"mobile","uptime_seconds":61})";
        QTest::newRow("infinite free space leaves the key out")
            << std::optional<double>(std::numeric_limits<double>::infinity()) << LinkType::Other
            << qint64(5000) << R"({"network_type":"unknown","uptime_seconds":5})";
        QTest::newRow("zero megabytes is reported")
            << std::optional<double>(0.2) << LinkType::Other << qint64(0)
            << R"({"free_storage_mb":0,"network_type":"unknown","uptime_seconds":0})";
    }
    void telemetryObject()
    {
        QFETCH(std::optional<double>, freeMb);
        QFETCH(LinkType, link);
        QFETCH(qint64, uptimeMs);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(::telemetryObject(freeMb, link, uptimeMs).dump()), expected);
    }

    void hostWithoutFreeSpaceQuerySendsOnlyTypeAndUptime()
    {
        SyncHarness h;
        DeviceSyncService sync(
            {h.api, h.platform.packageInfo, h.identity, h.platform.connectivity, nullptr, h.platform.clock},
            {}, {});
        QCOMPARE(QString::fromStdString(sync.heartbeatBody()["telemetry"].dump()),
                 QStringLiteral(R"({"network_type":"ethernet","uptime_seconds":0})"));
    }

    // --- What the answer decides

    void revisionDecision_data()
    {
        QTest::addColumn<qint64>("currentRevision");
        QTest::addColumn<qint64>("serverRevision");
        QTest::addColumn<bool>("needsSync");
        QTest::addColumn<bool>("downloads");

        const qint64 past32Bits = (qint64(1) << 31) + 3;
        QTest::newRow("equal revisions without needs_sync stay") << qint64(3) << qint64(3) << false << false;
        QTest::newRow("needs_sync with equal revisions downloads") << qint64(3) << qint64(3) << true << true;
        QTest::newRow("higher server revision downloads without needs_sync")
            << qint64(3) << qint64(5) << false << true;
        QTest::newRow("lower server revision stays") << qint64(5) << qint64(3) << false << false;
        QTest::newRow("needs_sync with a lower server revision downloads")
            << qint64(5) << qint64(3) << true << true;
        QTest::newRow("revisions past 32 bits are asked for and kept whole")
            << past32Bits << past32Bits + 2 << false << true;
    }
    void revisionDecision()
    {
        QFETCH(qint64, currentRevision);
        QFETCH(qint64, serverRevision);
        QFETCH(bool, needsSync);
        QFETCH(bool, downloads);
        SyncHarness h;
        h.simulator.setConfiguration(configurationWithRevision(serverRevision), serverRevision);
        h.simulator.setNeedsSync(needsSync);
        h.sync.setCurrentRevision(currentRevision);
        QSignalSpy statuses(&h.sync, &DeviceSyncService::syncStatusChanged);

        QVERIFY(h.heartbeatOnce());
        QCOMPARE(h.sync.serverRevision(), serverRevision);
        QCOMPARE(h.simulator.requestCount(kSync), downloads ? 1 : 0);
        QCOMPARE(h.applied.size(), downloads ? size_t(1) : size_t(0));
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::OnlineSynced);
        QCOMPARE(h.sync.currentRevision(), downloads ? serverRevision : currentRevision);
        if (downloads) {
            QCOMPARE(h.simulator.requestsTo(kSync).at(0).query.queryItemValue(QStringLiteral("revision")),
                     QString::number(currentRevision));
            // Syncing while the download ran, then synced.
            QCOMPARE(statuses.size(), 2);
            QCOMPARE(statuses.at(0).at(0).value<DeviceSyncStatus::Value>(), DeviceSyncStatus::Syncing);
        }
    }

    void configurationAnswer_data()
    {
        QTest::addColumn<QByteArray>("syncBody");
        QTest::addColumn<int>("syncStatus");
        QTest::addColumn<int>("appliedCount");
        QTest::addColumn<int>("revisionAfter");
        QTest::addColumn<int>("statusAfter");

        QTest::newRow("without revision the announced one is taken")
            << QByteArray(R"({"success":true,"data":{"configuration":{"screen":{"revision":2}}}})") << 200
            << 1 << 6 << int(DeviceSyncStatus::OnlineSynced);
        QTest::newRow("without configuration the revision still advances, nothing applied")
            << QByteArray(R"({"success":true,"data":{"revision":9}})") << 200 << 0 << 9
            << int(DeviceSyncStatus::OnlineSynced);
        QTest::newRow("success false keeps syncing")
            << QByteArray(R"({"success":false,"data":{"revision":9,"configuration":{}}})") << 200 << 0 << 0
            << int(DeviceSyncStatus::Syncing);
        QTest::newRow("another success status keeps syncing")
            << QByteArray(R"({"success":true,"data":{"revision":9,"configuration":{}}})") << 203 << 0 << 0
            << int(DeviceSyncStatus::Syncing);
        QTest::newRow("a text revision is malformed and lags")
            << QByteArray(R"({"success":true,"data":{"revision":"9","configuration":{}}})") << 200 << 0 << 0
            << int(DeviceSyncStatus::LaggingNeedsSync);
        QTest::newRow("a configuration that is not an object is malformed and lags")
            << QByteArray(R"({"success":true,"data":{"revision":9,"configuration":[1]}})") << 200 << 0 << 0
            << int(DeviceSyncStatus::LaggingNeedsSync);
        QTest::newRow("a server error lags") << QByteArray(R"({"message":"boom"})") << 500 << 0 << 0
                                             << int(DeviceSyncStatus::LaggingNeedsSync);
    }
    void configurationAnswer()
    {
        QFETCH(QByteArray, syncBody);
        QFETCH(int, syncStatus);
        QFETCH(int, appliedCount);
        QFETCH(int, revisionAfter);
        QFETCH(int, statusAfter);
        SyncHarness h;
        h.simulator.setRevision(6);
        h.simulator.setRoute("GET", kSync, SimulatedResponse::raw(syncStatus, "application/json", syncBody));

        QVERIFY(h.heartbeatOnce());
        QCOMPARE(h.simulator.requestCount(kSync), 1);
        QCOMPARE(int(h.applied.size()), appliedCount);
        QCOMPARE(h.sync.currentRevision(), qint64(revisionAfter));
        QCOMPARE(int(h.sync.syncStatus()), statusAfter);
        QCOMPARE(h.removedCount, 0);
    }

    void rejectedConfigurationKeepsRevisionAndIsDownloadedAgain()
    {
        SyncHarness h;
        h.simulator.setConfiguration(configurationWithRevision(4), 4);
        h.rejectNext = true;
        LogCapture log;

        QVERIFY(h.heartbeatOnce());
        QCOMPARE(h.sync.currentRevision(), qint64(0));
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::LaggingNeedsSync);
        QVERIFY(log.anyContains(QStringLiteral("clock.enabled")));

        h.rejectNext = false;
        QVERIFY(h.heartbeatOnce());
        QCOMPARE(h.simulator.requestCount(kSync), 2);
        QCOMPARE(h.applied.size(), size_t(1));
        QCOMPARE(h.sync.currentRevision(), qint64(4));
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::OnlineSynced);
    }

    void malformedHeartbeatAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("success false")
            << 200 << QByteArray(R"({"success":false,"data":{"server_revision":3}})");
        QTest::newRow("success as text")
            << 200 << QByteArray(R"({"success":"true","data":{"server_revision":3}})");
        QTest::newRow("revision as text")
            << 200 << QByteArray(R"({"success":true,"data":{"server_revision":"3"}})");
        QTest::newRow("needs_sync as number")
            << 200 << QByteArray(R"({"success":true,"data":{"needs_sync":1}})");
        QTest::newRow("data as a list") << 200 << QByteArray(R"({"success":true,"data":[]})");
        QTest::newRow("status 201") << 201 << QByteArray(R"({"success":true,"data":{"server_revision":3}})");
        QTest::newRow("body that is not JSON") << 200 << QByteArray("<html>ok</html>");
        QTest::newRow("forbidden") << 403 << QByteArray(R"({"message":"Forbidden"})");
        QTest::newRow("server error") << 503 << QByteArray(R"({"message":"down"})");
    }
    void malformedHeartbeatAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        SyncHarness h;
        h.simulator.setRoute("POST", kHeartbeat, SimulatedResponse::raw(status, "application/json", body));

        QVERIFY(h.heartbeatOnce());
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::ServerUnreachable);
        QCOMPARE(h.simulator.requestCount(kSync), 0);
        QCOMPARE(h.removedCount, 0);
        QVERIFY(!h.sync.isBusy());
    }

    // The server's time in an answer, with the round trip of the request that brought it: what the
    // group clock of a synchronised screen is measured from. Never a reason to refuse an answer.
    void answersTellTheServersTime_data()
    {
        QTest::addColumn<QByteArray>("heartbeat");
        QTest::addColumn<QByteArray>("syncData");
        QTest::addColumn<QList<qint64>>("heard");
        const QByteArray announcing =
            R"({"success":true,"data":{"server_revision":2,"server_timestamp_ms":1718000000500}})";
        const QByteArray plain = R"({"success":true,"data":{"server_revision":2}})";
        QTest::newRow("in the heartbeat and the sync answer")
            << announcing
            << QByteArray(R"({"revision":2,"server_timestamp_ms":1718000000700,"configuration":{}})")
            << QList<qint64>{1'718'000'000'500, 1'718'000'000'700};
        QTest::newRow("in the configuration's group")
            << plain
            << QByteArray(
                   R"({"revision":2,"configuration":{"sync_group":{"server_timestamp_ms":"1718000000900"}}})")
            << QList<qint64>{1'718'000'000'900};
        QTest::newRow("a heartbeat's time of the wrong type is only ignored")
            << QByteArray(R"({"success":true,"data":{"server_revision":2,"server_timestamp_ms":"soon"}})")
            << QByteArray(R"({"revision":2})") << QList<qint64>{};
        QTest::newRow("none at all") << plain << QByteArray(R"({"revision":2})") << QList<qint64>{};
    }
    void answersTellTheServersTime()
    {
        QFETCH(QByteArray, heartbeat);
        QFETCH(QByteArray, syncData);
        QFETCH(QList<qint64>, heard);
        SyncHarness h;
        h.simulator.setRoute("POST", kHeartbeat, SimulatedResponse::raw(200, "application/json", heartbeat));
        h.simulator.setRoute(
            "GET", kSync,
            SimulatedResponse::raw(200, "application/json", R"({"success":true,"data":)" + syncData + "}"));
        QSignalSpy times(&h.sync, &DeviceSyncService::serverTimeHeard);
        h.platform.clock.advanceBy(40);
        QVERIFY(h.heartbeatOnce());
        QCOMPARE(h.sync.currentRevision(), qint64(2));
        QList<qint64> serverTimes;
        for (const QList<QVariant>& time : std::as_const(times)) {
            serverTimes << time.at(2).toLongLong();
            // Sent and answered on the clock the request ran on (the manual clock does not move here).
            QCOMPARE(time.at(0).toLongLong(), qint64(40));
            QCOMPARE(time.at(1).toLongLong(), qint64(40));
        }
        QCOMPARE(serverTimes, heard);
    }

    void absentDataMeansRevisionZero()
    {
        SyncHarness h;
        h.simulator.setRoute("POST", kHeartbeat, SimulatedResponse::json(200, {{"success", true}}));
        QVERIFY(h.heartbeatOnce());
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::OnlineSynced);
        QCOMPARE(h.simulator.requestCount(kSync), 0);
    }

    void connectionFailureIsUnreachable()
    {
        SyncHarness h;
        h.simulator.stop();
        QVERIFY(h.heartbeatOnce());
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::ServerUnreachable);
        QCOMPARE(h.removedCount, 0);
    }

    // --- The server no longer knows the display

    void removedDeviceOnEveryOccurrence_data()
    {
        QTest::addColumn<bool>("tokenRejected");
        QTest::newRow("heartbeat answered 401") << true;
        QTest::newRow("heartbeat answered 404") << false;
    }
    void removedDeviceOnEveryOccurrence()
    {
        QFETCH(bool, tokenRejected);
        SyncHarness h;
        if (tokenRejected)
            h.simulator.setIssuedToken(QStringLiteral("another-token"));
        else
            h.simulator.setDeviceKnown(false);

        h.sync.start();
        QVERIFY(h.waitRounds(1));
        QCOMPARE(h.removedCount, 1);
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::ServerUnreachable);

        // The loop goes on: the next tick sends the next heartbeat and reports again.
        h.platform.clock.advanceBy(5000);
        QVERIFY(h.waitRounds(2));
        QCOMPARE(h.simulator.requestCount(kHeartbeat), 2);
        QCOMPARE(h.removedCount, 2);
        h.sync.stop();
    }

    void removedDeviceDuringDownload_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("removedCount");
        QTest::newRow("configuration answered 401") << 401 << 1;
        QTest::newRow("configuration answered 404") << 404 << 1;
        QTest::newRow("configuration answered 403") << 403 << 0;
    }
    void removedDeviceDuringDownload()
    {
        QFETCH(int, status);
        QFETCH(int, removedCount);
        SyncHarness h;
        h.simulator.setRevision(3);
        h.simulator.setRoute("GET", kSync, SimulatedResponse::json(status, {{"message", "no"}}));
        QVERIFY(h.heartbeatOnce());
        QCOMPARE(h.removedCount, removedCount);
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::LaggingNeedsSync);
    }

    // --- Silent update commands

    void otaCommandIsHandedToTheUpdateSeam()
    {
        SyncHarness h;
        RecordingOtaHandler handler;
        h.sync.setOtaCommandHandler(&handler);
        const ordered_json command = {{"command_id", 12}, {"version_code", 60}, {"url", "/builds/60.apk"}};
        h.simulator.setOtaUpdate(command);
        QVERIFY(h.heartbeatOnce());
        QCOMPARE(handler.commands.size(), size_t(1));
        QCOMPARE(QString::fromStdString(handler.commands.at(0).dump()),
                 QString::fromStdString(command.dump()));
        QCOMPARE(handler.lastApi, &h.api);

        h.simulator.setOtaUpdate(ordered_json("not an object"));
        QVERIFY(h.heartbeatOnce());
        QCOMPARE(handler.commands.size(), size_t(1));
    }

    // --- The loop

    void oneRoundAtATime()
    {
        SyncHarness h;
        SimulatedResponse slow =
            SimulatedResponse::json(200, {{"success", true}, {"data", {{"server_revision", 1}}}});
        slow.delayBeforeHeadersMs = 150;
        h.simulator.setRoute("POST", kHeartbeat, slow);

        h.sync.runHeartbeat();
        QVERIFY(h.waitUntilSent());
        QVERIFY(h.sync.isBusy());
        h.sync.runHeartbeat();
        h.sync.runHeartbeat();
        QVERIFY(h.waitRounds(1));
        // The round included its download; the extra calls were dropped, not queued.
        processEventsUntilIdle();
        QCOMPARE(h.api.requestsInFlight(), 0);
        QCOMPARE(h.simulator.requestCount(kHeartbeat), 1);
        QCOMPARE(h.simulator.requestCount(kSync), 1);
        QCOMPARE(h.rounds.size(), 1);
    }

    void startBeatsAtOnceThenEveryInterval()
    {
        SyncHarness h;
        h.simulator.setRevision(0);
        h.sync.start();
        QVERIFY(h.waitRounds(1));
        h.platform.clock.advanceBy(4999);
        // A beat starts its request as its timer fires, so none in flight means none was due.
        QCOMPARE(h.api.requestsInFlight(), 0);
        QCOMPARE(h.simulator.requestCount(kHeartbeat), 1);
        h.platform.clock.advanceBy(1);
        QVERIFY(h.waitRounds(2));
        h.platform.clock.advanceBy(5000);
        QVERIFY(h.waitRounds(3));
        QCOMPARE(h.simulator.requestCount(kHeartbeat), 3);
        h.sync.stop();
        QVERIFY(!h.sync.isRunning());
        h.platform.clock.advanceBy(20'000);
        QCOMPARE(h.api.requestsInFlight(), 0);
        QCOMPARE(h.simulator.requestCount(kHeartbeat), 3);
    }

    void heartbeatInterval_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        QTest::newRow("one second clamps to three") << 1 << 3;
        QTest::newRow("sixty seconds clamps to five") << 60 << 5;
        QTest::newRow("four stays four") << 4 << 4;
        QTest::newRow("negative clamps to three") << -8 << 3;
    }
    // Set while the service is stopped, as the player does before it starts: the first period is already
    // the configured one.
    void heartbeatInterval()
    {
        QFETCH(int, requested);
        QFETCH(int, expected);
        SyncHarness h;
        h.simulator.setRevision(0);
        h.sync.setHeartbeatInterval(requested);
        QCOMPARE(h.sync.heartbeatIntervalSeconds(), expected);
        h.sync.start();
        QVERIFY(h.waitRounds(1));
        h.platform.clock.advanceBy(expected * 1000 - 1);
        // A beat starts its request as its timer fires, so none in flight means none was due.
        QCOMPARE(h.api.requestsInFlight(), 0);
        QCOMPARE(h.simulator.requestCount(kHeartbeat), 1);
        h.platform.clock.advanceBy(1);
        QVERIFY(h.waitRounds(2));
        h.sync.stop();
    }

    void unchangedIntervalDoesNotRestartTheTimer()
    {
        SyncHarness h;
        h.simulator.setRevision(0);
        h.sync.start();
        QVERIFY(h.waitRounds(1));
        h.platform.clock.advanceBy(3000);
        h.sync.setHeartbeatInterval(5); // the same period: the beat stays due at 5 s
        h.platform.clock.advanceBy(2000);
        QVERIFY(h.waitRounds(2));

        // A new period restarts the timer from now.
        h.platform.clock.advanceBy(1000);
        h.sync.setHeartbeatInterval(3);
        h.platform.clock.advanceBy(2999);
        QCOMPARE(h.api.requestsInFlight(), 0);
        QCOMPARE(h.simulator.requestCount(kHeartbeat), 2);
        h.platform.clock.advanceBy(1);
        QVERIFY(h.waitRounds(3));
        h.sync.stop();
    }

    // --- The spread of the beats

    void spreadBeats_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::newRow("every 5 s") << 5;
        QTest::newRow("every 4 s") << 4;
        QTest::newRow("every 3 s") << 3;
    }
    // A fleet started together must not beat together: the first beat falls anywhere in the first
    // period, every period after it is the interval ±10 %, and on average exactly the interval.
    void spreadBeats()
    {
        QFETCH(int, seconds);
        SyncHarness h;
        // Without a link a round ends at once, on its tick, and nothing goes to the network.
        h.platform.connectivity.setLinkType(LinkType::None);
        QRandomGenerator generator(24);
        DeviceSyncService sync({h.api, h.platform.packageInfo, h.identity, h.platform.connectivity, nullptr,
                                h.platform.clock, RetrySpread::from(generator)});
        QList<qint64> beats;
        connect(&sync, &DeviceSyncService::heartbeatFinished, this,
                [&] { beats.append(h.platform.clock.monotonicMs()); });
        sync.setHeartbeatInterval(seconds);
        const int periodMs = seconds * 1000;
        sync.start();
        QVERIFY(sync.isRunning());
        h.platform.clock.advanceBy(qint64(periodMs) * 400);
        sync.stop();

        QVERIFY(beats.size() > 350);
        QVERIFY2(beats.first() < periodMs, qPrintable(QString::number(beats.first())));
        QList<qint64> gaps;
        for (qsizetype i = 1; i < beats.size(); ++i)
            gaps.append(beats.at(i) - beats.at(i - 1));
        const auto [shortest, longest] = std::minmax_element(gaps.begin(), gaps.end());
        QVERIFY2(*shortest >= periodMs * 0.9 && *longest <= periodMs * 1.1,
                 qPrintable(QStringLiteral("%1 .. %2").arg(*shortest).arg(*longest)));
        // Spread as wide as it says, not a fixed offset.
        QVERIFY(*shortest <= periodMs * 0.91 && *longest >= periodMs * 1.09);
        const double mean = double(beats.last() - beats.first()) / double(gaps.size());
        QVERIFY2(qAbs(mean - periodMs) <= periodMs * 0.01, qPrintable(QString::number(mean)));
    }

    void aNewIntervalIsSpreadToo()
    {
        SyncHarness h;
        h.platform.connectivity.setLinkType(LinkType::None);
        // The highest draw: the first beat at the end of its period, every period a tenth long.
        DeviceSyncService sync({h.api, h.platform.packageInfo, h.identity, h.platform.connectivity, nullptr,
                                h.platform.clock, RetrySpread([] { return 0.999999; })});
        QSignalSpy beats(&sync, &DeviceSyncService::heartbeatFinished);
        sync.start();
        h.platform.clock.advanceBy(4999);
        QCOMPARE(beats.size(), 1);
        h.platform.clock.advanceBy(5500);
        QCOMPARE(beats.size(), 2);
        sync.setHeartbeatInterval(3);
        h.platform.clock.advanceBy(3299);
        QCOMPARE(beats.size(), 2);
        h.platform.clock.advanceBy(1);
        QCOMPARE(beats.size(), 3);
        sync.stop();
    }

    // When the server vanishes, every display's request ends at the same moment (here the connect
    // time-out). The next beat keeps to the period of the ticks: armed from the end of the round, it
    // would line the whole fleet up again.
    void aRoundCutShortByATimeOutLeavesTheBeatsWhereTheyWere()
    {
        SyncHarness h;
        StalledListener stalled;
        QVERIFY(stalled.start());
        h.pointAt(stalled.baseUrl().toString());
        h.sync.setHeartbeatInterval(4);
        h.sync.start();
        // The beat's timer and its request's connect time-out; the attempt is under way and stays so.
        QVERIFY(QTest::qWaitFor([&] { return h.platform.clock.activeTimerCount() >= 2; }, 5000));
        QTest::qWait(200);
        h.platform.clock.advanceBy(ApiService::kConnectTimeoutMs); // the ticks at 4 s and 8 s are dropped
        QVERIFY(h.waitRounds(1));
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::ServerUnreachable);

        h.pointAt(h.simulator.baseUrlText());
        h.platform.clock.advanceBy(1999);
        QCOMPARE(h.api.requestsInFlight(), 0);
        h.platform.clock.advanceBy(1); // 12 s, three periods from the start, not 4 s after the failure
        QCOMPARE(h.api.requestsInFlight(), 1);
        QVERIFY(h.waitRounds(2));
        h.sync.stop();
    }

    void stoppedServiceStartsNoDownload()
    {
        SyncHarness h;
        h.simulator.setRevision(8);
        SimulatedResponse slow = SimulatedResponse::json(
            200, {{"success", true}, {"data", {{"server_revision", 8}, {"needs_sync", true}}}});
        slow.delayBeforeHeadersMs = 100;
        h.simulator.setRoute("POST", kHeartbeat, slow);
        h.sync.start();
        QVERIFY(h.waitUntilSent());
        h.sync.stop();
        QVERIFY(h.waitRounds(1));
        processEventsUntilIdle();
        QCOMPARE(h.api.requestsInFlight(), 0); // a download would start as the heartbeat is answered
        QCOMPARE(h.simulator.requestCount(kSync), 0);
    }

    void stopDropsAConfigurationAlreadyOnItsWay()
    {
        // Starting over stops the service while the configuration is downloading: it must not be
        // applied (and its playlist precached) after the stop.
        SyncHarness h;
        h.simulator.setNeedsSync(true);
        SimulatedResponse slow = SimulatedResponse::json(
            200, {{"success", true},
                  {"data", {{"revision", 9}, {"configuration", configurationWithRevision(9)}}}});
        slow.delayBeforeHeadersMs = 150;
        h.simulator.setRoute("GET", kSync, slow);
        h.sync.start();
        QTRY_COMPARE(h.simulator.requestCount(kSync), 1);
        const DeviceSyncStatus::Value before = h.sync.syncStatus();
        h.sync.stop();
        QVERIFY(h.waitRounds(1));
        processEventsUntilIdle();
        QCOMPARE(h.api.requestsInFlight(), 0); // the download was ended, so no answer can come
        QVERIFY(h.applied.empty());
        QCOMPARE(h.sync.currentRevision(), qint64(0));
        QCOMPARE(h.sync.syncStatus(), before);
        QVERIFY(!h.sync.isBusy());
    }

    // --- The network link

    void linkLossAndReturn()
    {
        SyncHarness h;
        h.simulator.setRevision(0);
        LogCapture log;
        h.sync.start();
        QVERIFY(h.waitRounds(1));
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::OnlineSynced);

        h.platform.connectivity.setLinkType(LinkType::None);
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::OfflineNoNetwork);
        QVERIFY(!h.sync.isOnline());
        QVERIFY(log.lines().contains(
            QStringLiteral("[Telemetry] Network disconnected. Requiring internet connection.")));

        // Ticks while offline send nothing.
        h.platform.clock.advanceBy(5000);
        QVERIFY(h.waitRounds(2));
        QCOMPARE(h.simulator.requestCount(kHeartbeat), 1);
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::OfflineNoNetwork);

        h.platform.connectivity.setLinkType(LinkType::Ethernet);
        QVERIFY(log.lines().contains(
            QStringLiteral("[Telemetry] Network connected. Immediately re-checking sync with system.")));
        QVERIFY(h.waitRounds(3));
        QCOMPARE(h.simulator.requestCount(kHeartbeat), 2);
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::OnlineSynced);
        h.sync.stop();

        // Stopped: the watch is gone.
        h.platform.connectivity.setLinkType(LinkType::None);
        QCOMPARE(h.sync.syncStatus(), DeviceSyncStatus::OnlineSynced);
    }
};

QTEST_MAIN(TestDeviceSyncService)
#include "tst_device_sync_service.moc"
