/*
 * Tests the simulated management server that other tests and a benchmark talk to, by sending it
 * real HTTP requests over the loopback interface. A test that needs the simulator makes its own,
 * starts it, scripts its routes, files or state, and then compares what arrives at the client with
 * what the simulator recorded. Client and simulator share one thread, so every wait has to run the
 * event loop; a blocking wait would keep the simulator from answering. The helpers that offer a
 * release, install sample content and hold a closed port are tested here as well.
 */
#include "ClosedPort.h"
#include "ManagementSimulator.h"
#include "ReleaseOffer.h"
#include "SampleContent.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using nlohmann::ordered_json;

namespace {

// What a test compares of one answer. A default Answer, with status 0, is also what the fetch
// functions return when they time out, so a missing answer fails a status check instead of hanging
// the test.
struct Answer {
    int status = 0;
    QByteArray contentType;
    QByteArray contentRange;
    QByteArray acceptRanges;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// One plain request through Qt's client; the simulator is what is under test here.
Answer fetch(QNetworkAccessManager& network, const QUrl& url, const QByteArray& method = "GET",
             const QByteArray& body = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {})
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    // qWaitFor runs the event loop, in which the simulator reads the request and writes its
    // answer. After 5 s the unique_ptr drops the unfinished reply.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000))
        return {};
    Answer answer;
    // The attribute is invalid when no status line came, and toInt() then gives 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->rawHeader("Content-Type");
    answer.contentRange = reply->rawHeader("Content-Range");
    answer.acceptRanges = reply->rawHeader("Accept-Ranges");
    answer.body = reply->readAll();
    // HTTP statuses of 400 and above also set an error, so a test that expects one compares the
    // status.
    answer.error = reply->error();
    return answer;
}

// The request line exactly as given, so no client tidies the path first. The simulator runs on this
// thread, so the socket is driven by the event loop, never by blocking waits.
Answer fetchRaw(quint16 port, const QByteArray& target)
{
    QTcpSocket socket;
    QByteArray received;
    // The answer may come in several parts, so they are gathered here until the connection ends.
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return {};
    // "Connection: close" makes the end of the connection mark the end of the answer, so neither a
    // length nor chunks need parsing. The target goes in unchanged, with its dots and percent
    // signs.
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
        return {};
    Answer answer;
    // In "HTTP/1.1 404 Not Found" the version takes characters 0 to 7 and a space is at 8, so the
    // three digits start at 9.
    answer.status = received.mid(9, 3).toInt();
    // The body starts after the empty line that ends the headers, four characters past where
    // "\r\n\r\n" is found.
    answer.body = received.mid(received.indexOf("\r\n\r\n") + 4);
    return answer;
}

} // namespace

