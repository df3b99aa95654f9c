// The player's waiting state on its own: what the first configuration request makes of each answer, and
// the countdown that ends in the server-silence dialog. The server is the simulator on loopback.
#include "FakePlatform.h"
#include "LogCapture.h"
#include "ManagementSimulator.h"
#include "player/PlayerWaiting.h"
#include "server/ApiService.h"
#include "shell/AppContext.h"
#include "state/PreferenceKeys.h"

#include <QSignalSpy>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {
const Json kConfiguration = {{"screen", {{"revision", 3}}},
                             {"playlist", {{"id", 1}, {"items", Json::array()}}}};

struct WaitingHarness {
    FakePlatform platform;
    AppContext context{platform.services()};
    ManagementSimulator simulator;
    bool shown = true;
    std::unique_ptr<PlayerWaiting> waiting;

    WaitingHarness()
    {
        if (!simulator.start())
            qFatal("simulator did not start");
        platform.preferences.setValue(PreferenceKeys::serverBaseUrl, simulator.baseUrlText());
        platform.secureStore.put(PreferenceKeys::deviceToken, simulator.issuedToken());
        context.createApi();
        context.api().loadServerBaseUrl();
        waiting = std::make_unique<PlayerWaiting>(context.api(), platform.clock, [this] { return shown; });
    }

    bool settle()
    {
        QCoreApplication::processEvents();
        return QTest::qWaitFor([this] { return context.api().requestsInFlight() == 0; }, 5000);
    }
};
} // namespace

class TestPlayerWaiting : public QObject {
    Q_OBJECT

private slots:
    void firstAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<qint64>("revision");
        QTest::addColumn<bool>("retried");
        QTest::addColumn<bool>("removed");

