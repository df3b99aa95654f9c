/*
 * Runs PackageDownload against a local HTTP simulator and checks which byte ranges it asks for,
 * what it leaves on disk and how it fails. A test builds a fixture, prepares a route or a partly
 * filled file and calls start(), whose signal handlers copy the outcome into a shared Result.
 * waitFor() then turns the event loop until that Result is marked finished; before that its other
 * fields still hold their defaults. Deadlines run on a manual clock, so a timeout needs no real
 * minute.
 */
#include "ManagementSimulator.h"
#include "ManualClock.h"
#include "update/PackageDownload.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Small enough that a 2500-byte package needs three requests.
constexpr qint64 kPiece = 1000;

// Repeatable content in which a misplaced piece shows: the i / 13 term stretches the pattern to
// 338 bytes, and 1000 is no multiple of that, so a piece written one piece too early or late
// differs from the original.
QByteArray packageBytes(qint64 size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (qint64 i = 0; i < size; ++i)
        bytes.append(char('a' + (i * 7 + i / 13) % 26));
    return bytes;
}

// What a finished download said, copied before it deletes itself.
struct Result {
    bool finished = false;
    bool succeeded = false;
    PackageDownload::Failure failure = PackageDownload::Failure::None;
    QString error;
    int progressSignals = 0;
};

// Must outlive the downloads it starts, because they use its network manager and call back into it
// for the free space.
struct DownloadFixture {
    ManualClock clock;
    ManagementSimulator simulator;
    QNetworkAccessManager network;
    QTemporaryDir folder;
    QString path;
    // The free space the download is told. It is read through a callback at the time of asking, so
    // a test may set it after building the fixture; left empty, no figure is given.
    std::optional<qint64> freeBytes;

    DownloadFixture()
    {
        if (!simulator.start())
            qFatal("simulator did not start");
        // Zero turns off Qt's own transfer timeout, so a slow answer is ended by the deadline on
        // the manual clock and not by the network manager.
        network.setTransferTimeout(0);
        path = folder.filePath(QStringLiteral("update.deb"));
    }

    PackageDownload::Settings settings(std::optional<qint64> expectedSize, bool rangeResume = true)
    {
        PackageDownload::Settings s;
        s.url = simulator.url(QStringLiteral("/files/p.deb"));
        s.path = path;
        s.expectedSize = expectedSize;
        s.rangeResume = rangeResume;
        // Above the 2500 and 3500 byte bodies used here, so an oversized body runs into the
        // expected size first; this limit decides when no size is given.
        s.maxBytes = 4000;
        s.freeSpaceFloorBytes = 500;
        s.freeBytes = [this] { return freeBytes; };
        s.pieceBytes = kPiece;
        s.deadlineMs = 60'000;
        return s;
    }

    // The Result is shared between the handlers and the caller, so it can still be read once the
    // download object is gone.
    std::shared_ptr<Result> start(PackageDownload::Settings s)
    {
        auto result = std::make_shared<Result>();
        auto* download = new PackageDownload(clock, std::move(s));
        // Connected before start(), so signals sent while start() is still running are caught as
        // well.
        QObject::connect(download, &PackageDownload::progressed, download,
                         [result] { ++result->progressSignals; });
        QObject::connect(download, &PackageDownload::finished, download, [result, download] {
            result->finished = true;
            result->succeeded = download->succeeded();
            result->failure = download->failure();
            result->error = download->errorText();
        });
        download->start(network);
        return result;
    }

    static bool waitFor(const std::shared_ptr<Result>& result)
    {
        // Gives up after 10 seconds of real time and returns false; the manual clock has no part
        // in this wait.
        return QTest::qWaitFor([&] { return result->finished; }, 10000);
    }

    [[nodiscard]] QByteArray stored() const
    {
        // A file that can't be opened reads as empty, so comparing with a non-empty package also
        // proves that the file exists.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    [[nodiscard]] QList<QByteArray> ranges() const
    {
        QList<QByteArray> asked;
        // One entry per request, in the simulator's order; a request without a Range header
        // appears as an empty entry.
        for (const RecordedRequest& request : simulator.requestsTo(QStringLiteral("/files/p.deb")))
            asked << request.header("range");
        return asked;
    }
};

} // namespace

