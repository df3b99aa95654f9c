// The download queue behind one long download: the real media cache asks a server on loopback for a
// long download and then for two pictures, as a playlist does, and prints when each picture is cached,
// how far the long download had come by then and when it ends. Prints; asserts nothing.
//
//   bench_cache_queue [--scenario NAME]... [--wait SECONDS] [--port N] [--dir DIR]
//
// Scenarios (all by default): a body without a length that never ends at ~30 MB/s and at ~2 MB/s (a
// shop's line), a 100 MB video with its length at ~2 MB/s, and two 40 MB videos at ~2 MB/s. The
// pictures (1 MB each) come at the scenario's pace too. The server is this program in a second process
// (--serve); it paces every connection on its own, so it does not stand for one shared line: what a
// shared line adds is that downloads running side by side split it.
#include "ManagementSimulator.h"
#include "adapters/SystemClock.h"
#include "cache/CacheFileName.h"
#include "cache/MediaCache.h"
#include "cache/MediaFetch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

// Flushes after each line because the server process writes to a pipe, where the C library holds
// output back in a full buffer. Without the flush the "Listening on" line could stay in that
// buffer, and main() would wait for it until its timeout.
void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Pieces are sent every 4 ms; this many bytes each make the rate.
constexpr int kPieceIntervalMs = 4;
// At 2 MB/s a picture takes 125 pieces of 8000 bytes, about half a second; at 30 MB/s it takes 9
// pieces, under 40 ms. A picture that is cached much later than that has spent the difference
// waiting.
constexpr qint64 kPictureBytes = 1000 * 1000;

// Turns a rate into the size of one piece: bytes per second times the 4 ms interval. 2 MB/s gives
// 2,000,000 * 4 / 1000 = 8000 bytes, and 30 MB/s gives 120,000. Fractions are cut off, so a rate
// below 0.00025 would give a piece of 0 bytes.
int pieceBytes(double megabytesPerSecond)
{
    return static_cast<int>(megabytesPerSecond * 1e6 * kPieceIntervalMs / 1000.0);
}

// One row of the table that both processes read: the server makes its routes from it, run() its
// requests. A download is identified by its position in longBytes, which is also the number in its
// path.
struct Scenario {
    QString name;
    QString description;
    double rate = 0; // MB/s of every answer
    // The long downloads, first in the queue: -1 a body without a length that never ends, else the
    // length of a video.
    QList<qint64> longBytes;
};

// Built on the first call and kept until the process ends, so the returned reference stays valid.
// The two processes share no other description of the routes: a scenario added here is served and
// requested without further changes.
const QList<Scenario>& scenarios()
{
    static const QList<Scenario> all = {
        {QStringLiteral("endless-30"),
         QStringLiteral("a body without a length that never ends, ~30 MB/s"),
         30,
         {-1}},
        {QStringLiteral("endless-2"),
         QStringLiteral("a body without a length that never ends, ~2 MB/s"),
         2,
         {-1}},
        {QStringLiteral("video-2"),
         QStringLiteral("a 100 MB video with its length, ~2 MB/s"),
         2,
         {100 * 1000 * 1000}},
        {QStringLiteral("two-videos-2"),
         QStringLiteral("two 40 MB videos with their length, ~2 MB/s"),
         2,
         {40 * 1000 * 1000, 40 * 1000 * 1000}},
    };
    return all;
}

// The scenario's name is part of the path, so no two scenarios ask for the same URL. Long
// downloads count from 0, as in "/media/two-videos-2-long1.mp4" for the second video; serve() and
// run() must pass the same index.
QString longPath(const Scenario& scenario, int i)
{
    return QStringLiteral("/media/%1-long%2.mp4").arg(scenario.name).arg(i);
}

// Pictures count from 1, unlike the long downloads, so the loops in serve() and run() both go from
// 1 to 2.
QString picturePath(const Scenario& scenario, int i)
{
    return QStringLiteral("/media/%1-p%2.png").arg(scenario.name).arg(i);
}

// --- The server side

