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

// A source that always draws the same value; below 0, no source (exact waits).
RetrySpread spreadDrawing(double draw)
{
    return draw < 0 ? RetrySpread() : RetrySpread([draw] { return draw; });
}

struct WaitingHarness {
    FakePlatform platform;
    AppContext context{platform.services()};
    ManagementSimulator simulator;
    bool shown = true;
    std::unique_ptr<PlayerWaiting> waiting;

    explicit WaitingHarness(RetrySpread spread = {})
    {
        if (!simulator.start())
            qFatal("simulator did not start");
        platform.preferences.setValue(PreferenceKeys::serverBaseUrl, simulator.baseUrlText());
        platform.secureStore.put(PreferenceKeys::deviceToken, simulator.issuedToken());
        context.createApi();
        context.api().loadServerBaseUrl();
        waiting = std::make_unique<PlayerWaiting>(context.api(), platform.clock, std::move(spread),
                                                  [this] { return shown; });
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

    void retryWait_data()
    {
        QTest::addColumn<double>("draw");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("exact without a random source") << -1.0 << 10000;
        QTest::newRow("the lowest draw retries a quarter early") << 0.0 << 7500;
        QTest::newRow("the middle draw retries after 10 s") << 0.5 << 10000;
        QTest::newRow("the highest draw retries a quarter late") << 0.999999 << 12500;
    }
    // The retry of a failed first request waits 10 s give or take a quarter: displays whose requests
    // failed together (their server went away) come back spread over 5 s instead of all at once.
    void retryWait()
    {
        QFETCH(double, draw);
        QFETCH(int, waitMs);
        WaitingHarness h(spreadDrawing(draw));
        h.simulator.setRoute("GET", ManagementSimulator::kSyncPath,
                             SimulatedResponse::json(500, {{"message", "down"}}));
        h.waiting->start();
        QVERIFY(h.settle());
        QVERIFY(h.waiting->isRetryPending());
        h.platform.clock.advanceBy(waitMs - 1);
        QVERIFY(h.waiting->isRetryPending());
        QCOMPARE(h.context.api().requestsInFlight(), 0);
        h.platform.clock.advanceBy(1);
        QCOMPARE(h.context.api().requestsInFlight(), 1);
        QVERIFY(h.settle());
        QCOMPARE(h.simulator.requestCount(ManagementSimulator::kSyncPath), 2);
        // The next failure draws its own wait again.
        QVERIFY(h.waiting->isRetryPending());
    }

    void firstRequestMoment_data()
    {
        QTest::addColumn<bool>("storedPlays");
        QTest::addColumn<double>("draw");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("waiting view asks at once") << false << 0.999999 << 0;
        QTest::newRow("stored configuration, exact: at once") << true << -1.0 << 0;
        QTest::newRow("stored configuration, lowest draw: at once") << true << 0.0 << 0;
        QTest::newRow("stored configuration, middle draw: after 5 s") << true << 0.5 << 5000;
        QTest::newRow("stored configuration, highest draw: within 10 s") << true << 0.999999 << 9999;
    }
    // With a stored configuration on screen nobody waits for the first request, so a fleet that powers
    // on together spreads it over the first retry period; the waiting view still asks at once.
    void firstRequestMoment()
    {
        QFETCH(bool, storedPlays);
        QFETCH(double, draw);
        QFETCH(int, delayMs);
        WaitingHarness h(spreadDrawing(draw));
        h.simulator.setConfiguration(kConfiguration, 3);
        QSignalSpy configurations(h.waiting.get(), &PlayerWaiting::configurationFetched);
        if (storedPlays)
            h.waiting->finish();
        h.waiting->start();
        QCOMPARE(h.waiting->isCountdownRunning(), !storedPlays);
        if (delayMs > 0) {
            QVERIFY(h.waiting->isFirstRequestPending());
            h.platform.clock.advanceBy(delayMs - 1);
            QCOMPARE(h.context.api().requestsInFlight(), 0);
            h.platform.clock.advanceBy(1);
        }
        QVERIFY(!h.waiting->isFirstRequestPending());
        QCOMPARE(h.context.api().requestsInFlight(), 1);
        QVERIFY(h.settle());
        QCOMPARE(configurations.size(), 1);
        QCOMPARE(h.simulator.requestCount(ManagementSimulator::kSyncPath), 1);
    }

    void aFirstRequestStillToComeIsDropped_data()
    {
        QTest::addColumn<bool>("playerCloses");
        QTest::newRow("the player closes") << true;
        QTest::newRow("the sync loop brought the server's configuration first") << false;
    }
    void aFirstRequestStillToComeIsDropped()
    {
        QFETCH(bool, playerCloses);
        WaitingHarness h(spreadDrawing(0.5));
        h.waiting->finish();
        h.waiting->start();
        QVERIFY(h.waiting->isFirstRequestPending());
        if (playerCloses)
            h.waiting->stop();
        else
            h.waiting->finish();
        QVERIFY(!h.waiting->isFirstRequestPending());
        h.platform.clock.advanceBy(PlayerWaiting::kRetryMs);
        QCOMPARE(h.context.api().requestsInFlight(), 0);
        QCOMPARE(h.simulator.requestCount(ManagementSimulator::kSyncPath), 0);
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
