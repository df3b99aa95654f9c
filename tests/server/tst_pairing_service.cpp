#include "ApiHarness.h"
#include "BlackHoleServer.h"
#include "ClosedPort.h"
#include "EventLoopIdle.h"
#include "StalledListener.h"
#include "screens/ErrorDetails.h"
#include "server/ConnectionTestJob.h"
#include "server/PairingJob.h"
#include "server/PairingService.h"
#include "server/UnpairJob.h"
#include "state/DeviceInfo.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using nlohmann::ordered_json;

namespace {

const QString kTimeoutMessage =
    QStringLiteral("انتهت مهلة الاتصال بالخادم. يرجى التحقق من استقرار اتصال الشبكة.");
const QString kConnectionMessage =
    QStringLiteral("تعذر الاتصال بعنوان الخادم. يرجى التأكد من تشغيل السيرفر وصحة عنوان الـ IP والمنفذ.");

QString genericMessage(const QString& code)
{
    return QStringLiteral("فشل الاقتران بالرمز (") + code +
           QStringLiteral("): تأكد من صحة الرمز ومن أن الشاشة مضافة في لوحة التحكم.");
}

struct PairingRun {
    bool finished = false;
    bool succeeded = false;
    QString message;
    QStringList codesSent;
    std::optional<RequestFailure> failure;
};

std::shared_ptr<PairingRun> watchPairing(PairingJob* job)
{
    auto run = std::make_shared<PairingRun>();
    QObject::connect(job, &PairingJob::finished, job, [run, job] {
        run->finished = true;
        run->succeeded = job->succeeded();
        run->message = job->message();
        run->codesSent = job->codesSent();
        run->failure = job->failure();
    });
    return run;
}

// Everything the pairing service needs, around the shared harness.
struct PairingHarness : ApiHarness {
    PairingService pairing{api, tokens, platform.clock};