int serve(quint16 port)
{
    // Routes are set for the whole table, whatever --scenario says, since main() does not pass
    // that option on to this process. Bodies with a length are built in memory in full, 100 MB for
    // the largest.
    ManagementSimulator simulator;
    for (const Scenario& scenario : scenarios()) {
        const int piece = pieceBytes(scenario.rate);
        for (int i = 0; i < scenario.longBytes.size(); ++i) {
            const qint64 bytes = scenario.longBytes.at(i);
            SimulatedResponse answer = bytes < 0
                                           ? SimulatedResponse::endlessBody("video/mp4")
                                           : SimulatedResponse::raw(200, "video/mp4", QByteArray(bytes, 'v'));
            answer.trickleChunkBytes = piece;
            answer.trickleIntervalMs = kPieceIntervalMs;
            simulator.setRoute("GET", longPath(scenario, i), answer);
        }
        for (int i = 1; i <= 2; ++i) {
            SimulatedResponse picture =
                SimulatedResponse::raw(200, "image/png", QByteArray(kPictureBytes, 'p'));
            picture.trickleChunkBytes = piece;
            picture.trickleIntervalMs = kPieceIntervalMs;
            simulator.setRoute("GET", picturePath(scenario, i), picture);
        }
    }
    if (!simulator.start(port))
        return 1;
    // main() looks for exactly this wording to learn the address, including the port that was
    // picked when 0 was asked for. Change it together with the pattern there.
    say(QStringLiteral("Listening on ") + simulator.baseUrlText());
    // Nothing here quits the loop: the server runs until main() kills it.
    return QCoreApplication::exec();
}

// --- The cache side

struct Watched {
    // What run() knows of one download. endedMs stays empty while it is under way and is set on
    // success and failure alike, so it is cached that tells the two apart. tmpPath is filled in
    // for the long downloads only, whose progress is read from the partial file.
    QString label;
    QString key;
    QString tmpPath;
    std::optional<qint64> endedMs;
    bool cached = false;
    qint64 bytes = 0;
};

// A finished download is measured by its cached file, a failed one by what is left of its partial
// file. QFileInfo gives 0 for a file that does not exist.
qint64 bytesOf(const Watched& watched, const std::optional<QString>& file)
{
    if (file)
        return QFileInfo(*file).size();
    return QFileInfo(watched.tmpPath).size();
}

// Decimal megabytes, in line with the rates and lengths of the scenarios: 1,000,000 bytes print as
// "1.0 MB".
QString mb(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}

QString seconds(qint64 ms)
{
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 2) + QStringLiteral(" s");
}

