// Downloads a 200 MB file from the simulator on loopback through the media cache and with `curl -o`
// into the same folder, and prints the throughput of both and how much the cache's process grew in
// memory while it downloaded (streaming to disk keeps that flat). Prints; asserts nothing.
//
//   bench_cache_download [--megabytes N] [--runs N] [--dir DIR]
#include "adapters/SystemClock.h"
#include "cache/MediaCache.h"
#include "cache/MediaFetch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Flushes each line, so progress shows at once even when the output goes to a pipe.
void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// A line of /proc/self/status in kB, e.g. "VmRSS".
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the match cover the whole field name, not just the start of a longer one.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        // "VmRSS:   51200 kB" loses its prefix and outer blanks, and the first word gives 51200.
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets the kernel's peak-RSS mark, so VmHWM afterwards is the peak of what follows.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If this cannot be opened the old mark stays, and VmHWM may report a peak from before the
    // download.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// In MiB: 209715200 bytes in 500 ms give 400.0. A time of zero or less gives 0.0, which also
// covers the -1 of a failed curl.
double mbPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? static_cast<double>(bytes) / 1048576.0 / (static_cast<double>(ms) / 1000.0) : 0.0;
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values: 1, 2, 3,
// 4 gives 3. An empty list gives 0.0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// One download through the cache. When `ok` is false, `bytes` is 0 and `ms` is the time until the
// failure.
struct CacheRun {
    qint64 ms = 0;
    qint64 bytes = 0;
    qint64 baselineKiB = 0;
    qint64 peakKiB = 0;
    bool ok = false;
};

// Builds a new cache on `folder`, downloads `url` and turns the event loop until the fetch reports
// its end, sampling memory meanwhile.
CacheRun runCache(const QString& folder, const QString& base, const QString& url)
{
    SystemClock clock;
    MediaCache::Sources sources;
    sources.serverBaseUrl = [base] { return base; };
    MediaCache cache(clock, sources);
    cache.setStorageLocations({folder + QStringLiteral("/data"), folder + QStringLiteral("/temp")});
    cache.ensureReady();

    CacheRun run;
    resetPeak();
    // Read after the cache is set up, so the growth covers the download and not the setup.
    run.baselineKiB = statusKiB("VmRSS");
    qint64 sampledPeak = run.baselineKiB;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&sampledPeak] { sampledPeak = std::max(sampledPeak, statusKiB("VmRSS")); });
    sampler.start(20);

    QElapsedTimer elapsed;
    elapsed.start();
    bool done = false;
    MediaFetch* fetch = cache.fetchMedia(url);
    // Nothing else ends the loop below, so this must be connected before the signal is sent. The
    // captured locals stay alive because the function waits for `done`.
    QObject::connect(fetch, &MediaFetch::finished, [&](const std::optional<QString>& file) {
        run.ms = elapsed.elapsed();
        run.ok = file.has_value();
        run.bytes = file ? QFileInfo(*file).size() : 0;
        done = true;
    });
    // Delivers the network events, the sampler and the finished signal. It sleeps between events
    // instead of spinning, and the 20 ms sampler keeps waking it.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    sampler.stop();
    const qint64 hwm = statusKiB("VmHWM");
    // The samples still give a peak when VmHWM cannot be read and comes back as -1.
    run.peakKiB = std::max(sampledPeak, hwm);
    return run;
}

