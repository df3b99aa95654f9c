#include "ApiHarness.h"
#include "BlackHoleServer.h"
#include "ClosedPort.h"
#include "DeploymentSettings.h"
#include "EventLoopIdle.h"
#include "LogCapture.h"
#include "StalledListener.h"
#include "state/DeviceFactsCollector.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTest>

using nlohmann::ordered_json;

Q_DECLARE_METATYPE(RequestFailureKind)

namespace {

const QString kHeartbeat = ManagementSimulator::kHeartbeatPath;

SimulatedResponse bytesAnswer(int status, const QByteArray& contentType, const QByteArray& body)
{
    return SimulatedResponse::raw(status, contentType, body);
}

} // namespace

class TestApiService : public QObject {
    Q_OBJECT

private slots:
    // --- Server address

    void loadsServerBaseUrl_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QVariant>("storedAfterwards");

        const QString defaultUrl = DeploymentSettings::defaultServerBaseUrl();
        const QString legacy = DeploymentSettings::legacyServerHost();
        QTest::newRow("nothing stored gives the default and writes nothing")
            << QVariant() << defaultUrl << QVariant();
        QTest::newRow("blank text gives the default and is left alone")
            << QVariant(QStringLiteral("   ")) << defaultUrl << QVariant(QStringLiteral("   "));
        QTest::newRow("several trailing slashes are dropped, not written back")
            << QVariant(QStringLiteral("http://10.0.0.5:8000///")) << QStringLiteral("http://10.0.0.5:8000")
            << QVariant(QStringLiteral("http://10.0.0.5:8000///"));
        QTest::newRow("surrounding blanks are dropped")
            << QVariant(QStringLiteral("  https://a.example/base/ "))
            << QStringLiteral("https://a.example/base")
            << QVariant(QStringLiteral("  https://a.example/base/ "));
        QTest::newRow("legacy host is replaced by the default and written back")
            << QVariant(QStringLiteral("https://") + legacy + QStringLiteral("/")) << defaultUrl
            << QVariant(defaultUrl);
        QTest::newRow("legacy host in capitals with a port is replaced too")
            << QVariant(QStringLiteral("HTTP://") + legacy.toUpper() + QStringLiteral(":8443")) << defaultUrl
            << QVariant(defaultUrl);
        QTest::newRow("an address without scheme is kept as it is")
            << QVariant(QStringLiteral("10.0.0.5:8000")) << QStringLiteral("10.0.0.5:8000")
            << QVariant(QStringLiteral("10.0.0.5:8000"));
    }
    void loadsServerBaseUrl()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QFETCH(QVariant, storedAfterwards);
        ApiHarness h;
        h.platform.preferences.remove(PreferenceKeys::serverBaseUrl);
        if (stored.isValid())
            h.platform.preferences.setValue(PreferenceKeys::serverBaseUrl, stored);

        QCOMPARE(h.api.loadServerBaseUrl(), expected);
        QCOMPARE(h.api.currentServerBaseUrl(), expected);
        const auto after = h.platform.preferences.value(PreferenceKeys::serverBaseUrl);
        QCOMPARE(after.value_or(QVariant()), storedAfterwards);
    }

    void savesServerBaseUrl_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");

        QTest::newRow("ip and port with trailing slash gets https") << "192.168.1.20:8000/"
                                                                    << "https://192.168.1.20:8000";
        QTest::newRow("http is kept, slashes dropped") << "http://x.example//"
                                                       << "http://x.example";
        QTest::newRow("https with blanks around") << "  https://x.example/api "
                                                  << "https://x.example/api";
        QTest::newRow("scheme is compared as written") << "HTTP://x.example"
                                                       << "https://HTTP://x.example";
    }
    void savesServerBaseUrl()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ApiHarness h;
        h.api.saveServerBaseUrl(typed);
        QCOMPARE(h.api.currentServerBaseUrl(), stored);
        QCOMPARE(h.platform.preferences.value(PreferenceKeys::serverBaseUrl)->toString(), stored);
    }

    // What is kept for one server (the stored configuration) goes when the operator saves another
    // address, not when the same one is saved again in another spelling.
    void onlyAnotherAddressCountsAsAChange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("changed");
        QTest::newRow("the same address again") << "https://x.example" << false;
        QTest::newRow("with a trailing slash and blanks") << " https://x.example/ " << false;
        QTest::newRow("without the scheme it is given") << "x.example" << false;
        QTest::newRow("plain http") << "http://x.example" << true;
        QTest::newRow("another port") << "https://x.example:8443" << true;
        QTest::newRow("another host") << "https://y.example" << true;
    }
    void onlyAnotherAddressCountsAsAChange()
    {
        QFETCH(QString, typed);
        QFETCH(bool, changed);
        ApiHarness h;
        h.api.saveServerBaseUrl(QStringLiteral("https://x.example"));
        QSignalSpy changes(&h.api, &ApiService::serverBaseUrlChanged);
        h.api.saveServerBaseUrl(typed);
        QCOMPARE(changes.count(), changed ? 1 : 0);
    }

    void requestsGoBelowTheStoredAddress()
    {
        ApiHarness h;
        h.pointAt(h.simulator.baseUrlText() + QStringLiteral("///"));
        auto outcome = watch(h.api.fetchConfiguration(0));
        QVERIFY(waitFor(outcome));
        QCOMPARE(h.simulator.requestCount(ManagementSimulator::kSyncPath), 1);
        QCOMPARE(h.api.currentServerBaseUrl(), h.simulator.baseUrlText());
    }

    void changedAddressAppliesToTheNextRequest()
    {
        ApiHarness h;
        ManagementSimulator second;
        QVERIFY(second.start());
        auto first = watch(h.api.checkForUpdateRequest(3));
        QVERIFY(waitFor(first));
        h.api.saveServerBaseUrl(second.baseUrlText());
        auto next = watch(h.api.checkForUpdateRequest(3));
        QVERIFY(waitFor(next));
        QCOMPARE(h.simulator.requests().size(), 1);
        QCOMPARE(second.requests().size(), 1);
    }

    // --- The six operations on the wire

    void sendsEachOperation_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("jsonBody");

        QTest::newRow("pair posts its body") << 0 << "POST"
                                             << "/api/v1/device/pair"
                                             << "" << true;
        QTest::newRow("unpair posts nothing") << 1 << "POST"
                                              << "/api/v1/device/unpair"
                                              << "" << false;
        QTest::newRow("heartbeat posts its body") << 2 << "POST"
                                                  << "/api/v1/device/heartbeat"
                                                  << "" << true;
        QTest::newRow("sync asks for a revision") << 3 << "GET"
                                                  << "/api/v1/device/sync"
                                                  << "revision=7" << false;
        QTest::newRow("sync carries a revision past 32 bits whole") << 3 << "GET"
                                                                    << "/api/v1/device/sync"
                                                                    << "revision=2147483653" << false;
        QTest::newRow("check-update sends both version codes")
            << 4 << "GET"
            << "/api/v1/app/check-update"
            << "version_code=57&current_version_code=57" << false;
        QTest::newRow("ota progress posts its body") << 5 << "POST"
                                                     << "/api/v1/device/ota/progress"
                                                     << "" << true;
    }
    void sendsEachOperation()
    {
        QFETCH(int, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(bool, jsonBody);
        ApiHarness h;
        h.storeToken(h.simulator.issuedToken());
        const ordered_json body = {{"stage", "acknowledged"}, {"text", "نص عربي"}, {"n", 3}};
        ApiRequest* request = nullptr;
        switch (operation) {
        case 0:
            request = h.api.pairDevice(body);
            break;
        case 1:
            request = h.api.unpairDevice();
            break;
        case 2:
            request = h.api.sendHeartbeat(body);
            break;
        case 3:
            // The revision asked for is the one the row expects on the wire.
            request = h.api.fetchConfiguration(
                QUrlQuery(query).queryItemValue(QStringLiteral("revision")).toLongLong());
            break;
        case 4:
            request = h.api.checkForUpdateRequest(57);
            break;
        default:
            request = h.api.postOtaProgress(body);
            break;
        }
        QCOMPARE(request->method(), method);
        QCOMPARE(request->url().toString(),
                 h.simulator.baseUrlText() + path + (query.isEmpty() ? QString() : u'?' + query));
        auto outcome = watch(request);
        QVERIFY(waitFor(outcome));

        QCOMPARE(h.simulator.requests().size(), 1);
        const RecordedRequest sent = h.simulator.requests().constFirst();
        QCOMPARE(QString::fromLatin1(sent.method), method);
        QCOMPARE(sent.path, path);
        QCOMPARE(sent.query.toString(), query);
        if (jsonBody) {
            QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
            QVERIFY(sent.jsonBody() == body);
        } else {
            QVERIFY(sent.body.isEmpty());
            QVERIFY(!sent.hasHeader("content-type"));
        }
    }

    // --- Headers

    void setsHeaders_data()
    {
        QTest::addColumn<QString>("secureToken");     // "-" for nothing stored
        QTest::addColumn<QString>("preferenceToken"); // "-" for nothing stored
        QTest::addColumn<bool>("secureStoreFails");
        QTest::addColumn<QString>("deviceUuid");
        QTest::addColumn<QString>("appVersionText");
        QTest::addColumn<bool>("packageInfoFails");
        QTest::addColumn<QByteArray>("authorization"); // empty: header absent
        QTest::addColumn<QByteArray>("uuidHeader");
        QTest::addColumn<QByteArray>("versionHeader");

        QTest::newRow("fresh device: no token, no uuid, version read from the package")
            << "-"
            << "-" << false << ""
            << "" << false << QByteArray() << QByteArray() << QByteArray("2.4.1+57");
        QTest::newRow("stored token is sent as bearer")
            << "tok-123"
            << "-" << false << ""
            << "" << false << QByteArray("Bearer tok-123") << QByteArray() << QByteArray("2.4.1+57");
        QTest::newRow("empty stored token sends no authorization")
            << ""
            << "-" << false << ""
            << "" << false << QByteArray() << QByteArray() << QByteArray("2.4.1+57");
        QTest::newRow("failing secure store falls back to the preference entry")
            << "-"
            << "old-tok" << true << ""
            << "" << false << QByteArray("Bearer old-tok") << QByteArray() << QByteArray("2.4.1+57");
        QTest::newRow("uuid after facts collection")
            << "-"
            << "-" << false << "machine-1"
            << "" << false << QByteArray() << QByteArray("machine-1") << QByteArray("2.4.1+57");
        QTest::newRow("known version is sent as it is")
            << "-"
            << "-" << false << ""
            << "3.0.0+90" << false << QByteArray() << QByteArray() << QByteArray("3.0.0+90");
        QTest::newRow("unknown version and unreadable package sends no version")
            << "-"
            << "-" << false << ""
            << "" << true << QByteArray() << QByteArray() << QByteArray();
    }
    void setsHeaders()
    {
        QFETCH(QString, secureToken);
        QFETCH(QString, preferenceToken);
        QFETCH(bool, secureStoreFails);
        QFETCH(QString, deviceUuid);
        QFETCH(QString, appVersionText);
        QFETCH(bool, packageInfoFails);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, uuidHeader);
        QFETCH(QByteArray, versionHeader);
        ApiHarness h;
        if (secureToken != u"-")
            h.storeToken(secureToken);
        if (preferenceToken != u"-")
            h.platform.preferences.setValue(PreferenceKeys::deviceToken, preferenceToken);
        h.platform.secureStore.failReads = secureStoreFails;
        h.identity.setDeviceUuid(deviceUuid);
        h.identity.setAppVersionText(appVersionText);
        h.platform.packageInfo.fail = packageInfoFails;

        auto outcome = watch(h.api.sendHeartbeat({{"current_revision", 0}}));
        QVERIFY(waitFor(outcome));
        const RecordedRequest sent = h.simulator.requests().constFirst();
        QCOMPARE(sent.header("accept"), QByteArray("application/json"));
        QCOMPARE(sent.hasHeader("authorization"), !authorization.isEmpty());
        QCOMPARE(sent.header("authorization"), authorization);
        QCOMPARE(sent.hasHeader("x-device-uuid"), !uuidHeader.isEmpty());
        QCOMPARE(sent.header("x-device-uuid"), uuidHeader);
        QCOMPARE(sent.hasHeader("x-app-version"), !versionHeader.isEmpty());
        QCOMPARE(sent.header("x-app-version"), versionHeader);
        QVERIFY(!sent.hasHeader("cookie"));
        if (appVersionText.isEmpty() && !packageInfoFails)
            QCOMPARE(h.identity.appVersionText(), QStringLiteral("2.4.1+57"));
    }

    void readsTheTokenAfreshForEveryRequest()
    {
        ApiHarness h;
        auto before = watch(h.api.sendHeartbeat({}));
        QVERIFY(waitFor(before));
        h.tokens.storeDeviceToken(QStringLiteral("new-token"));
        h.identity.setDeviceUuid(QStringLiteral("uuid-2"));
        auto after = watch(h.api.sendHeartbeat({}));
        QVERIFY(waitFor(after));
        const auto sent = h.simulator.requestsTo(kHeartbeat);
        QCOMPARE(sent.size(), 2);
        QVERIFY(!sent.at(0).hasHeader("authorization"));
        QVERIFY(!sent.at(0).hasHeader("x-device-uuid"));
        QCOMPARE(sent.at(1).header("authorization"), QByteArray("Bearer new-token"));
        QCOMPARE(sent.at(1).header("x-device-uuid"), QByteArray("uuid-2"));
    }

    void carriesTheDeviceUuidOnceFactsAreCollected()
    {
        ApiHarness h;
        auto before = watch(h.api.sendHeartbeat({}));
        QVERIFY(waitFor(before));
        DeviceFactsCollector collector(h.platform.services(), h.identity);
        (void)collector.collectDeviceInfo();
        auto after = watch(h.api.sendHeartbeat({}));
        QVERIFY(waitFor(after));
        const auto sent = h.simulator.requestsTo(kHeartbeat);
        QVERIFY(!sent.at(0).hasHeader("x-device-uuid"));
        QCOMPARE(sent.at(1).header("x-device-uuid"), h.platform.deviceInfo.record.hardwareId.toUtf8());
    }

    // --- Answers, good and bad

    void decodesAnswers_data()
    {
        QTest::addColumn<SimulatedResponse>("answer");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<RequestFailureKind>("kind");
        QTest::addColumn<int>("status");       // -1: no response attached
        QTest::addColumn<QString>("bodyJson"); // decoded body as JSON text; empty: no decoded body
        QTest::addColumn<bool>("rawKept");     // the raw bytes are kept for the details

        const auto ok = RequestFailureKind::other; // unused for successes
        QTest::newRow("json object") << SimulatedResponse::json(
                                            200, {{"success", true}, {"data", {{"server_revision", 4}}}})
                                     << true << ok << 200
                                     << R"({"success":true,"data":{"server_revision":4}})" << true;
        QTest::newRow("json array is still json") << SimulatedResponse::json(200, ordered_json::array({1, 2}))
                                                  << true << ok << 200 << "[1,2]" << true;
        QTest::newRow("empty body succeeds without a body")
            << bytesAnswer(200, "application/json", {}) << true << ok << 200 << "" << false;
        QTest::newRow("json labelled text/plain is decoded by its content")
            << bytesAnswer(200, "text/plain", R"({"a":1})") << true << ok << 200 << R"({"a":1})" << true;
        QTest::newRow("206 is a success")
            << SimulatedResponse::json(206, {{"part", 1}}) << true << ok << 206 << R"({"part":1})" << true;
        QTest::newRow("html page with status 200 is not json")
            << bytesAnswer(200, "text/html", "<html><body>Login to Wi-Fi</body></html>") << false
            << RequestFailureKind::other << 200 << "" << true;
        QTest::newRow("truncated json is not json")
            << bytesAnswer(200, "application/json", R"({"success": tr)") << false << RequestFailureKind::other
            << 200 << "" << true;
        QTest::newRow("invalid utf-8 inside a json string is not json")
            << bytesAnswer(200, "application/json", QByteArray("{\"a\":\"\xff\xfe\"}")) << false
            << RequestFailureKind::other << 200 << "" << true;
        QTest::newRow("nesting a hundred thousand deep is not json")
            << bytesAnswer(200, "application/json", QByteArray(100000, '[') + QByteArray(100000, ']'))
            << false << RequestFailureKind::other << 200 << "" << true;
        SimulatedResponse longer = bytesAnswer(200, "application/json", R"({"a":1}{"trailing":"bytes"})");
        longer.contentLength = 7;
        QTest::newRow("body longer than its content-length is read to the length")
            << longer << true << ok << 200 << R"({"a":1})" << true;
        SimulatedResponse shorter = bytesAnswer(200, "application/json", R"({"a":1})");
        shorter.contentLength = 100;
        shorter.close = SimulatedResponse::Close::AfterBody;
        QTest::newRow("body shorter than its content-length is a dropped connection")
            << shorter << false << RequestFailureKind::connectionFailed << 200 << R"({"a":1})" << true;
        QTest::newRow("huge body is refused without keeping it")
            << bytesAnswer(200, "application/json", QByteArray(9 * 1024 * 1024, ' ') + "{}") << false
            << RequestFailureKind::other << 200 << "" << false;
        SimulatedResponse hugeUnannounced =
            bytesAnswer(200, "application/json", QByteArray(9 * 1024 * 1024, ' '));
        hugeUnannounced.stallAfterBodyBytes = 1024;
        hugeUnannounced.delayMidBodyMs = 10;
        QTest::newRow("huge body arriving in pieces is refused too")
            << hugeUnannounced << false << RequestFailureKind::other << 200 << "" << false;
        QTest::newRow("422 with a message is an error status with the body")
            << SimulatedResponse::json(422, {{"message", "Invalid code"}}) << false
            << RequestFailureKind::errorStatus << 422 << R"({"message":"Invalid code"})" << true;
        QTest::newRow("404 html page is an error status without decoded body")
            << bytesAnswer(404, "text/html", "<h1>Not Found</h1>") << false << RequestFailureKind::errorStatus
            << 404 << "" << true;
        QTest::newRow("500 without body")
            << bytesAnswer(500, {}, {}) << false << RequestFailureKind::errorStatus << 500 << "" << false;
        QTest::newRow("401 with wrong content type")
            << bytesAnswer(401, "text/plain", R"({"message":"Unauthenticated."})") << false
            << RequestFailureKind::errorStatus << 401 << R"({"message":"Unauthenticated."})" << true;
        QTest::newRow("reset before any answer") << SimulatedResponse::reset() << false
                                                 << RequestFailureKind::connectionFailed << -1 << "" << false;
        SimulatedResponse cut =
            SimulatedResponse::json(200, {{"success", true}, {"padding", std::string(4000, 'x')}});
        cut.close = SimulatedResponse::Close::MidBody;
        QTest::newRow("reset in the middle of the body")
            << cut << false << RequestFailureKind::connectionFailed << 200 << "" << true;
    }
    void decodesAnswers()
    {
        QFETCH(SimulatedResponse, answer);
        QFETCH(bool, succeeds);
        QFETCH(RequestFailureKind, kind);
        QFETCH(int, status);
        QFETCH(QString, bodyJson);
        QFETCH(bool, rawKept);
        ApiHarness h;
        h.simulator.setRoute("POST", kHeartbeat, answer);

        auto outcome = watch(h.api.sendHeartbeat({}));
        QVERIFY(waitFor(outcome, 20000));
        QCOMPARE(outcome->finishedCount, 1);
        QCOMPARE(outcome->response.has_value(), succeeds);
        QCOMPARE(outcome->failure.has_value(), !succeeds);
        const std::optional<ApiResponse> response = succeeds ? outcome->response : outcome->failure->response;
        if (!succeeds) {
            QCOMPARE(outcome->kind(), kind);
            QCOMPARE(outcome->failure->method, QStringLiteral("POST"));
            QCOMPARE(outcome->failure->url, h.simulator.url(kHeartbeat));
            QVERIFY(!outcome->failure->message.isEmpty());
        }
        QCOMPARE(response.has_value(), status >= 0);
        if (!response)
            return;
        QCOMPARE(response->statusCode, status);
        QCOMPARE(response->body.has_value(), !bodyJson.isEmpty());
        if (response->body)
            QCOMPARE(QString::fromStdString(response->body->dump()), bodyJson);
        QCOMPARE(!response->rawBody.isEmpty(), rawKept);
    }

    // --- Time-outs and connection failures, each from a real condition

    void connectTimeoutWhenTheHandshakeNeverCompletes()
    {
        ApiHarness h;
        StalledListener stalled;
        QVERIFY(stalled.start());
        h.pointAt(stalled.baseUrl().toString());
        auto outcome = watch(h.api.sendHeartbeat({}));
        QVERIFY(QTest::qWaitFor([&] { return h.platform.clock.activeTimerCount() > 0; }, 5000));
        QTest::qWait(200); // the connection attempt is under way and stays so
        h.platform.clock.advanceBy(ApiService::kConnectTimeoutMs - 1);
        QVERIFY(!outcome->finished());
        h.platform.clock.advanceBy(1);
        QVERIFY(outcome->finished());
        QCOMPARE(outcome->kind(), RequestFailureKind::connectTimeout);
        QVERIFY(!outcome->failure->response);
    }

    void receiveTimeoutWhenTheServerNeverAnswers_data()
    {
        QTest::addColumn<bool>("post");
        QTest::newRow("post with a body") << true;
        QTest::newRow("get without a body") << false;
    }
    void receiveTimeoutWhenTheServerNeverAnswers()
    {
        QFETCH(bool, post);
        ApiHarness h;
        BlackHoleServer hole;
        QVERIFY(hole.start());
        h.pointAt(hole.baseUrl().toString());
        auto outcome =
            watch(post ? h.api.sendHeartbeat({{"current_revision", 1}}) : h.api.fetchConfiguration(1));
        QVERIFY(QTest::qWaitFor([&] { return hole.bytesReceived() > 0; }, 5000));
        QVERIFY(h.waitUntilReceiveTimeoutArmed()); // the player saw its request go out
        // Connected and sent: the connect time-out no longer applies.
        h.platform.clock.advanceBy(ApiService::kReceiveTimeoutMs - 1);
        QVERIFY(!outcome->finished());
        h.platform.clock.advanceBy(1);
        QVERIFY(outcome->finished());
        QCOMPARE(outcome->kind(), RequestFailureKind::receiveTimeout);
        QVERIFY(!outcome->failure->response);
    }

    void receiveTimeoutWhenTheBodyStalls()
    {
        ApiHarness h;
        SimulatedResponse slow =
            SimulatedResponse::json(200, {{"success", true}, {"data", {{"server_revision", 9}}}});
        slow.trickleChunkBytes = 5;
        slow.held = true; // the headers and five bytes, then nothing
        h.simulator.setRoute("POST", kHeartbeat, slow);
        auto outcome = watch(h.api.sendHeartbeat({}));
        QVERIFY(h.waitUntilSent());
        QVERIFY(h.waitUntilReceiveTimeoutArmed());
        h.platform.clock.advanceBy(1000);
        QCOMPARE(h.simulator.releasePiece(), 1);
        QVERIFY(h.waitUntilReceiveTimeoutArmed()); // the headers and the first bytes reached the player
        h.platform.clock.advanceBy(ApiService::kReceiveTimeoutMs);
        QVERIFY(outcome->finished());
        QCOMPARE(outcome->kind(), RequestFailureKind::receiveTimeout);
        QVERIFY(outcome->failure->response);
        QCOMPARE(outcome->failure->response->statusCode, 200);
    }

    void receiveTimeoutRestartsWithEveryPieceOfTheAnswer()
    {
        ApiHarness h;
        ManualClock& clock = h.platform.clock;
        SimulatedResponse trickle =
            SimulatedResponse::json(200, {{"success", true}, {"padding", std::string(90, 'x')}});
        trickle.trickleChunkBytes = static_cast<int>(trickle.body.size() / 3) + 1;
        trickle.held = true;
        h.simulator.setRoute("POST", kHeartbeat, trickle);
        auto outcome = watch(h.api.sendHeartbeat({}));
        QVERIFY(h.waitUntilSent());
        QVERIFY(h.waitUntilReceiveTimeoutArmed());
        // Each piece comes just before the limit and restarts it; the last one completes the answer.
        for (int piece = 0; piece < 3; ++piece) {
            clock.advanceBy(ApiService::kReceiveTimeoutMs - 1);
            QVERIFY(!outcome->finished());
            QCOMPARE(h.simulator.releasePiece(), 1);
            if (piece < 2)
                QVERIFY(h.waitUntilReceiveTimeoutArmed());
        }
        QVERIFY(waitFor(outcome));
        QVERIFY2(outcome->response, qPrintable(outcome->failure ? outcome->failure->message : QString()));
        QVERIFY(outcome->response->body->at("success") == true);
    }

    void connectionFailedOnAClosedPort()
    {
        ApiHarness h;
        h.pointAt(QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort()));
        auto outcome = watch(h.api.sendHeartbeat({}));
        QVERIFY(waitFor(outcome));
        QCOMPARE(outcome->kind(), RequestFailureKind::connectionFailed);
        QVERIFY(!outcome->failure->response);
        QVERIFY2(outcome->failure->cause.contains(u"ConnectionRefusedError"),
                 qPrintable(outcome->failure->cause));
        QCOMPARE(h.platform.clock.activeTimerCount(), 0);
    }

    void certificateRejectedForAnUntrustedServer()
    {
        QFile certFile(QStringLiteral(VELQUOR_SERVER_DATA_DIR "/self-signed-cert.pem"));
        QFile keyFile(QStringLiteral(VELQUOR_SERVER_DATA_DIR "/self-signed-key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        QSslServer server;
        server.setSslConfiguration(tls);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));

        ApiHarness h;
        h.pointAt(QStringLiteral("https://127.0.0.1:%1").arg(server.serverPort()));
        auto outcome = watch(h.api.sendHeartbeat({}));
        QVERIFY(waitFor(outcome));
        QCOMPARE(outcome->kind(), RequestFailureKind::certificateRejected);
        QVERIFY(!outcome->failure->response);
    }

    void invalidAddressFailsWithoutSending_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("address without scheme") << "10.0.0.5:8000";
        QTest::newRow("scheme that is not http") << "ftp://127.0.0.1";
        QTest::newRow("garbage") << "http://exa mple:99999";
    }
    void invalidAddressFailsWithoutSending()
    {
        QFETCH(QString, address);
        ApiHarness h;
        h.pointAt(address);
        ApiRequest* request = h.api.sendHeartbeat({});
        auto outcome = watch(request);
        QVERIFY(!outcome->finished()); // delivered from the event loop, after the caller connected
        QVERIFY(waitFor(outcome));
        QCOMPARE(outcome->kind(), RequestFailureKind::other);
        QVERIFY(outcome->failure->message.contains(address));
    }

    // --- Job life

    void cancelEndsTheRequestOnce_data()
    {
        QTest::addColumn<bool>("waitUntilSent");
        QTest::newRow("cancelled while reading the token") << false;
        QTest::newRow("cancelled while waiting for the answer") << true;
    }
    void cancelEndsTheRequestOnce()
    {
        QFETCH(bool, waitUntilSent);
        ApiHarness h;
        h.simulator.setRoute("POST", kHeartbeat, SimulatedResponse::silence());
        ApiRequest* request = h.api.sendHeartbeat({});
        QPointer<ApiRequest> guard(request);
        auto outcome = watch(request);
        if (waitUntilSent)
            QVERIFY(h.waitUntilSent());
        request->cancel();
        QCOMPARE(outcome->finishedCount, 1);
        QCOMPARE(outcome->kind(), RequestFailureKind::cancelled);
        request->cancel();
        processEventsUntilIdle();
        QCOMPARE(outcome->finishedCount, 1);
        QVERIFY(guard.isNull());
        QCOMPARE(h.api.requestsInFlight(), 0);
        QCOMPARE(h.simulator.requests().size(), waitUntilSent ? 1 : 0);
    }

    void finishedRequestsDeleteThemselves()
    {
        ApiHarness h;
        QPointer<ApiRequest> request = h.api.checkForUpdateRequest(1);
        auto outcome = watch(request);
        QCOMPARE(h.api.requestsInFlight(), 1);
        QVERIFY(waitFor(outcome));
        QVERIFY(QTest::qWaitFor([&] { return request.isNull(); }, 1000));
        QCOMPARE(h.api.requestsInFlight(), 0);
    }

    void overlappingRequestsEachGetTheirAnswer()
    {
        ApiHarness h;
        SimulatedResponse slow = SimulatedResponse::json(200, {{"which", "heartbeat"}});
        slow.delayBeforeHeadersMs = 200;
        h.simulator.setRoute("POST", kHeartbeat, slow);
        h.simulator.setRoute("GET", ManagementSimulator::kCheckUpdatePath,
                             SimulatedResponse::json(200, {{"which", "update"}}));
        auto heartbeat = watch(h.api.sendHeartbeat({}));
        auto update = watch(h.api.checkForUpdateRequest(1));
        QVERIFY(waitFor(update));
        QVERIFY(!heartbeat->finished());
        QVERIFY(waitFor(heartbeat));
        QVERIFY(heartbeat->response->body->at("which") == "heartbeat");
        QVERIFY(update->response->body->at("which") == "update");
    }

    // --- Redirects

    void redirectToAnotherOriginIsRefusedAndNeverSeesTheToken_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("otherHost"); // 127.0.0.2, else another port of 127.0.0.1
        QTest::newRow("307 to another host") << 307 << true;
        QTest::newRow("308 to another host") << 308 << true;
        QTest::newRow("302 to another host") << 302 << true;
        QTest::newRow("307 to another port of the same host") << 307 << false;
        QTest::newRow("301 to another port of the same host") << 301 << false;
    }
    void redirectToAnotherOriginIsRefusedAndNeverSeesTheToken()
    {
        QFETCH(int, status);
        QFETCH(bool, otherHost);
        ApiHarness h;
        h.storeToken(QStringLiteral("secret-device-token"));
        ManagementSimulator elsewhere;
        if (otherHost) {
            if (!elsewhere.start(0, QHostAddress(QStringLiteral("127.0.0.2"))))
                QSKIP("127.0.0.2 cannot be bound on this machine");
        } else {
            QVERIFY(elsewhere.start());
        }
        const QString target = elsewhere.url(ManagementSimulator::kPairPath).toString();
        h.simulator.setRoute("POST", ManagementSimulator::kPairPath,
                             SimulatedResponse::redirect(status, target.toUtf8()));

        auto outcome = watch(h.api.pairDevice({{"pairing_code", "SC-DEMO"}}));
        QVERIFY(waitFor(outcome));
        processEventsUntilIdle(); // a hop that Qt followed would have reached the other server first
        QCOMPARE(elsewhere.requests().size(), 0);
        QVERIFY(outcome->failure);
        QCOMPARE(outcome->kind(), RequestFailureKind::other);
        QVERIFY2(outcome->failure->message.contains(QStringLiteral("another origin")),
                 qPrintable(outcome->failure->message));
        QVERIFY(outcome->failure->response);
        QCOMPARE(outcome->failure->response->statusCode, status);
        QCOMPARE(h.simulator.requestCount(ManagementSimulator::kPairPath), 1);
    }

    void redirectWithinTheServerIsFollowedWithItsHeaders_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method"); // of the second hop
        QTest::addColumn<bool>("keepsBody");
        QTest::newRow("307 repeats the POST with its body") << 307 << QByteArray("POST") << true;
        QTest::newRow("308 repeats the POST with its body") << 308 << QByteArray("POST") << true;
        QTest::newRow("303 turns the POST into a GET") << 303 << QByteArray("GET") << false;
        QTest::newRow("302 turns the POST into a GET") << 302 << QByteArray("GET") << false;
    }
    void redirectWithinTheServerIsFollowedWithItsHeaders()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(bool, keepsBody);
        ApiHarness h;
        h.storeToken(QStringLiteral("secret-device-token"));
        const QString moved = QStringLiteral("/api/v1/device/moved");
        h.simulator.setRoute("POST", kHeartbeat, SimulatedResponse::redirect(status, moved.toUtf8()));
        h.simulator.setRoute(method, moved, SimulatedResponse::json(200, {{"success", true}}));

        auto outcome = watch(h.api.sendHeartbeat({{"current_revision", 3}}));
        QVERIFY(waitFor(outcome));
        QVERIFY(outcome->response);
        QCOMPARE(outcome->response->statusCode, 200);
        const QList<RecordedRequest> second = h.simulator.requestsTo(moved);
        QCOMPARE(second.size(), 1);
        QCOMPARE(second.constFirst().method, method);
        QCOMPARE(second.constFirst().header("authorization"), QByteArray("Bearer secret-device-token"));
        QCOMPARE(second.constFirst().header("accept"), QByteArray("application/json"));
        QCOMPARE(second.constFirst().jsonBody().is_object(), keepsBody);
        if (keepsBody)
            QVERIFY(second.constFirst().jsonBody().at("current_revision") == 3);
    }

    void redirectLoopEnds()
    {
        ApiHarness h;
        h.simulator.setRoute("POST", kHeartbeat,
                             SimulatedResponse::redirect(307, "/api/v1/device/heartbeat"));
        auto outcome = watch(h.api.sendHeartbeat({}));
        QVERIFY(waitFor(outcome));
        QCOMPARE(outcome->kind(), RequestFailureKind::other);
        QVERIFY(outcome->failure->message.contains(QStringLiteral("redirects")));
        QCOMPARE(h.simulator.requestCount(kHeartbeat), ApiRequest::kMaxRedirects + 1);
    }

    // --- Connection pool

    void resetConnectionPoolDropsRunningRequests()
    {
        LogCapture log;
        ApiHarness h;
        auto warmup = watch(h.api.checkForUpdateRequest(1));
        QVERIFY(waitFor(warmup));
        QCOMPARE(h.simulator.connectionCount(), 1);

        h.simulator.setRoute("POST", kHeartbeat, SimulatedResponse::silence());
        auto hanging = watch(h.api.sendHeartbeat({}));
        QVERIFY(h.waitUntilSent(2));
        h.api.resetConnectionPool();
        QVERIFY(hanging->finished());
        QCOMPARE(hanging->kind(), RequestFailureKind::connectionFailed);
        QCOMPARE(log.linesContaining(QStringLiteral("[ApiService] Connection pool reset cleanly")).size(), 1);

        const int before = h.simulator.connectionCount();
        auto next = watch(h.api.checkForUpdateRequest(1));
        QVERIFY(waitFor(next));
        QVERIFY(next->response);
        QCOMPARE(h.simulator.connectionCount(), before + 1); // a fresh pool opens a new connection
    }

    void poolPoisoningFailureResetsThePool_data()
    {
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<bool>("resets");
        QTest::newRow("unsolicited response text resets")
            << QByteArray("unsolicited response without request") << true;
        QTest::newRow("same client text resets")
            << QByteArray("using the same HttpClient, are likely to fail") << true;
        QTest::newRow("ordinary server error does not") << QByteArray("Internal Server Error") << false;
    }
    void poolPoisoningFailureResetsThePool()
    {
        QFETCH(QByteArray, reason);
        QFETCH(bool, resets);
        LogCapture log;
        ApiHarness h;
        SimulatedResponse answer = SimulatedResponse::json(500, {{"message", "boom"}});
        answer.reason = reason;
        h.simulator.setRoute("POST", kHeartbeat, answer);
        QSignalSpy resetSpy(&h.api, &ApiService::connectionPoolReset);

        auto failed = watch(h.api.sendHeartbeat({}));
        QVERIFY(waitFor(failed));
        // The caller still gets the failure as it was.
        QCOMPARE(failed->kind(), RequestFailureKind::errorStatus);
        QCOMPARE(failed->failure->response->statusCode, 500);
        QCOMPARE(resetSpy.count(), resets ? 1 : 0);
        QCOMPARE(log.anyContains(QStringLiteral("Connection pool reset cleanly")), resets);

        auto next = watch(h.api.checkForUpdateRequest(1));
        QVERIFY(waitFor(next));
        QCOMPARE(h.simulator.connectionCount(), resets ? 2 : 1);
    }

    void stalePooledConnectionIsReplacedByQt()
    {
        // A response with bytes beyond its Content-Length: Qt drops that connection by itself and the
        // next request gets its own answer over a new one.
        ApiHarness h;
        SimulatedResponse overlong =
            bytesAnswer(200, "application/json", "{}HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]");
        overlong.contentLength = 2;
        overlong.repeat = 1;
        h.simulator.setRoute("GET", ManagementSimulator::kCheckUpdatePath, overlong);
        auto first = watch(h.api.checkForUpdateRequest(1));
        QVERIFY(waitFor(first));
        auto second = watch(h.api.checkForUpdateRequest(1));
        QVERIFY(waitFor(second));
        QVERIFY(second->response && second->response->body->is_object());
        QVERIFY(second->response->body->at("has_update") == false);
    }
};

QTEST_MAIN(TestApiService)
#include "tst_api_service.moc"