void run(const Scenario& scenario, const QString& base, const QString& folder, int waitSeconds)
{
    // Declared before the cache, which is constructed with it, so that it is destroyed after the
    // cache.
    SystemClock clock;
    MediaCache::Sources sources;
    sources.serverBaseUrl = [base] { return base; };
    MediaCache cache(clock, sources);
    // The locations come first, then ensureReady(), and only then is directory() asked for below,
    // to work out where the partial files are.
    cache.setStorageLocations({folder + QStringLiteral("/data"), folder + QStringLiteral("/temp")});
    cache.ensureReady();

    QList<Watched> longs;
    QList<Watched> pictures;
    for (int i = 0; i < scenario.longBytes.size(); ++i) {
        const QString key = base + longPath(scenario, i);
        Watched watched;
        watched.label = scenario.longBytes.at(i) < 0 ? QStringLiteral("endless body")
                                                     : QStringLiteral("video %1").arg(i + 1);
        watched.key = key;
        // Rebuilds the path of the partial file from the cache's own naming function. It has to
        // agree with where the cache writes: with another name the sizes would read as 0 and the
        // progress printed would be wrong, without any error.
        watched.tmpPath = cache.directory() + u'/' + cacheFileName(key, false) + QStringLiteral(".tmp");
        longs.append(watched);
    }
    for (int i = 1; i <= 2; ++i) {
        const QString key = base + picturePath(scenario, i);
        Watched watched;
        watched.label = QStringLiteral("p%1.png").arg(i);
        watched.key = key;
        pictures.append(watched);
    }

    say(QStringLiteral("\n%1: %2, then two pictures of 1 MB").arg(scenario.name, scenario.description));
    QElapsedTimer elapsed;
    elapsed.start();
    // Starts one download and notes its end. The callback keeps a reference to the list's element,
    // so both lists are filled completely before the first call; an append afterwards could move
    // the elements. The connection is made once fetchMedia() has returned, so an end signalled
    // during that call would not be seen.
    const auto watch = [&](Watched& watched, bool isImage) {
        QObject::connect(cache.fetchMedia(watched.key, false, isImage), &MediaFetch::finished, &cache,
                         [&watched, &elapsed, &longs](const std::optional<QString>& file) {
                             watched.endedMs = elapsed.elapsed();
                             watched.cached = file.has_value();
                             watched.bytes = bytesOf(watched, file);
                             QString line = QStringLiteral("  %1 %2 after %3")
                                                .arg(watched.label,
                                                     watched.cached ? QStringLiteral("cached")
                                                                    : QStringLiteral("failed"),
                                                     seconds(*watched.endedMs));
                             if (watched.cached)
                                 line += QStringLiteral(" (%1)").arg(mb(watched.bytes));
                             // Shows how far the long downloads had come at this moment. as_const
                             // keeps the loop from detaching the list, which would move the
                             // elements that the callbacks refer to.
                             for (const Watched& other : std::as_const(longs)) {
                                 if (&other != &watched && !other.endedMs)
                                     line += QStringLiteral("; %1 under way, %2 in")
                                                 .arg(other.label, mb(QFileInfo(other.tmpPath).size()));
                             }
                             say(line);
                         });
    };
    // Order matters: the long downloads are requested before the pictures, so that the pictures
    // find them ahead in the queue.
    for (Watched& watched : longs)
        watch(watched, false);
    for (Watched& watched : pictures)
        watch(watched, true);

    // Until every video and both pictures have ended; an endless body is watched a few seconds past the
    // pictures, to see what it does once the queue is done.
    std::optional<qint64> picturesDoneMs;
    // Size of the unfinished long downloads when the second picture ended, the starting point for
    // the rate printed at the end. Each endless scenario has a single long download, so there the
    // sum is that body's size.
    qint64 endlessBytesThen = 0;
    // Asked before every pass of the loop below. The first time both pictures have ended, cached
    // or failed, it also records that moment and the bytes so far; later calls leave them alone.
    const auto allDone = [&] {
        for (const Watched& watched : std::as_const(pictures)) {
            if (!watched.endedMs)
                return false;
        }
        if (!picturesDoneMs) {
            picturesDoneMs = elapsed.elapsed();
            for (const Watched& watched : std::as_const(longs)) {
                if (!watched.endedMs)
                    endlessBytesThen += QFileInfo(watched.tmpPath).size();
            }
        }
        for (int i = 0; i < longs.size(); ++i) {
            if (longs.at(i).endedMs)
                continue;
            // A video with a length holds the run open until it ends. An endless body does so only
            // for 5 seconds past the pictures: with the pictures done at 1200 ms, the run can end
            // from 6200 ms on.
            if (scenario.longBytes.at(i) >= 0 || elapsed.elapsed() < *picturesDoneMs + 5000)
                return false;
        }
        return true;
    };
    // Downloads advance and their callbacks run inside processEvents(), on this thread, so no
    // locking is needed. The time limit counts from the start of the scenario and is tested
    // between passes.
    while (!allDone() && elapsed.elapsed() < waitSeconds * 1000LL)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    for (const Watched& watched : std::as_const(pictures)) {
        if (!watched.endedMs)
            say(QStringLiteral("  %1 not cached after %2 s").arg(watched.label).arg(waitSeconds));
    }
    // Long downloads without an end are reported here: an endless body as expected, a video when
    // the time limit came first.
    for (int i = 0; i < longs.size(); ++i) {
        const Watched& watched = longs.at(i);
        if (watched.endedMs)
            continue;
        const qint64 bytes = QFileInfo(watched.tmpPath).size();
        QString line = QStringLiteral("  %1 still under way after %2: %3 in")
                           .arg(watched.label, seconds(elapsed.elapsed()), mb(bytes));
        // The rate since the pictures ended: 4 MB then and 14 MB five seconds later give 2.0 MB/s.
        // The last condition keeps the divisor above zero.
        if (picturesDoneMs && scenario.longBytes.at(i) < 0 && elapsed.elapsed() > *picturesDoneMs) {
            const double rate = static_cast<double>(bytes - endlessBytesThen) / 1e6 /
                                (static_cast<double>(elapsed.elapsed() - *picturesDoneMs) / 1000.0);
            line += QStringLiteral(", %1 MB/s since the pictures were cached").arg(rate, 0, 'f', 1);
        } else {
            // Counts from the start of the scenario, so time a video spent waiting in the queue
            // lowers its average.
            line +=
                QStringLiteral(", %1 MB/s on average")
                    .arg(static_cast<double>(bytes) / 1e6 / (static_cast<double>(elapsed.elapsed()) / 1000.0),
                         0, 'f', 1);
        }
        say(line);
    }
}

} // namespace