// Times curl as a whole process, start included. With `sync` the time also covers flushing the
// file to disk, which is the fairer match for a cache that syncs its file.
qint64 runCurl(const QString& url, const QString& output, bool sync)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // execute() gives a negative number when the program cannot start or crashes, so this test
    // catches those as well as curl's own error codes.
    if (QProcess::execute(QStringLiteral("curl"),
                          {QStringLiteral("-s"), QStringLiteral("-o"), output, url}) != 0)
        return -1;
    if (sync && QProcess::execute(QStringLiteral("sync"), {output}) != 0)
        return -1;
    return elapsed.elapsed();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption sizeOption(QStringLiteral("megabytes"), QStringLiteral("File size in MiB."),
                                        QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each."),
                                        QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("Folder for the files (one disk)."),
                                       QStringLiteral("dir"), QStringLiteral(VELQUOR_BENCH_DIR));
    parser.addOptions({sizeOption, runsOption, dirOption});
    parser.addHelpOption();
    parser.process(app);
    const qint64 size = parser.value(sizeOption).toLongLong() * 1048576;
    // Text that is not a number parses as 0 and so becomes one run.
    const int runs = std::max(1, parser.value(runsOption).toInt());

    // Both sides write below this folder, so they share a disk. It is removed with its contents
    // when main() returns.
    QTemporaryDir work(QDir(parser.value(dirOption)).filePath(QStringLiteral("bench-cache-XXXXXX")));
    if (!work.isValid()) {
        say(QStringLiteral("Cannot make a folder in ") + parser.value(dirOption));
        return 1;
    }
    // A sparse file: the bytes are made by the file system as they are read, nothing sits on disk.
    const QString mediaDir = work.filePath(QStringLiteral("media"));
    QDir().mkpath(mediaDir);
    QFile big(mediaDir + QStringLiteral("/big.mp4"));
    // resize() sets the length without writing data.
    if (!big.open(QIODevice::WriteOnly) || !big.resize(size)) {
        say(QStringLiteral("Cannot make the sparse file"));
        return 1;
    }
    big.close();

    // The simulator in its own process, so its copy of the file is not counted against the cache.
    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the system pick a free port; the real one is read from the simulator's output
    // below.
    simulator.start(QStringLiteral(VELQUOR_SIMULATOR),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--media-dir"), mediaDir,
                     QStringLiteral("--quiet")});
    QString base;
    static const QRegularExpression listening(QStringLiteral("Listening on (http://127\\.0\\.0\\.1:\\d+)"));
    // Output without the address is passed over. Each wait lasts up to 20 s, and a timeout or an
    // exit of the simulator ends the loop with `base` still empty.
    while (base.isEmpty() && simulator.waitForReadyRead(20000)) {
        const auto match = listening.match(QString::fromUtf8(simulator.readAll()));
        if (match.hasMatch())
            base = match.captured(1);
    }
    if (base.isEmpty()) {
        say(QStringLiteral("The simulator did not start"));
        return 1;
    }
    const QString url = base + QStringLiteral("/media/big.mp4");
    say(QStringLiteral("File: %1 MiB from %2, written below %3").arg(size / 1048576).arg(url, work.path()));

    // One untimed curl first, so the simulator has read the file and neither side pays for it.
    runCurl(url, work.filePath(QStringLiteral("warm.bin")), false);
    QFile::remove(work.filePath(QStringLiteral("warm.bin")));

    QList<double> cacheSpeeds;
    QList<double> curlSpeeds;
    QList<double> curlSyncSpeeds;
    QList<double> growth;
    for (int i = 0; i < runs; ++i) {
        // A folder of its own for each run, so the cache finds no earlier copy and has to download
        // again.
        const QString folder = work.filePath(QStringLiteral("run%1").arg(i));
        const CacheRun run = runCache(folder, base, url);
        QDir(folder).removeRecursively();
        // The size check also rejects a short file. Skipping the rest leaves out this round's curl
        // runs too, so the medians compare the same rounds.
        if (!run.ok || run.bytes != size) {
            say(QStringLiteral("Cache run %1 failed (%2 bytes)").arg(i).arg(run.bytes));
            continue;
        }
        cacheSpeeds << mbPerSecond(run.bytes, run.ms);
        // Both counters are in kB, so this is the growth in MiB: 51200 before and 56320 at the
        // peak give 5.0.
        growth << static_cast<double>(run.peakKiB - run.baselineKiB) / 1024.0;
        say(QStringLiteral("cache  run %1: %2 ms, %3 MiB/s, RSS %4 MiB before, peak %5 MiB (+%6 MiB)")
                .arg(i)
                .arg(run.ms)
                .arg(mbPerSecond(run.bytes, run.ms), 0, 'f', 1)
                .arg(run.baselineKiB / 1024.0, 0, 'f', 1)
                .arg(run.peakKiB / 1024.0, 0, 'f', 1)
                .arg(growth.last(), 0, 'f', 1));

        const QString output = work.filePath(QStringLiteral("curl.bin"));
        const qint64 curlMs = runCurl(url, output, false);
        QFile::remove(output);
        // The first output is deleted before this, so both curl runs write a new file.
        const qint64 curlSyncMs = runCurl(url, output, true);
        QFile::remove(output);
        curlSpeeds << mbPerSecond(size, curlMs);
        curlSyncSpeeds << mbPerSecond(size, curlSyncMs);
        say(QStringLiteral("curl   run %1: %2 ms, %3 MiB/s; with sync of the file: %4 ms, %5 MiB/s")
                .arg(i)
                .arg(curlMs)
                .arg(curlSpeeds.last(), 0, 'f', 1)
                .arg(curlSyncMs)
                .arg(curlSyncSpeeds.last(), 0, 'f', 1));
    }
    say(QStringLiteral("median: cache %1 MiB/s (it syncs the file before renaming it), curl -o %2 MiB/s, "
                       "curl -o + sync %3 MiB/s; cache RSS growth during the download %4 MiB")
            .arg(median(cacheSpeeds), 0, 'f', 1)
            .arg(median(curlSpeeds), 0, 'f', 1)
            .arg(median(curlSyncSpeeds), 0, 'f', 1)
            .arg(median(growth), 0, 'f', 1));

    // Stopped and waited for here, so the process is gone before the temporary folder it serves
    // from is deleted.
    simulator.kill();
    simulator.waitForFinished();
    return 0;
}