        const QByteArray config = QByteArray::fromStdString(kConfiguration.dump());
        QTest::newRow("accepted with the answer's revision")
            << 200 << R"({"success":true,"data":{"revision":9,"configuration":)" + config + "}}" << true
            << qint64(9) << false << false;
        QTest::newRow("accepted without a revision takes the configuration's")
            << 200 << R"({"success":true,"data":{"configuration":)" + config + "}}" << true << qint64(3)
            << false << false;
        QTest::newRow("no configuration yet waits without a retry")
            << 200 << QByteArray(R"({"success":true,"data":{"configuration":null}})") << false << qint64(0)
            << false << false;
        // The sync loop refuses such answers too; shown here they would put a configuration on screen
        // that the server did not stand behind.
        QTest::newRow("success false is retried, not shown")
            << 200 << R"({"success":false,"data":{"configuration":)" + config + "}}" << false << qint64(0)
            << true << false;
        QTest::newRow("success missing is retried")
            << 200 << R"({"data":{"configuration":)" + config + "}}" << false << qint64(0) << true << false;
        QTest::newRow("revision of the wrong type is retried")
            << 200 << R"({"success":true,"data":{"revision":"nine","configuration":)" + config + "}}" << false
            << qint64(0) << true << false;
        QTest::newRow("data that is not an object is retried")
            << 200 << QByteArray(R"({"success":true,"data":[1]})") << false << qint64(0) << true << false;
        QTest::newRow("a rejected configuration is retried")
            << 200 << QByteArray(R"({"success":true,"data":{"configuration":{"playlist":{"items":{}}}}})")
            << false << qint64(0) << true << false;
        QTest::newRow("HTML with status 200 is retried")
            << 200 << QByteArray("<html>maintenance</html>") << false << qint64(0) << true << false;
        QTest::newRow("server error is retried")
            << 500 << QByteArray(R"({"message":"down"})") << false << qint64(0) << true << false;
        QTest::newRow("401 is a removed device")
            << 401 << QByteArray(R"({"message":"no"})") << false << qint64(0) << false << true;
        QTest::newRow("404 is a removed device")
            << 404 << QByteArray(R"({"message":"no"})") << false << qint64(0) << false << true;
    }

    void firstAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, fetched);
        QFETCH(qint64, revision);
        QFETCH(bool, retried);
        QFETCH(bool, removed);

        LogCapture log;
        WaitingHarness h;
        h.simulator.setRoute("GET", ManagementSimulator::kSyncPath,
                             SimulatedResponse::raw(status, "application/json", body));
        QSignalSpy configurations(h.waiting.get(), &PlayerWaiting::configurationFetched);
        QSignalSpy removals(h.waiting.get(), &PlayerWaiting::deviceRemoved);
        h.waiting->start();
        QVERIFY(h.settle());

        QCOMPARE(configurations.size(), fetched ? 1 : 0);
        if (fetched)
            QCOMPARE(configurations.at(0).at(2).toLongLong(), revision);
        QCOMPARE(removals.size(), removed ? 1 : 0);
        QCOMPARE(h.waiting->isRetryPending(), retried);
        QCOMPARE(h.waiting->isLoading(), fetched || (!retried && !removed));
        QVERIFY(h.waiting->isCountdownRunning());

        if (retried) {
            h.platform.clock.advanceBy(PlayerWaiting::kRetryMs);
            QVERIFY(h.settle());
            QCOMPARE(h.simulator.requestCount(ManagementSimulator::kSyncPath), 2);
        }
    }

    void finishedWaitingNeitherRetriesNorCountsDown()
    {
        WaitingHarness h;
        h.simulator.setRoute("GET", ManagementSimulator::kSyncPath,
                             SimulatedResponse::json(500, {{"message", "down"}}));
        QSignalSpy ended(h.waiting.get(), &PlayerWaiting::countdownEnded);
        h.waiting->start();
        h.waiting->finish(); // the sync loop delivered a configuration first
        QVERIFY(h.settle());
        QVERIFY(!h.waiting->isRetryPending());
        QVERIFY(!h.waiting->isCountdownRunning());
        QVERIFY(!h.waiting->isLoading());
        h.platform.clock.advanceBy(120'000);
        QVERIFY(h.settle());
        QCOMPARE(ended.size(), 0);
        QCOMPARE(h.simulator.requestCount(ManagementSimulator::kSyncPath), 1);
    }

    void countdownEndsOnTheSixtiethTickAndRestarts()
    {
        WaitingHarness h;
        h.simulator.setRoute("GET", ManagementSimulator::kSyncPath,
                             SimulatedResponse::json(500, {{"message", "down"}}));
        QSignalSpy ended(h.waiting.get(), &PlayerWaiting::countdownEnded);
        h.waiting->start();
        h.platform.clock.advanceBy(59'000);
        QCOMPARE(h.waiting->countdownSeconds(), 1);
        QCOMPARE(ended.size(), 0);
        h.platform.clock.advanceBy(1000);
        QCOMPARE(h.waiting->countdownSeconds(), 0);
        QCOMPARE(ended.size(), 1);
        QVERIFY(!h.waiting->isCountdownRunning());

        h.waiting->restartCountdown();
        QCOMPARE(h.waiting->countdownSeconds(), 60);
        QVERIFY(h.waiting->isCountdownRunning());
    }

    void answersAfterThePlayerWentAwayChangeNothing()
    {
        WaitingHarness h;
        h.simulator.setRoute("GET", ManagementSimulator::kSyncPath,
                             SimulatedResponse::json(500, {{"message", "down"}}));
        QSignalSpy ended(h.waiting.get(), &PlayerWaiting::countdownEnded);
        h.waiting->start();
        h.shown = false;
        QVERIFY(h.settle());
        QVERIFY(h.waiting->isLoading());
        QVERIFY(!h.waiting->isRetryPending());
        h.platform.clock.advanceBy(60'000);
        QCOMPARE(ended.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPlayerWaiting)
#include "tst_player_waiting.moc"