// Plays both roles: with --serve it is the server, otherwise it starts itself again as the server
// and measures. Returns 2 for an unknown scenario and 1 when the folder or the server cannot be
// had. A scenario that runs out of time is only printed and still gives 0.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serveOption(QStringLiteral("serve"),
                                         QStringLiteral("Be the server (internal)."));
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"),
                                            QStringLiteral("Run this scenario (repeatable; all by default)."),
                                            QStringLiteral("name"));
    const QCommandLineOption waitOption(QStringLiteral("wait"),
                                        QStringLiteral("Give up on a scenario after this many seconds."),
                                        QStringLiteral("seconds"), QStringLiteral("90"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port of the server on 127.0.0.1 (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Folder for the cache's files."),
                                       QStringLiteral("dir"), QStringLiteral(VELQUOR_BENCH_DIR));
    parser.addOptions({serveOption, scenarioOption, waitOption, portOption, dirOption});
    parser.addHelpOption();
    parser.process(app);
    const auto port = static_cast<quint16>(parser.value(portOption).toUInt());
    // Branches off before the working folder is made, so the server process creates none.
    if (parser.isSet(serveOption))
        return serve(port);

    QList<Scenario> chosen;
    // Goes through the table, not the options: scenarios run in table order, a name given twice
    // runs once, and an unknown name goes unnoticed as long as another one matches.
    for (const Scenario& scenario : scenarios()) {
        if (!parser.isSet(scenarioOption) || parser.values(scenarioOption).contains(scenario.name))
            chosen.append(scenario);
    }
    if (chosen.isEmpty()) {
        say(QStringLiteral("No such scenario"));
        return 2;
    }
    // Removed with its contents when main() returns. It is declared before the server process and
    // so outlives it.
    QTemporaryDir work(QDir(parser.value(dirOption)).filePath(QStringLiteral("bench-queue-XXXXXX")));
    if (!work.isValid()) {
        say(QStringLiteral("Cannot make a folder in ") + parser.value(dirOption));
        return 1;
    }

    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--serve"), QStringLiteral("--port"), QString::number(port)});
    QString base;
    static const QRegularExpression listening(QStringLiteral("Listening on (http://127\\.0\\.0\\.1:\\d+)"));
    // Each wait lasts up to 20 seconds and also ends when the server exits, for example because
    // its port is taken; base then stays empty.
    while (base.isEmpty() && server.waitForReadyRead(20000)) {
        const auto match = listening.match(QString::fromUtf8(server.readAll()));
        if (match.hasMatch())
            base = match.captured(1);
    }
    if (base.isEmpty()) {
        say(QStringLiteral("The server did not start"));
        return 1;
    }
    say(QStringLiteral("Server %1; the cache's files below %2").arg(base, work.path()));
    // Every scenario gets a folder and a cache of its own, so none finds files or queued downloads
    // of an earlier one.
    for (int i = 0; i < chosen.size(); ++i)
        run(chosen.at(i), base, work.filePath(QStringLiteral("run%1").arg(i)),
            parser.value(waitOption).toInt());

    // The wait lets the process end before its QProcess object is destroyed.
    server.kill();
    server.waitForFinished();
    return 0;
}