class TestPackageDownload : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and data row, and points the standard paths at Qt's test
    // locations instead of the user's own folders.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    void comesInRangedPieces()
    {
        DownloadFixture f;
        const QByteArray bytes = packageBytes(2500);
        f.simulator.addFile(QStringLiteral("/files/p.deb"), bytes);
        const auto result = f.start(f.settings(bytes.size()));
        QVERIFY(f.waitFor(result));
        QVERIFY2(result->succeeded, qPrintable(result->error));
        QCOMPARE(f.stored(), bytes);
        // Range ends are inclusive, and the last one is cut to the known size: 2499, not 2999.
        QCOMPARE(f.ranges(), (QList<QByteArray>{"bytes=0-999", "bytes=1000-1999", "bytes=2000-2499"}));
        // A lower bound of one signal per piece, so finer progress steps don't break the test.
        QVERIFY(result->progressSignals >= 3);
        QVERIFY(!QFile::exists(f.path + QStringLiteral(".part")));
    }

    // What a cut download (or a killed player) left in the spool is kept: only the rest is asked for.
    void goesOnFromWhatTheSpoolHolds_data()
    {
        QTest::addColumn<bool>("sizeKnown");
        QTest::newRow("release names its size") << true;
        QTest::newRow("release names no size") << false;
    }
    void goesOnFromWhatTheSpoolHolds()
    {
        QFETCH(bool, sizeKnown);
        DownloadFixture f;
        const QByteArray bytes = packageBytes(2500);
        f.simulator.addFile(QStringLiteral("/files/p.deb"), bytes);
        QFile partial(f.path);
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write(bytes.left(1200));
        // Closing flushes the 1200 bytes to disk before the download looks at the file.
        partial.close();
        const auto result =
            f.start(f.settings(sizeKnown ? std::optional<qint64>(bytes.size()) : std::nullopt));
        QVERIFY(f.waitFor(result));
        QVERIFY2(result->succeeded, qPrintable(result->error));
        QCOMPARE(f.stored(), bytes);
        // Pieces count from the bytes already held, not from multiples of 1000: 1200 + 1000 - 1 =
        // 2199. The first request is the same whether or not the size is known.
        QCOMPARE(f.ranges().value(0), QByteArray("bytes=1200-2199"));
    }

    void aWholeFileIsNotFetchedAgain()
    {
        DownloadFixture f;
        const QByteArray bytes = packageBytes(2500);
        f.simulator.addFile(QStringLiteral("/files/p.deb"), bytes);
        QFile whole(f.path);
        QVERIFY(whole.open(QIODevice::WriteOnly));
        whole.write(bytes);
        whole.close();
        const auto known = f.start(f.settings(bytes.size()));
        QVERIFY(f.waitFor(known));
        QVERIFY(known->succeeded);
        // With 2500 of 2500 bytes on disk the download finishes without asking the server at all.
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/files/p.deb")), 0);
        // Without a size the server is asked past the end and says there is nothing more.
        const auto unknown = f.start(f.settings(std::nullopt));
        QVERIFY(f.waitFor(unknown));
        QVERIFY2(unknown->succeeded, qPrintable(unknown->error));
        QCOMPARE(f.stored(), bytes);
    }

    void aServerThatIgnoresRangesSendsTheWholeBody()
    {
        DownloadFixture f;
        const QByteArray bytes = packageBytes(2500);
        // Answers 200 with all 2500 bytes whatever range was asked for, where a ranged answer
        // would be a 206.
        f.simulator.setRouteHandler("GET", QStringLiteral("/files/p.deb"), [bytes](const RecordedRequest&) {
            return SimulatedResponse::raw(200, "application/octet-stream", bytes);
        });
        const auto result = f.start(f.settings(bytes.size()));
        QVERIFY(f.waitFor(result));
        QVERIFY2(result->succeeded, qPrintable(result->error));
        QCOMPARE(f.stored(), bytes);
        QCOMPARE(f.ranges().constLast(), QByteArray()); // the last request asked for no range
    }

    // A hostile or broken server: each ends as a failure of its kind, with nothing left in the spool
    // (a network failure keeps what arrived, for the next attempt).
    void hostileServers_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("failure");
        QTest::newRow("more than the release's size")
            << QByteArray("long") << int(PackageDownload::Failure::TooLarge);
        QTest::newRow("a body that never ends, no size named")
            << QByteArray("endless") << int(PackageDownload::Failure::TooLarge);
        QTest::newRow("a disk at its floor") << QByteArray("full") << int(PackageDownload::Failure::NoSpace);
        QTest::newRow("a trickle past the deadline")
            << QByteArray("trickle") << int(PackageDownload::Failure::TimedOut);
        QTest::newRow("not found") << QByteArray("missing") << int(PackageDownload::Failure::Network);
    }
    void hostileServers()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, failure);
        DownloadFixture f;
        // The size most rows expect; the endless row clears it so that the overall byte limit has
        // to stop the body.
        std::optional<qint64> size = 2500;
        const QString path = QStringLiteral("/files/p.deb");
        // 3500 bytes exceed the expected 2500 but stay below the limit of 4000, so the release's
        // size is what is broken. The "missing" kind has no branch here: without a route the
        // simulator has nothing to serve.
        if (kind == "long") {
            const QByteArray bytes = packageBytes(3500);
            f.simulator.setRouteHandler("GET", path, [bytes](const RecordedRequest&) {
                return SimulatedResponse::raw(200, "application/octet-stream", bytes);
            });
        } else if (kind == "endless") {
            size.reset();
            f.simulator.setRoute("GET", path, SimulatedResponse::endlessBody("application/octet-stream"));
        } else if (kind == "full") {
            f.simulator.addFile(path, packageBytes(2500));
            // 1100 free less the floor of 500 leaves 600 bytes, and a piece is 1000.
            f.freeBytes = 500 + 600; // room for less than one piece above the floor
        } else if (kind == "trickle") {
            SimulatedResponse slow =
                SimulatedResponse::raw(200, "application/octet-stream", packageBytes(1000));
            // One byte per 200 ms would take 200 seconds for 1000 bytes, far longer than waitFor()
            // allows, so the body can't end before the deadline does.
            slow.trickleChunkBytes = 1;
            slow.trickleIntervalMs = 200;
            f.simulator.setRoute("GET", path, slow);
        }
        const auto result = f.start(f.settings(size));
        if (kind == "trickle") {
            // The clock moves only once the request has reached the server, so the deadline
            // strikes a running transfer. The step equals deadlineMs exactly.
            QTRY_VERIFY(f.simulator.requestCount(path) == 1);
            f.clock.advanceBy(60'000);
        }
        QVERIFY(f.waitFor(result));
        QVERIFY(!result->succeeded);
        QCOMPARE(int(result->failure), failure);
        QVERIFY(!result->error.isEmpty());
        // Bytes of a body that proved too large are no use to a later attempt, so the file has to
        // be gone.
        if (failure == int(PackageDownload::Failure::TooLarge))
            QVERIFY(!QFile::exists(f.path));
        QVERIFY(!QFile::exists(f.path + QStringLiteral(".part")));
    }
};

QTEST_GUILESS_MAIN(TestPackageDownload)
#include "tst_package_download.moc"