    std::shared_ptr<PairingRun> pair(const QString& typed)
    {
        return watchPairing(pairing.pair(PairingService::pairingRequestBody(typed, DeviceInfo(), QString())));
    }
};

enum class Fault { None, Status, BlackHole, Stalled, ClosedPort };

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestPairingService : public QObject {
    Q_OBJECT

private slots:
    void alternateCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("alternate");
        QTest::newRow("four characters gain the prefix") << "BDXV"
                                                         << "SC-BDXV";
        QTest::newRow("prefixed code loses the prefix") << "SC-BDXV"
                                                        << "BDXV";
        QTest::newRow("five characters have no other form") << "ABCDE"
                                                            << "";
        QTest::newRow("three characters have no other form") << "ABC"
                                                             << "";
        QTest::newRow("prefix alone has an empty other form") << "SC-"
                                                              << "";
        QTest::newRow("prefix before a long code") << "SC-ABCDE"
                                                   << "ABCDE";
    }
    void alternateCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, alternate);
        QCOMPARE(PairingService::alternatePairingCode(code), alternate);
    }

    void retriesOnceWithTheAlternateCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("accepted");
        // A status the server answers every pairing request with; 0: its own answers (422 for a wrong code).
        QTest::addColumn<int>("failStatus");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("succeeds");

        QTest::newRow("accepted at once")
            << "SC-DEMO" << QStringList{"SC-DEMO"} << 0 << QStringList{"SC-DEMO"} << true;
        QTest::newRow("BDXV rejected, SC-BDXV accepted")
            << "BDXV" << QStringList{"SC-BDXV"} << 0 << QStringList{"BDXV", "SC-BDXV"} << true;
        QTest::newRow("BDXV rejected twice fails after one retry")
            << "BDXV" << QStringList{} << 0 << QStringList{"BDXV", "SC-BDXV"} << false;
        QTest::newRow("SC-BDXV retried as BDXV")
            << "SC-BDXV" << QStringList{"BDXV"} << 0 << QStringList{"SC-BDXV", "BDXV"} << true;
        QTest::newRow("ABCDE gets no second attempt")
            << "ABCDE" << QStringList{"SC-ABCDE"} << 0 << QStringList{"ABCDE"} << false;
        QTest::newRow("SC- gets no second attempt")
            << "SC-" << QStringList{""} << 0 << QStringList{"SC-"} << false;
        QTest::newRow("typed with blanks and in lower case is sent trimmed and upper")
            << "  bdxv " << QStringList{"BDXV"} << 0 << QStringList{"BDXV"} << true;
        // Only a rejected code (422) earns the second attempt.
        for (const int status : {400, 401, 404, 500})
            QTest::addRow("%d is not retried", status)
                << "BDXV" << QStringList{"SC-BDXV"} << status << QStringList{"BDXV"} << false;
    }
    void retriesOnceWithTheAlternateCode()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, accepted);
        QFETCH(int, failStatus);
        QFETCH(QStringList, sent);
        QFETCH(bool, succeeds);
        PairingHarness h;
        h.simulator.setAcceptedPairingCodes(accepted);
        if (failStatus)
            h.simulator.setRoute("POST", ManagementSimulator::kPairPath,
                                 SimulatedResponse::json(failStatus, {{"message", "no"}}));

        auto run = h.pair(typed);
        QVERIFY(QTest::qWaitFor([&] { return run->finished; }, 5000));
        QCOMPARE(run->succeeded, succeeds);
        QCOMPARE(run->codesSent, sent);
        QStringList onTheWire;
        for (const RecordedRequest& request : h.simulator.requestsTo(ManagementSimulator::kPairPath))
            onTheWire << QString::fromStdString(request.jsonBody().value("pairing_code", "?"));
        QCOMPARE(onTheWire, sent);
        QCOMPARE(h.tokens.cachedToken(), succeeds ? h.simulator.issuedToken() : QString());
        QCOMPARE(h.platform.secureStore.stored(PreferenceKeys::deviceToken).has_value(), succeeds);
    }

    void pairedDeviceSendsItsToken()
    {
        PairingHarness h;
        auto run = h.pair(QStringLiteral("SC-DEMO"));
        QVERIFY(QTest::qWaitFor([&] { return run->finished; }, 5000));
        QVERIFY(run->succeeded);
        QVERIFY(
            !h.simulator.requestsTo(ManagementSimulator::kPairPath).constFirst().hasHeader("authorization"));
        auto heartbeat = watch(h.api.sendHeartbeat({}));
        QVERIFY(waitFor(heartbeat));
        QVERIFY(heartbeat->response); // the simulator accepts only its issued token
        QCOMPARE(
            h.simulator.requestsTo(ManagementSimulator::kHeartbeatPath).constFirst().header("authorization"),
            "Bearer " + h.simulator.issuedToken().toUtf8());
    }

    void showsTheRightMessage_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<SimulatedResponse>("answer");
        QTest::addColumn<QString>("message");

        const QString code = QStringLiteral("ABCDE");
        QTest::newRow("422 with a message shows the message")
            << Fault::Status << SimulatedResponse::json(422, {{"message", "الرمز منتهي"}}) << "الرمز منتهي";
        QTest::newRow("message that is a number is shown as text")
            << Fault::Status << SimulatedResponse::json(422, {{"message", 42}}) << "42";
        QTest::newRow("500 with a message shows the message")
            << Fault::Status << SimulatedResponse::json(500, {{"message", "Server down"}}) << "Server down";
        QTest::newRow("null message gives the generic text")
            << Fault::Status << SimulatedResponse::json(422, {{"message", nullptr}}) << genericMessage(code);
        QTest::newRow("422 without a body gives the generic text")
            << Fault::Status << SimulatedResponse::raw(422, {}, {}) << genericMessage(code);
        QTest::newRow("422 html page gives the generic text")
            << Fault::Status << SimulatedResponse::raw(422, "text/html", "<p>no</p>") << genericMessage(code);
        QTest::newRow("body that is an array gives the generic text")
            << Fault::Status << SimulatedResponse::json(422, ordered_json::array({"message"}))
            << genericMessage(code);
        QTest::newRow("success without a token gives the generic text")
            << Fault::Status
            << SimulatedResponse::json(200, {{"success", true}, {"data", ordered_json::object()}})
            << genericMessage(code);
        QTest::newRow("token that is not text gives the generic text")
            << Fault::Status << SimulatedResponse::json(200, {{"data", {{"token", 12345}}}})
            << genericMessage(code);
        QTest::newRow("empty token gives the generic text")
            << Fault::Status << SimulatedResponse::json(200, {{"data", {{"token", ""}}}})
            << genericMessage(code);
        QTest::newRow("data that is text gives the generic text")
            << Fault::Status << SimulatedResponse::json(200, {{"data", "token"}}) << genericMessage(code);
        QTest::newRow("html page with status 200 gives the generic text")
            << Fault::Status << SimulatedResponse::raw(200, "text/html", "<html>portal</html>")
            << genericMessage(code);
        QTest::newRow("server that never answers times out")
            << Fault::BlackHole << SimulatedResponse() << kTimeoutMessage;
        QTest::newRow("connection that never completes times out")
            << Fault::Stalled << SimulatedResponse() << kTimeoutMessage;
        QTest::newRow("refused connection") << Fault::ClosedPort << SimulatedResponse() << kConnectionMessage;
        QTest::newRow("reset connection")
            << Fault::Status << SimulatedResponse::reset() << kConnectionMessage;
    }
    void showsTheRightMessage()
    {
        QFETCH(Fault, fault);
        QFETCH(SimulatedResponse, answer);
        QFETCH(QString, message);
        PairingHarness h;
        BlackHoleServer hole;
        StalledListener stalled;
        switch (fault) {
        case Fault::Status:
            h.simulator.setRoute("POST", ManagementSimulator::kPairPath, answer);
            break;
        case Fault::BlackHole:
            QVERIFY(hole.start());
            h.pointAt(hole.baseUrl().toString());
            break;
        case Fault::Stalled:
            QVERIFY(stalled.start());
            h.pointAt(stalled.baseUrl().toString());
            break;
        case Fault::ClosedPort:
            h.pointAt(QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort()));
            break;
        case Fault::None:
            break;
        }
        auto run = h.pair(QStringLiteral("ABCDE"));
        if (fault == Fault::BlackHole || fault == Fault::Stalled) {
            QVERIFY(QTest::qWaitFor([&] { return h.platform.clock.activeTimerCount() > 0; }, 5000));
            QTest::qWait(100);
            h.platform.clock.advanceBy(ApiService::kReceiveTimeoutMs);
        }
        QVERIFY(QTest::qWaitFor([&] { return run->finished; }, 5000));
        QVERIFY(!run->succeeded);
        QCOMPARE(run->message, message);
        QVERIFY(run->failure);
        QVERIFY(!h.platform.secureStore.stored(PreferenceKeys::deviceToken));
        QVERIFY(h.tokens.cachedToken().isEmpty());
    }

    void detailsOfARealFailure_data()
    {
        QTest::addColumn<bool>("serverAnswers");
        QTest::newRow("no answer from the server") << false;
        QTest::newRow("422 from the server") << true;
    }
    void detailsOfARealFailure()
    {
        QFETCH(bool, serverAnswers);
        PairingHarness h;
        h.simulator.setAcceptedPairingCodes({});
        if (!serverAnswers)
            h.pointAt(QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort()));
        auto run = h.pair(QStringLiteral("ABCDE"));
        QVERIFY(QTest::qWaitFor([&] { return run->finished; }, 5000));
        QVERIFY(run->failure);
        const QString text = ErrorDetails(*run->failure).technicalText();
        const QString url = h.api.currentServerBaseUrl() + QStringLiteral("/api/v1/device/pair");
        QVERIFY2(text.startsWith(QStringLiteral("Error Type: ") +
                                 (serverAnswers ? "errorStatus" : "connectionFailed") +
                                 QStringLiteral("\nURL: ") + url + QStringLiteral("\nMethod: POST\n")),
                 qPrintable(text));
        if (serverAnswers) {
            QVERIFY2(text.contains(QStringLiteral("Status Code: 422\n")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Response Data: {\"success\":false,\"message\":\"") +
                                   QStringLiteral("رمز الاقتران غير صحيح أو منتهي الصلاحية") +
                                   QStringLiteral("\"}\n")),
                     qPrintable(text));
        } else {
            QVERIFY2(text.contains(QStringLiteral("Status Code: No Response\n")), qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("Response Data: ")));
        }
    }

    void buildsThePairingRequest_data()
    {
        QTest::addColumn<bool>("factsKnown");
        QTest::addColumn<QString>("appVersionText");
        QTest::addColumn<QString>("expected");

        QTest::newRow("collected facts")
            << true << ""
            << R"({"pairing_code":"BDXV","device_uuid":"id-1","device_name":"LENOVO - M75q","model":"M75q","os_info":"Debian 12","app_version":"2.4.1+57"})";
        QTest::newRow("empty facts take their fallbacks, version from the process")
            << false << "2.0+3"
            << R"({"pairing_code":"BDXV","device_uuid":"generic-device","device_name":"Player - Display","model":"Unknown","os_info":"Android","app_version":"2.0+3"})";
        QTest::newRow("no version anywhere gives a dash")
            << false << ""
            << R"({"pairing_code":"BDXV","device_uuid":"generic-device","device_name":"Player - Display","model":"Unknown","os_info":"Android","app_version":"—"})";
    }
    void buildsThePairingRequest()
    {
        QFETCH(bool, factsKnown);
        QFETCH(QString, appVersionText);
        QFETCH(QString, expected);
        DeviceInfo facts;
        const QStringList keys = DeviceInfo::keys();
        for (const QString& key : keys)
            facts.set(key, QString());
        if (factsKnown) {
            facts.set(DeviceInfo::kUuid, QStringLiteral("id-1"));
            facts.set(DeviceInfo::kBrand, QStringLiteral("LENOVO"));
            facts.set(DeviceInfo::kModel, QStringLiteral("M75q"));
            facts.set(DeviceInfo::kOs, QStringLiteral("Debian 12"));
            facts.set(DeviceInfo::kAppVersion, QStringLiteral("2.4.1+57"));
        }
        const ordered_json body =
            PairingService::pairingRequestBody(QStringLiteral(" bdxv"), facts, appVersionText);
        QCOMPARE(QString::fromStdString(body.dump()), expected);
    }

    // The pairing or unpairing screen may close while the secure store is still writing: the job goes
    // with it, and the store's late answer must not reach it.
    void jobThatWentBeforeTheStoreAnsweredIsLeftAlone_data()
    {
        QTest::addColumn<bool>("pairing");
        QTest::newRow("pairing stores the token") << true;
        QTest::newRow("unpairing clears the token") << false;
    }
    void jobThatWentBeforeTheStoreAnsweredIsLeftAlone()
    {
        QFETCH(bool, pairing);
        PairingHarness h;
        h.storeToken(QStringLiteral("token-of-the-old-pairing"));
        h.platform.secureStore.holdWrites = true;
        QPointer<QObject> job;
        int finished = 0;
        if (pairing) {
            PairingJob* started = h.pairing.pair(
                PairingService::pairingRequestBody(QStringLiteral("SC-DEMO"), DeviceInfo(), {}));
            connect(started, &PairingJob::finished, this, [&finished] { ++finished; });
            job = started;
        } else {
            UnpairJob* started = h.pairing.unpair();
            connect(started, &UnpairJob::finished, this, [&finished] { ++finished; });
            job = started;
        }
        QTRY_COMPARE(h.platform.secureStore.heldCount(), 1);
        delete job.data();
        h.platform.secureStore.releaseHeld();
        processEventsUntilIdle();
        QCOMPARE(finished, 0);
        // What the store was asked to do is done all the same.
        QCOMPARE(h.platform.secureStore.stored(PreferenceKeys::deviceToken),
                 pairing ? std::optional<QString>(h.simulator.issuedToken()) : std::nullopt);
    }

    void unpairsLocallyWhateverTheServerSays_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("server acknowledges") << Fault::None << 200 << true;
        QTest::newRow("server says 401") << Fault::Status << 401 << false;
        QTest::newRow("server says 404") << Fault::Status << 404 << false;
        QTest::newRow("network down") << Fault::ClosedPort << 0 << false;
    }
    void unpairsLocallyWhateverTheServerSays()
    {
        QFETCH(Fault, fault);
        QFETCH(int, status);
        QFETCH(bool, acknowledged);
        PairingHarness h;
        h.storeToken(h.simulator.issuedToken());
        h.platform.preferences.setValue(PreferenceKeys::deviceToken,
                                        QStringLiteral("left-by-an-old-install"));
        if (fault == Fault::Status)
            h.simulator.setRoute("POST", ManagementSimulator::kUnpairPath,
                                 SimulatedResponse::json(status, {}));
        if (fault == Fault::ClosedPort)
            h.pointAt(QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort()));
        QSignalSpy cleared(&h.tokens, &DeviceTokenStore::tokenCleared);

        UnpairJob* job = h.pairing.unpair();
        bool done = false;
        bool serverAcknowledged = false;
        connect(job, &UnpairJob::finished, this, [&] {
            done = true;
            serverAcknowledged = job->serverAcknowledged();
        });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        QCOMPARE(serverAcknowledged, acknowledged);
        QCOMPARE(cleared.count(), 1);
        QVERIFY(!h.platform.secureStore.stored(PreferenceKeys::deviceToken));
        QVERIFY(!h.platform.preferences.value(PreferenceKeys::deviceToken));
        if (fault != Fault::ClosedPort) {
            const auto sent = h.simulator.requestsTo(ManagementSimulator::kUnpairPath);
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.constFirst().header("authorization"),
                     "Bearer " + h.simulator.issuedToken().toUtf8());
        }
    }

    void connectionTest_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<SimulatedResponse>("answer");
        QTest::addColumn<bool>("reachable");

        QTest::newRow("404 for the pairing path counts as reachable")
            << Fault::Status << SimulatedResponse::raw(404, "text/html", "<h1>Not Found</h1>") << true;
        QTest::newRow("500 counts as reachable") << Fault::Status << SimulatedResponse::json(500, {}) << true;
        QTest::newRow("405 counts as reachable") << Fault::Status << SimulatedResponse::json(405, {}) << true;
        QTest::newRow("the simulator's own 422 counts as reachable")
            << Fault::None << SimulatedResponse() << true;
        QTest::newRow("200 json") << Fault::Status << SimulatedResponse::json(200, {{"ok", true}}) << true;
        QTest::newRow("200 html page still answered")
            << Fault::Status << SimulatedResponse::raw(200, "text/html", "<html/>") << true;
        QTest::newRow("no answer within 5 s") << Fault::BlackHole << SimulatedResponse() << false;
        QTest::newRow("no connection within 5 s") << Fault::Stalled << SimulatedResponse() << false;
        QTest::newRow("refused connection") << Fault::ClosedPort << SimulatedResponse() << false;
        QTest::newRow("reset without an answer") << Fault::Status << SimulatedResponse::reset() << false;
    }
    void connectionTest()
    {
        QFETCH(Fault, fault);
        QFETCH(SimulatedResponse, answer);
        QFETCH(bool, reachable);
        PairingHarness h;
        // The test client sends none of the device's headers even when the device has them.
        h.storeToken(QStringLiteral("secret"));
        h.identity.setDeviceUuid(QStringLiteral("uuid-1"));
        h.identity.setAppVersionText(QStringLiteral("2.4.1+57"));
        BlackHoleServer hole;
        StalledListener stalled;
        QString address = h.simulator.baseUrlText();
        switch (fault) {
        case Fault::Status:
            h.simulator.setRoute("POST", ManagementSimulator::kPairPath, answer);
            break;
        case Fault::BlackHole:
            QVERIFY(hole.start());
            address = hole.baseUrl().toString();
            break;
        case Fault::Stalled:
            QVERIFY(stalled.start());
            address = stalled.baseUrl().toString();
            break;
        case Fault::ClosedPort:
            address = QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort());
            break;
        case Fault::None:
            break;
        }

        ConnectionTestJob* job = h.pairing.testServerConnection(address);
        bool done = false;
        bool result = !reachable;
        connect(job, &ConnectionTestJob::finished, this, [&] {
            done = true;
            result = job->reachable();
        });
        if (fault == Fault::BlackHole || fault == Fault::Stalled) {
            QVERIFY(QTest::qWaitFor([&] { return h.platform.clock.activeTimerCount() > 0; }, 5000));
            QTest::qWait(100);
            h.platform.clock.advanceBy(ConnectionTestJob::kConnectTimeoutMs - 1);
            QVERIFY(!done);
            h.platform.clock.advanceBy(1);
            if (fault ==
                Fault::BlackHole) { // connected: it is the answer that is waited for, 5 s more at most
                h.platform.clock.advanceBy(ConnectionTestJob::kReceiveTimeoutMs);
            }
        }
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        QCOMPARE(result, reachable);
        if (fault == Fault::Status || fault == Fault::None) {
            const RecordedRequest sent = h.simulator.requests().constFirst();
            QCOMPARE(sent.path, ManagementSimulator::kPairPath);
            QCOMPARE(sent.body, QByteArray("{}"));
            QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
            QVERIFY(!sent.hasHeader("authorization"));
            QVERIFY(!sent.hasHeader("x-app-version"));
            QVERIFY(!sent.hasHeader("x-device-uuid"));
        }
    }

    void connectionTestTakesTheAddressAsTyped_data()
    {
        QTest::addColumn<QString>("typed"); // %1 is the simulator's port
        QTest::addColumn<bool>("reachable");
        QTest::newRow("blanks and trailing slashes are dropped") << "  http://127.0.0.1:%1// " << true;
        QTest::newRow("no scheme is added") << "127.0.0.1:%1" << false;
        QTest::newRow("not an address at all") << "http://:%1 bad" << false;
    }
    void connectionTestTakesTheAddressAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, reachable);
        PairingHarness h;
        ConnectionTestJob* job = h.pairing.testServerConnection(typed.arg(h.simulator.port()));
        bool done = false;
        bool result = !reachable;
        QUrl tested;
        connect(job, &ConnectionTestJob::finished, this, [&] {
            done = true;
            result = job->reachable();
            tested = job->testedUrl();
        });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        QCOMPARE(result, reachable);
        QCOMPARE(h.simulator.requests().size(), reachable ? 1 : 0);
        if (reachable)
            QCOMPARE(tested, h.simulator.url(ManagementSimulator::kPairPath));
    }
};

QTEST_MAIN(TestPairingService)
#include "tst_pairing_service.moc"