class TestManagementSimulator : public QObject {
    Q_OBJECT

private slots:
    void servesFilesWithTheirContentTypes_data()
    {
        // QTest stores a bare string literal in a row as a QString, which suits this column; the
        // content types need an explicit QByteArray to match theirs.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("png in memory") << "/media/a.png" << QByteArray("image/png");
        // The upper-case suffix must be recognised like a lower-case one.
        QTest::newRow("jpeg in memory") << "/media/b.JPG" << QByteArray("image/jpeg");
        QTest::newRow("video from the media directory") << "/media/clip.mp4" << QByteArray("video/mp4");
        QTest::newRow("file in a subdirectory")
            << "/media/sub/page.html" << QByteArray("text/html; charset=utf-8");
    }
    void servesFilesWithTheirContentTypes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QTemporaryDir media;
        QDir(media.path()).mkpath(QStringLiteral("sub"));
        // Both files go to disk for every row, though a row asks for just one path. Each QFile is
        // closed at the end of its turn, so its bytes are written out before the simulator reads
        // them.
        for (const QString& name : {QStringLiteral("clip.mp4"), QStringLiteral("sub/page.html")}) {
            QFile file(media.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The contents are plain text whatever the suffix, so the expected types can only come
            // from the file's name.
            file.write("bytes of " + name.toUtf8());
        }
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        simulator.setMediaDirectory(media.path());
        // Files added by path are served from memory next to those of the media directory, under
        // the same "/media/" prefix.
        simulator.addFile(QStringLiteral("/media/a.png"), "png bytes");
        simulator.addFile(QStringLiteral("/media/b.JPG"), "jpeg bytes");
        QNetworkAccessManager network;
        const Answer answer = fetch(network, simulator.url(path));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, contentType);
        QVERIFY(!answer.body.isEmpty());
    }

    void keepsFilesInsideTheMediaDirectory_data()
    {
        QTest::addColumn<QByteArray>("target");
        // Plain and percent-encoded dots must end the same way, so the path has to be checked
        // after decoding. The link has no dots at all and is caught only if its target is looked
        // at.
        QTest::newRow("dot dot") << QByteArray("/media/../outside.txt");
        QTest::newRow("encoded dot dot") << QByteArray("/media/%2e%2e/outside.txt");
        QTest::newRow("link that points out") << QByteArray("/media/link.txt");
        QTest::newRow("the directory itself") << QByteArray("/media/");
    }
    void keepsFilesInsideTheMediaDirectory()
    {
        QFETCH(QByteArray, target);
        QTemporaryDir root;
        // The served directory lies one level below the temporary root, so "/media/../outside.txt"
        // names a file that really exists. Without it a 404 would prove nothing.
        QDir(root.path()).mkpath(QStringLiteral("media"));
        QFile outside(root.filePath(QStringLiteral("outside.txt")));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("secret");
        // Closing writes the text out, so that a wrongly served file would contain the word looked
        // for below.
        outside.close();
        QFile::link(outside.fileName(), root.filePath(QStringLiteral("media/link.txt")));
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        simulator.setMediaDirectory(root.filePath(QStringLiteral("media")));
        const Answer answer = fetchRaw(simulator.port(), target);
        QCOMPARE(answer.status, 404);
        // The status alone would not show a refusal that still carries the file's contents.
        QVERIFY(!answer.body.contains("secret"));
    }

    void answersRanges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<bool>("rangesAnswered");
        QTest::addColumn<QByteArray>("acceptRanges");
        // The file holds ten bytes, the digits 0 to 9, so each digit is its own offset. Both ends
        // of a range count: 0-3 is four bytes, and the number after the slash is the whole size.
        QTest::newRow("first bytes") << QByteArray("bytes=0-3") << 206 << QByteArray("0123")
                                     << QByteArray("bytes 0-3/10") << true << QByteArray("bytes");
        QTest::newRow("from an offset to the end")
            << QByteArray("bytes=6-") << 206 << QByteArray("6789") << QByteArray("bytes 6-9/10") << true
            << QByteArray("bytes");
        // A range without a start counts from the end: the last 2 of 10 bytes are 8 and 9.
        QTest::newRow("the last bytes") << QByteArray("bytes=-2") << 206 << QByteArray("89")
                                        << QByteArray("bytes 8-9/10") << true << QByteArray("bytes");
        QTest::newRow("end past the size is cut")
            << QByteArray("bytes=8-99") << 206 << QByteArray("89") << QByteArray("bytes 8-9/10") << true
            << QByteArray("bytes");
        // The last byte is at offset 9, so 10 is the first start that cannot be met. The answer is
        // a 416 that names only the size, with no body and no Accept-Ranges.
        QTest::newRow("start past the size") << QByteArray("bytes=10-") << 416 << QByteArray()
                                             << QByteArray("bytes */10") << true << QByteArray();
        QTest::newRow("no range gives it all")
            << QByteArray() << 200 << QByteArray("0123456789") << QByteArray() << true << QByteArray("bytes");
        // With ranges turned off the request's header is ignored: a plain 200 with all ten bytes,
        // and no Accept-Ranges.
        QTest::newRow("a server that cannot seek sends it all")
            << QByteArray("bytes=6-") << 200 << QByteArray("0123456789") << QByteArray() << false
            << QByteArray();
    }
    void answersRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        QFETCH(bool, rangesAnswered);
        QFETCH(QByteArray, acceptRanges);
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        simulator.setRangeRequests(rangesAnswered);
        simulator.addFile(QStringLiteral("/media/v.mp4"), "0123456789");
        QNetworkAccessManager network;
        QList<QPair<QByteArray, QByteArray>> headers;
        // An empty range stands for a request without the header, not for a header with an empty
        // value.
        if (!range.isEmpty())
            headers.append({QByteArray("Range"), range});
        const Answer answer =
            fetch(network, simulator.url(QStringLiteral("/media/v.mp4")), "GET", {}, headers);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body, body);
        QCOMPARE(answer.contentRange, contentRange);
        QCOMPARE(answer.acceptRanges, acceptRanges);
    }

    void scriptedRoutesRunOutAndQueue()
    {
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        const QString path = ManagementSimulator::kCheckUpdatePath;
        SimulatedResponse twice = SimulatedResponse::json(503, {{"n", 1}});
        // `repeat` counts how many requests a response answers before the next one in the queue
        // takes over.
        twice.repeat = 2;
        simulator.setRoute("GET", path, twice);
        SimulatedResponse once = SimulatedResponse::json(500, {{"n", 2}});
        once.repeat = 1;
        // appendRoute queues behind what setRoute put there, so the 500 waits until both 503s are
        // used up.
        simulator.appendRoute("GET", path, once);
        QNetworkAccessManager network;
        QList<int> statuses;
        for (int i = 0; i < 4; ++i)
            statuses << fetch(network, simulator.url(path)).status;
        // The fourth request finds the script used up and gets the simulator's own answer for this
        // path, a 200 even without a token.
        QCOMPARE(statuses, (QList<int>{503, 503, 500, 200}));

        // A handler works out its answer from the request. The route is set without a query and
        // still matches "/echo?x=!"; the body "hi" and the value "!" together give "hi!".
        simulator.setRouteHandler("POST", QStringLiteral("/echo"), [](const RecordedRequest& request) {
            return SimulatedResponse::raw(201, "text/plain",
                                          request.body + request.query.queryItemValue(u"x"_qs).toUtf8());
        });
        const Answer echo = fetch(network, simulator.url(QStringLiteral("/echo?x=!")), "POST", "hi");
        QCOMPARE(echo.status, 201);
        QCOMPARE(echo.body, QByteArray("hi!"));
    }

    void heldAnswerGoesOutPieceByPieceOnRelease()
    {
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        const QString path = QStringLiteral("/held");
        SimulatedResponse held = SimulatedResponse::raw(200, "text/plain", "abcdefgh");
        // Eight bytes in pieces of three go out as "abc", "def" and "gh", so it takes three
        // releases to complete the answer.
        held.trickleChunkBytes = 3;
        held.held = true;
        simulator.setRoute("GET", path, held);
        QTcpSocket socket;
        QByteArray received;
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, simulator.port());
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        socket.write("GET /held HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // The request has to reach the simulator before anything can be released, and only the
        // event loop run by this wait lets it arrive.
        QTRY_COMPARE(simulator.requestCount(path), 1);
        QCOMPARE(simulator.waitingConnectionCount(), 1);
        QCOMPARE(received, QByteArray()); // nothing before the first release

        // What has been received by the end of each release: the pieces add up, since `received`
        // is never cleared.
        const QList<QByteArray> bodies = {"abc", "abcdef", "abcdefgh"};
        for (const QByteArray& body : bodies) {
            // The result is the number of connections that were sent a piece, here the single one
            // that waits.
            QCOMPARE(simulator.releasePiece(), 1);
            // endsWith, because the status line and headers stand before the body. The wait is
            // needed since the piece still has to travel through the socket.
            QTRY_VERIFY(received.endsWith(body));
        }
        QVERIFY(received.startsWith("HTTP/1.1 200 OK\r\n"));
        QCOMPARE(simulator.releasePiece(), 0); // the answer is complete
        // An answer that has gone out whole no longer counts as waiting, though the client has not
        // closed its socket.
        QCOMPARE(simulator.waitingConnectionCount(), 0);
    }

    // A release offered as a company's server would: the check and the heartbeats name it, the file is
    // served with ranges, and the command goes once the display reports how the operation ended.
    void offersAReleaseUntilItIsReported()
    {
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        QNetworkAccessManager network;
        ReleaseOffer::Release release;
        // Large enough to ask for a part from the middle, and of a known size to compare with the
        // command.
        release.bytes = QByteArray(5000, 'r');
        release.fileName = QStringLiteral("velquor_1.0.0-6_amd64.deb");
        release.versionName = QStringLiteral("1.0.0");
        release.versionCode = 6;
        release.operationId = 1006;
        // Making the offer is enough to change the simulator's answers; no further call is needed
        // before the first heartbeat.
        ReleaseOffer offer(simulator, release);
        const QUrl heartbeat = simulator.url(ManagementSimulator::kHeartbeatPath);
        // The heartbeat and the progress reports carry the issued token. The download below is
        // asked for without it.
        const QList<QPair<QByteArray, QByteArray>> auth = {
            {"Authorization", "Bearer " + simulator.issuedToken().toUtf8()},
            {"Content-Type", "application/json"}};
        // Each call sends a new heartbeat, so it shows what the server offers at that moment.
        // Without an "ota_update" in the data it returns a null value, which is how the withdrawal
        // is seen at the end.
        const auto command = [&] {
            const Answer answer = fetch(network, heartbeat, "POST", "{}", auth);
            return nlohmann::ordered_json::parse(answer.body.toStdString(), nullptr, false)["data"].value(
                "ota_update", nlohmann::ordered_json());
        };
        const nlohmann::ordered_json sent = command();
        QCOMPARE(sent.value("version_code", 0), 6);
        QCOMPARE(sent.value("file_size_bytes", 0), 5000);
        // A SHA-256 is 32 bytes, written as 64 hexadecimal digits.
        QCOMPARE(sent.value("sha256", std::string()).size(), size_t(64));
        // Both ends count, so 1000-1999 is exactly 1000 bytes.
        const Answer piece =
            fetch(network, simulator.url(offer.downloadPath()), "GET", {}, {{"Range", "bytes=1000-1999"}});
        QCOMPARE(piece.status, 206);
        QCOMPARE(piece.body.size(), 1000);
        // Progress does not end it; "failed" or "completed" of this operation does.
        fetch(network, simulator.url(ManagementSimulator::kOtaProgressPath), "POST",
              R"({"stage":"downloading","operation_id":1006})", auth);
        // The offer must still stand after "downloading", or a display that asks again in
        // mid-download would lose its command.
        QVERIFY(command().is_object());
        fetch(network, simulator.url(ManagementSimulator::kOtaProgressPath), "POST",
              R"({"stage":"completed","operation_id":1006})", auth);
        // Both sides are checked: the offer knows that it has ended, and the next heartbeat no
        // longer carries the command.
        QVERIFY(offer.isWithdrawn());
        QVERIFY(command().is_null());
    }

    void closedPortRefusesAndCannotBeTaken()
    {
        // Holds a port on which nothing answers, so that a test can rely on a refused connection
        // for as long as this object lives.
        const ClosedPort closed;
        QVERIFY(closed.port() != 0);
        QTcpServer other;
        // Another server must not be able to listen there, or a connection meant to fail could
        // suddenly succeed.
        QVERIFY(!other.listen(QHostAddress::LocalHost, closed.port()));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, closed.port());
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        // The unconnected state alone could have other causes; the error shows that the connection
        // was refused.
        QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
    }

    void recordsEveryRequest()
    {
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        // One manager for both requests, since it is the manager that keeps the connection open
        // and uses it again.
        QNetworkAccessManager network;
        (void)fetch(network, simulator.url(QStringLiteral("/api/v1/device/sync?revision=3")), "GET", {},
                    {{QByteArray("X-Device-UUID"), QByteArray("u-1")}});
        (void)fetch(network, simulator.url(ManagementSimulator::kPairPath), "POST", R"({"pairing_code":"X"})",
                    {{QByteArray("Content-Type"), QByteArray("application/json")}});
        const QList<RecordedRequest> all = simulator.requests();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).method, QByteArray("GET"));
        // The path is recorded without its query, so it can be compared with the constant; the
        // revision is looked up separately.
        QCOMPARE(all.at(0).path, ManagementSimulator::kSyncPath);
        QCOMPARE(all.at(0).query.queryItemValue(QStringLiteral("revision")), QStringLiteral("3"));
        // The header was sent as "X-Device-UUID" and is found by its lower-case name.
        QCOMPARE(all.at(0).header("x-device-uuid"), QByteArray("u-1"));
        QVERIFY(all.at(1).jsonBody() == ordered_json({{"pairing_code", "X"}}));
        QCOMPARE(simulator.requestsTo(ManagementSimulator::kPairPath).size(), 1);
        // Both went over one kept-alive connection.
        QCOMPARE(all.at(0).connectionId, all.at(1).connectionId);
        // Two requests but one connection: the simulator counts connections, not requests.
        QCOMPARE(simulator.connectionCount(), 1);
        simulator.clearRequests();
        QVERIFY(simulator.requests().isEmpty());
    }

    // A synchronised group for the benchmark and the player's tests: the configuration names the group
    // and its reference, and the heartbeat and sync answers tell the server's time as they go out.
    void servesASynchronisedGroupAndItsTime()
    {
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        simulator.setRequireToken(false);
        simulator.setConfiguration({{"screen", {{"revision", 1}}}}, 1);
        simulator.joinSyncGroup(1'718'000'000'000);
        // 123'456 ms after the group's reference, so the two times cannot be mistaken for each
        // other in the answer.
        qint64 now = 1'718'000'123'456;
        // The clock reads `now` by reference whenever it is asked, so changing the variable moves
        // the server's time.
        simulator.setServerClock([&now] { return now; });
        QNetworkAccessManager network;
        const Answer sync = fetch(network, simulator.url(ManagementSimulator::kSyncPath));
        const ordered_json data = ordered_json::parse(sync.body.toStdString())["data"];
        QCOMPARE(data["server_timestamp_ms"].get<qint64>(), now);
        const ordered_json& group = data["configuration"]["sync_group"];
        QVERIFY(group["is_synchronized"].get<bool>());
        QCOMPARE(group["sync_reference_timestamp"].get<qint64>(), 1'718'000'000'000);
        // The time stands twice in a sync answer, beside the configuration and inside the group,
        // and both must come from the same clock.
        QCOMPARE(group["server_timestamp_ms"].get<qint64>(), now);

        // An answer that repeated the time of the sync would now be 5 s behind and fail.
        now += 5'000;
        const Answer beat = fetch(network, simulator.url(ManagementSimulator::kHeartbeatPath), "POST", "{}",
                                  {{QByteArray("Content-Type"), QByteArray("application/json")}});
        QCOMPARE(ordered_json::parse(beat.body.toStdString())["data"]["server_timestamp_ms"].get<qint64>(),
                 now);

        // A screen outside any group hears no time.
        ManagementSimulator plain;
        QVERIFY(plain.start());
        // Without this the heartbeat would be refused with 401 for want of a token, and the check
        // would not see a normal answer.
        plain.setRequireToken(false);
        const Answer plainBeat = fetch(network, plain.url(ManagementSimulator::kHeartbeatPath), "POST", "{}",
                                       {{QByteArray("Content-Type"), QByteArray("application/json")}});
        // The key itself must be absent; a null value would not do.
        QVERIFY(!ordered_json::parse(plainBeat.body.toStdString())["data"].contains("server_timestamp_ms"));
    }

    // The answer times a benchmark reads: one report per answer that went out whole, with its status,
    // and the delay of a slow answer inside them; an answer that never comes reports nothing.
    void reportsEveryAnswerWithItsTimes()
    {
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        SimulatedResponse slow = SimulatedResponse::json(503, {{"message", "busy"}});
        slow.delayBeforeHeadersMs = 120;
        // A scripted route answers before the token is looked at: the heartbeat below sends none
        // and still gets this 503, not a 401.
        simulator.setRoute("POST", ManagementSimulator::kHeartbeatPath, slow);
        // This route takes the request and never answers, to show that receiving alone makes no
        // report.
        simulator.setRoute("GET", ManagementSimulator::kUnpairPath, SimulatedResponse::silence());
        struct Report {
            QString path;
            int status;
            qint64 receivedNs;
            qint64 answeredNs;
        };
        QList<Report> reports;
        connect(&simulator, &ManagementSimulator::requestAnswered, this,
                [&](const RecordedRequest& request, int status, qint64 receivedNs, qint64 answeredNs) {
                    reports.append({request.path, status, receivedNs, answeredNs});
                });
        QNetworkAccessManager network;
        (void)fetch(network, simulator.url(QStringLiteral("/api/v1/device/sync?revision=0")));
        (void)fetch(network, simulator.url(ManagementSimulator::kHeartbeatPath), "POST", "{}");
        // Sent without fetch(), which would wait its full 5 s for an answer that never comes.
        QNetworkRequest silent(simulator.url(ManagementSimulator::kUnpairPath));
        std::unique_ptr<QNetworkReply> never(network.get(silent));
        // First make sure that the request has arrived, then give a wrong report 50 ms to show up.
        // Without both waits the count below could pass too early.
        QTRY_COMPARE(simulator.requestCount(ManagementSimulator::kUnpairPath), 1);
        QTest::qWait(50);

        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports.at(0).path, ManagementSimulator::kSyncPath);
        // A refused request is reported like any other, as long as its answer went out.
        QCOMPARE(reports.at(0).status, 401); // no token
        QCOMPARE(reports.at(1).path, ManagementSimulator::kHeartbeatPath);
        QCOMPARE(reports.at(1).status, 503);
        QVERIFY(reports.at(0).receivedNs <= reports.at(0).answeredNs);
        // fetch() waits for each answer, so the second request arrives only after the first was
        // answered, and the reports keep that order.
        QVERIFY(reports.at(0).answeredNs <= reports.at(1).receivedNs);
        // The times are in nanoseconds: the 120 ms delay is 120'000'000 ns, and it lies between
        // receiving and answering.
        QVERIFY(reports.at(1).answeredNs - reports.at(1).receivedNs >= 120'000'000);
    }

    void guardsTheDeviceRoutes_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("deviceKnown");
        QTest::addColumn<int>("status");
        QTest::newRow("without token") << false << true << 401;
        QTest::newRow("with the issued token") << true << true << 200;
        // The token is valid here, so the 404 comes from the removed device alone and differs from
        // the 401 of a missing token.
        QTest::newRow("device removed") << true << false << 404;
    }
    void guardsTheDeviceRoutes()
    {
        QFETCH(bool, withToken);
        QFETCH(bool, deviceKnown);
        QFETCH(int, status);
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        simulator.setDeviceKnown(deviceKnown);
        // Set for every row, though only an accepted heartbeat shows these values.
        simulator.setNeedsSync(true);
        simulator.setRevision(7);
        simulator.setOtaUpdate(ordered_json{{"operation_id", 5}});
        QList<QPair<QByteArray, QByteArray>> headers{
            {QByteArray("Content-Type"), QByteArray("application/json")}};
        if (withToken)
            headers.append({QByteArray("Authorization"), "Bearer " + simulator.issuedToken().toUtf8()});
        QNetworkAccessManager network;
        const Answer answer =
            fetch(network, simulator.url(ManagementSimulator::kHeartbeatPath), "POST", "{}", headers);
        QCOMPARE(answer.status, status);
        // Only the accepted request carries the data, so only there is it checked that the flag,
        // the revision and the update set above come back.
        if (status == 200) {
            const auto body = ordered_json::parse(answer.body.toStdString());
            QVERIFY(body["data"]["server_revision"] == 7);
            QVERIFY(body["data"]["needs_sync"] == true);
            QVERIFY(body["data"]["ota_update"]["operation_id"] == 5);
        }
    }

    void sampleContentDescribesWhatItServes()
    {
        QTemporaryDir media;
        QFile video(media.filePath(SampleContent::kVideoFileName));
        QVERIFY(video.open(QIODevice::WriteOnly));
        // The video has to exist on disk for the simulator to serve it, but nothing here plays it,
        // so any bytes will do.
        video.write("not really a video");
        video.close();
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        const QStringList served = SampleContent::install(simulator, media.path(), 3);
        QCOMPARE(served.size(), 5); // three pictures, the web page, the video
        // The sync and the file requests below are sent without a token.
        simulator.setRequireToken(false);
        QNetworkAccessManager network;
        const Answer sync = fetch(network, simulator.url(ManagementSimulator::kSyncPath));
        const auto body = ordered_json::parse(sync.body.toStdString());
        QVERIFY(body["data"]["revision"] == 3);
        const auto& items = body["data"]["configuration"]["playlist"]["items"];
        // Three pictures, the video, the web page, the HTML item, the split screen, the announcement.
        QCOMPARE(static_cast<int>(items.size()), 8);
        QVERIFY(items.back()["type"] == "announcement");
        // Counted from 0 in the order above: pictures 0 to 2, video 3, web page 4, HTML item 5,
        // split screen 6, announcement 7. A new item in front of the split screen moves this
        // index.
        const auto& zones = items[6]["custom_content"]["zones"];
        QCOMPARE(static_cast<int>(zones.size()), 4);
        // One zone plays the same video by its path on the server, so the name in the playlist and
        // the file on disk have to agree.
        QVERIFY(zones[1]["url"] == "/media/" + SampleContent::kVideoFileName.toStdString());
        // Every path that install() returned must really be served, or a player would be sent to
        // content that is not there.
        for (const QString& path : served) {
            const Answer file = fetch(network, simulator.url(path));
            QCOMPARE(file.status, 200);
            QVERIFY(file.contentType.startsWith("image/") || file.contentType == "video/mp4" ||
                    file.contentType.startsWith("text/html"));
        }
        const Answer picture = fetch(network, simulator.url(served.first()));
        // A PNG file starts with the byte 0x89 and the letters PNG. The escape ends before the P,
        // which is not a hexadecimal digit.
        QVERIFY(picture.body.startsWith("\x89PNG"));
    }
};

// The macro makes the application object that the sockets, the network manager and the waits above
// need for their event loop.
QTEST_MAIN(TestManagementSimulator)
#include "tst_management_simulator.moc"
