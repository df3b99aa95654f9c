// A fleet of displays against one server: N sync loops (the real DeviceSyncService, PlayerWaiting and an
// ApiService each, with its own connection pool, no views) in this process, against the simulator
// (velquor-simulator, a process of its own) on loopback. The fleet starts at once, as after a power cut;
// later the simulator is killed and, after a while, started again on the same port, as in a server
// restart. It runs twice, with exact waits (the player before RetrySpread) and with spread waits, and
// prints side by side, for the start and for the time after the server came back:
// - the fleet's requests per 100 ms (peak and mean, as the displays sent them) and the server's
//   arrivals per 100 ms,
// - the simulator's answer times (request read to answer written) and the displays' round trips,
// - per display, the longest waits: for a first answer, for an answer after the return and between
//   two answered heartbeats, and what the spread added to the worst of each.
// Figures only; nothing is asserted.
//
//   bench_fleet [--displays 1000] [--port 18500] [--start 30] [--outage 20] [--after 30] [--fresh]
//               [--seed 24] [--keep-logs DIR]
//
// --fresh: no display has a stored configuration, so each shows the waiting view and asks at once.
// --start 0: the fleet starts while the server is gone (the power came back before the server did).
// The "before" fleet is the player as it was: exact waits, and a display playing its stored
// configuration reports revision 0, so its first answered heartbeat downloads the configuration again.
// The "after" fleet is the player now: spread waits, and the stored configuration's revision reported.

#include "FakeConnectivityMonitor.h"
#include "FakePackageInfo.h"
#include "FakePreferenceStore.h"
#include "FakeSecureStore.h"
#include "adapters/SystemClock.h"
#include "foundation/RetrySpread.h"
#include "player/PlayerWaiting.h"
#include "server/ApiRequest.h"
#include "server/ApiService.h"
#include "server/DeviceSyncService.h"
#include "state/DeviceIdentity.h"
#include "state/DeviceTokenStore.h"
#include "state/PreferenceKeys.h"

#include <QChildEvent>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr qint64 kBinNs = 100'000'000; // 100 ms
constexpr qint64 kHeartbeatPeriodMs = DeviceSyncService::kDefaultIntervalSeconds * 1000;
const QString kToken = QStringLiteral("sim-device-token-0001"); // what the simulator issues by default

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void waitReal(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, std::max<qint64>(1, ms - elapsed.elapsed()));
}

// One request as a display sent it: when its ApiRequest was made and when it was released (a turn of
// the event loop after its answer or failure).
struct SentRequest {
    qint64 createdNs = 0;
    qint64 releasedNs = -1;
};

// Sees every request an ApiService makes: each is made as a child of its service.
class RequestLog : public QObject {
public:
    std::vector<SentRequest> requests;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            requests.push_back({nowNs(), -1});
            const size_t index = requests.size() - 1;
            connect(static_cast<QChildEvent*>(event)->child(), &QObject::destroyed, this,
                    [this, index] { requests[index].releasedNs = nowNs(); });
        }
        return QObject::eventFilter(watched, event);
    }
};

// One line of the simulator's answer log.
struct Answer {
    qint64 receivedNs = 0;
    qint64 answeredNs = 0;
    bool heartbeat = false;
    int status = 0;
    int display = -1;
};

struct Display {
    DeviceIdentity identity;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<DeviceSyncService> sync;
    std::unique_ptr<PlayerWaiting> waiting;
};

// The platform the displays share: one address, one token, one package, a link that stays up.
struct SharedPlatform {
    SystemClock clock;
    FakePreferenceStore preferences;
    FakeSecureStore secureStore;
    FakePackageInfo packageInfo;
    FakeConnectivityMonitor connectivity;
    DeviceTokenStore tokens{secureStore, preferences};
};

class Simulator {
public:
    explicit Simulator(QString program)
        : m_program(std::move(program))
    {
    }
    ~Simulator() { kill(); }

    // Starts it and waits until it listens; the moment it said so, or nothing.
    std::optional<qint64> start(quint16 port, const QString& answerLog)
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(m_program, {QStringLiteral("--port"), QString::number(port),
                                     QStringLiteral("--quiet"), QStringLiteral("--answer-log"), answerLog});
        QByteArray output;
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_process->waitForReadyRead(5);
            output += m_process->readAll();
            if (output.contains("Listening on") && output.contains("Serving configuration revision")) {
                const qsizetype at = output.indexOf("Serving configuration revision ") + 31;
                m_revision = output.mid(at, output.indexOf(' ', at) - at).toLongLong();
                return nowNs();
            }
            if (m_process->state() == QProcess::NotRunning)
                break;
        }
        std::fprintf(stderr, "The simulator did not start: %s\n", output.constData());
        return std::nullopt;
    }
    [[nodiscard]] qint64 revision() const { return m_revision; }
    void kill()
    {
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }

private:
    QString m_program;
    std::unique_ptr<QProcess> m_process;
    qint64 m_revision = 1;
};

struct Options {
    int displays = 1000;
    quint16 port = 18500;
    int startS = 30;
    int outageS = 20;
    int afterS = 30;
    bool fresh = false;
    quint32 seed = 24;
    QString simulator;
    QString logDir;
};

// What one run of the fleet saw.
struct Run {
    qint64 startNs = 0;
    qint64 dispatchNs = 0; // how long starting every display took in this one process
    qint64 goneNs = 0;
    qint64 returnNs = 0;
    qint64 endNs = 0;
    std::vector<SentRequest> sent;
    std::vector<Answer> answers;
};

std::vector<Answer> readAnswers(const QString& path)
{
    std::vector<Answer> answers;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return answers;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split('\t');
        if (fields.size() < 5)
            continue;
        Answer answer;
        answer.receivedNs = fields.at(0).toLongLong();
        answer.answeredNs = fields.at(1).toLongLong();
        answer.heartbeat = fields.at(3).endsWith("/device/heartbeat");
        answer.status = fields.at(4).toInt();
        if (fields.size() > 5 && fields.at(5).startsWith("fleet-"))
            answer.display = fields.at(5).mid(6).toInt();
        answers.push_back(answer);
    }
    return answers;
}

std::optional<Run> runFleet(const Options& options, const RetrySpread& spread, bool knownRevision,
                            const QString& label)
{
    SharedPlatform platform;
    platform.preferences.setValue(PreferenceKeys::serverBaseUrl,
                                  QStringLiteral("http://127.0.0.1:%1").arg(options.port));
    platform.secureStore.put(PreferenceKeys::deviceToken, kToken);
    RequestLog log;
    log.requests.reserve(size_t(options.displays) * 60);

    const QString firstLog = options.logDir + QStringLiteral("/answers-%1-1.tsv").arg(label);
    const QString secondLog = options.logDir + QStringLiteral("/answers-%1-2.tsv").arg(label);
    QFile::remove(firstLog);
    QFile::remove(secondLog);
    Simulator simulator(options.simulator);
    if (options.startS > 0 && !simulator.start(options.port, firstLog))
        return std::nullopt;

    std::vector<std::unique_ptr<Display>> fleet;
    fleet.reserve(size_t(options.displays));
    for (int i = 0; i < options.displays; ++i) {
        auto display = std::make_unique<Display>();
        display->identity.setDeviceUuid(QStringLiteral("fleet-%1").arg(i, 4, 10, QLatin1Char('0')));
        display->api = std::make_unique<ApiService>(platform.preferences, platform.tokens, display->identity,
                                                    platform.packageInfo, platform.clock);
        display->api->loadServerBaseUrl();
        display->api->installEventFilter(&log);
        DeviceSyncService::Services services{*display->api,
                                             platform.packageInfo,
                                             display->identity,
                                             platform.connectivity,
                                             nullptr,
                                             platform.clock,
                                             spread};
        display->sync = std::make_unique<DeviceSyncService>(services);
        display->waiting =
            std::make_unique<PlayerWaiting>(*display->api, platform.clock, spread, [] { return true; });
        PlayerWaiting* waiting = display->waiting.get();
        // As the player screen does with the first answer.
        DeviceSyncService* sync = display->sync.get();
        QObject::connect(
            waiting, &PlayerWaiting::configurationFetched, sync,
            [sync, waiting](const ScreenConfig&, const nlohmann::ordered_json&, qint64 revision) {
                sync->setCurrentRevision(revision);
                waiting->finish();
            });
        // The sync loop's configuration reaches the waiting state through the player, which is gone
        // here; it only needs to know that one arrived.
        display->sync->setHandlers([waiting](const nlohmann::ordered_json&) { waiting->finish(); }, [] {});
        // Back from a power cut, a display plays its stored configuration at once.
        if (!options.fresh)
            waiting->finish();
        if (!options.fresh && knownRevision)
            sync->setCurrentRevision(simulator.revision());
        fleet.push_back(std::move(display));
    }

    Run run;
    run.startNs = nowNs();
    for (auto& display : fleet) {
        display->waiting->start();
        display->sync->start();
    }
    run.dispatchNs = nowNs() - run.startNs;
    std::printf("  %s: %d displays started in %.0f ms\n", qPrintable(label), options.displays,
                double(run.dispatchNs) / 1e6);
    std::fflush(stdout);

    waitReal(options.startS * 1000);
    simulator.kill();
    run.goneNs = options.startS > 0 ? nowNs() : run.startNs;
    std::printf("  %s: server gone for %d s\n", qPrintable(label), options.outageS);
    std::fflush(stdout);
    waitReal(options.outageS * 1000);
    const std::optional<qint64> back = simulator.start(options.port, secondLog);
    if (!back)
        return std::nullopt;
    run.returnNs = *back;
    waitReal(options.afterS * 1000);
    run.endNs = nowNs();

    for (auto& display : fleet) {
        display->sync->stop();
        display->waiting->stop();
    }
    simulator.kill();
    // Whatever was still running fails now and is released.
    waitReal(500);
    for (auto& display : fleet)
        display->api->removeEventFilter(&log);
    fleet.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    run.sent = log.requests;
    run.answers = readAnswers(firstLog);
    std::vector<Answer> more = readAnswers(secondLog);
    run.answers.insert(run.answers.end(), more.begin(), more.end());
    return run;
}

struct Rate {
    int peak = 0;
    double mean = 0;
    qint64 total = 0;
};

Rate ratePer100Ms(const std::vector<qint64>& times, qint64 fromNs, qint64 toNs)
{
    const qint64 bins = std::max<qint64>(1, (toNs - fromNs) / kBinNs);
    std::vector<int> counts(size_t(bins), 0);
    Rate rate;
    for (qint64 t : times) {
        if (t < fromNs || t >= fromNs + bins * kBinNs)
            continue;
        ++counts[size_t((t - fromNs) / kBinNs)];
        ++rate.total;
    }
    for (int count : counts)
        rate.peak = std::max(rate.peak, count);
    rate.mean = double(rate.total) / double(bins);
    return rate;
}

// The same number of requests at independent uniform moments: the peak that chance alone gives.
double uniformPeakOverMean(qint64 total, qint64 spanNs, quint32 seed)
{
    if (total == 0)
        return 0;
    QRandomGenerator random(seed);
    const qint64 bins = std::max<qint64>(1, spanNs / kBinNs);
    double sum = 0;
    constexpr int trials = 20;
    for (int trial = 0; trial < trials; ++trial) {
        std::vector<int> counts(size_t(bins), 0);
        for (qint64 i = 0; i < total; ++i)
            ++counts[size_t(random.bounded(bins))];
        int peak = 0;
        for (int count : counts)
            peak = std::max(peak, count);
        sum += double(peak) / (double(total) / double(bins));
    }
    return sum / trials;
}

struct Percentiles {
    double p50 = 0, p99 = 0, max = 0;
    size_t count = 0;
};

Percentiles percentilesMs(std::vector<qint64> values)
{
    Percentiles p;
    p.count = values.size();
    if (values.empty())
        return p;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return double(values[size_t(q * double(values.size() - 1))]) / 1e6; };
    p.p50 = at(0.5);
    p.p99 = at(0.99);
    p.max = double(values.back()) / 1e6;
    return p;
}

// The figures of one window of one run.
struct Window {
    Rate sent;
    Rate arrived;
    double uniform = 0;
    Percentiles answerTime;
    Percentiles roundTrip;
    int failedRoundTrips = 0;
};

Window windowOf(const Run& run, qint64 fromNs, qint64 toNs, quint32 seed)
{
    Window w;
    std::vector<qint64> created;
    std::vector<qint64> roundTrips;
    for (const SentRequest& request : run.sent) {
        created.push_back(request.createdNs);
        if (request.createdNs >= fromNs && request.createdNs < toNs) {
            if (request.releasedNs > 0)
                roundTrips.push_back(request.releasedNs - request.createdNs);
            else
                ++w.failedRoundTrips;
        }
    }
    std::vector<qint64> received;
    std::vector<qint64> answerTimes;
    for (const Answer& answer : run.answers) {
        received.push_back(answer.receivedNs);
        if (answer.receivedNs >= fromNs && answer.receivedNs < toNs)
            answerTimes.push_back(answer.answeredNs - answer.receivedNs);
    }
    w.sent = ratePer100Ms(created, fromNs, toNs);
    w.arrived = ratePer100Ms(received, fromNs, toNs);
    w.uniform = uniformPeakOverMean(w.sent.total, toNs - fromNs, seed);
    w.answerTime = percentilesMs(answerTimes);
    w.roundTrip = percentilesMs(roundTrips);
    return w;
}

// Per display, the longest waits, in seconds; the worst display's.
struct Waits {
    double firstAnswer = 0;       // from the start to the first answered request
    double answerAfterReturn = 0; // from the return to the first answered heartbeat
    double heartbeatGap = 0;      // between two answered heartbeats while the server was there
    int unanswered = 0;           // displays without an answer in a phase
};

Waits waitsOf(const Run& run, int displays)
{
    std::vector<std::vector<qint64>> beats(static_cast<size_t>(displays), std::vector<qint64>());
    std::vector<qint64> first(size_t(displays), -1);
    for (const Answer& answer : run.answers) {
        if (answer.display < 0 || answer.display >= displays || answer.status != 200)
            continue;
        // The first answer while the server was there from the start (after its return for a fleet that
        // started without it).
        const qint64 phaseEnd = run.goneNs > run.startNs ? run.goneNs : run.endNs;
        qint64& f = first[size_t(answer.display)];
        if (answer.receivedNs < phaseEnd && (f < 0 || answer.receivedNs < f))
            f = answer.receivedNs;
        if (answer.heartbeat)
            beats[size_t(answer.display)].push_back(answer.receivedNs);
    }
    Waits waits;
    for (int i = 0; i < displays; ++i) {
        if (first[size_t(i)] < 0)
            ++waits.unanswered;
        else
            waits.firstAnswer = std::max(waits.firstAnswer, double(first[size_t(i)] - run.startNs) / 1e9);
        std::vector<qint64>& b = beats[size_t(i)];
        std::sort(b.begin(), b.end());
        const auto back = std::lower_bound(b.begin(), b.end(), run.returnNs);
        if (back == b.end())
            ++waits.unanswered;
        else
            waits.answerAfterReturn = std::max(waits.answerAfterReturn, double(*back - run.returnNs) / 1e9);
        for (size_t k = 1; k < b.size(); ++k) {
            // Gaps across the outage are the outage's, not the schedule's.
            if (b[k - 1] < run.goneNs && b[k] >= run.goneNs)
                continue;
            waits.heartbeatGap = std::max(waits.heartbeatGap, double(b[k] - b[k - 1]) / 1e9);
        }
    }
    return waits;
}

void printRow(const char* name, const QString& before, const QString& after)
{
    std::printf("  %-46s %22s %22s\n", name, qPrintable(before), qPrintable(after));
}

QString rateText(const Rate& rate)
{
    return QStringLiteral("%1 / %2 (x%3)")
        .arg(rate.peak)
        .arg(rate.mean, 0, 'f', 1)
        .arg(rate.mean > 0 ? rate.peak / rate.mean : 0.0, 0, 'f', 1);
}

QString percentileText(const Percentiles& p)
{
    return QStringLiteral("%1 / %2 / %3").arg(p.p50, 0, 'f', 1).arg(p.p99, 0, 'f', 1).arg(p.max, 0, 'f', 0);
}

void printWindow(const char* title, const Window& before, const Window& after)
{
    std::printf("%s\n", title);
    printRow("requests sent per 100 ms, peak / mean", rateText(before.sent), rateText(after.sent));
    printRow("  the same count at uniform moments, peak/mean",
             QStringLiteral("x%1").arg(before.uniform, 0, 'f', 1),
             QStringLiteral("x%1").arg(after.uniform, 0, 'f', 1));
    printRow("server arrivals per 100 ms, peak / mean", rateText(before.arrived), rateText(after.arrived));
    printRow("simulator answer time p50 / p99 / max, ms", percentileText(before.answerTime),
             percentileText(after.answerTime));
    printRow("display round trip p50 / p99 / max, ms", percentileText(before.roundTrip),
             percentileText(after.roundTrip));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A fleet of sync loops against the simulator"));
    parser.addHelpOption();
    const QCommandLineOption displaysOption(QStringLiteral("displays"), QStringLiteral("Displays."),
                                            QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("The simulator's port."),
                                        QStringLiteral("port"), QStringLiteral("18500"));
    const QCommandLineOption startOption(QStringLiteral("start"),
                                         QStringLiteral("Seconds before the outage."), QStringLiteral("s"),
                                         QStringLiteral("30"));
    const QCommandLineOption outageOption(QStringLiteral("outage"), QStringLiteral("Seconds without server."),
                                          QStringLiteral("s"), QStringLiteral("20"));
    const QCommandLineOption afterOption(QStringLiteral("after"), QStringLiteral("Seconds after the return."),
                                         QStringLiteral("s"), QStringLiteral("30"));
    const QCommandLineOption freshOption(QStringLiteral("fresh"),
                                         QStringLiteral("No stored configuration: every display waits."));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the spread."),
                                        QStringLiteral("n"), QStringLiteral("24"));
    const QCommandLineOption simulatorOption(QStringLiteral("simulator"),
                                             QStringLiteral("velquor-simulator."), QStringLiteral("path"),
                                             QStringLiteral(VELQUOR_SIMULATOR));
    const QCommandLineOption logsOption(QStringLiteral("keep-logs"),
                                        QStringLiteral("Keep the simulator's answer logs here."),
                                        QStringLiteral("dir"));
    parser.addOptions({displaysOption, portOption, startOption, outageOption, afterOption, freshOption,
                       seedOption, simulatorOption, logsOption});
    parser.process(app);

    Options options;
    options.displays = parser.value(displaysOption).toInt();
    options.port = static_cast<quint16>(parser.value(portOption).toUInt());
    options.startS = parser.value(startOption).toInt();
    options.outageS = parser.value(outageOption).toInt();
    options.afterS = parser.value(afterOption).toInt();
    options.fresh = parser.isSet(freshOption);
    options.seed = parser.value(seedOption).toUInt();
    options.simulator = parser.value(simulatorOption);
    QTemporaryDir scratch;
    options.logDir = parser.isSet(logsOption) ? parser.value(logsOption) : scratch.path();
    QDir().mkpath(options.logDir);

    // Each display holds a connection or two, and each connection pool a thread with its wake-up
    // descriptor; the simulator, started from here, inherits the limit.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::printf("Fleet of %d displays (%s), heartbeat every %lld s, simulator on 127.0.0.1:%u; open "
                "files limit %llu\n",
                options.displays,
                options.fresh ? "no stored configuration"
                              : "a stored configuration on screen, its revision reported after the change",
                kHeartbeatPeriodMs / 1000, options.port, static_cast<unsigned long long>(files.rlim_cur));
    if (options.startS > 0)
        std::printf("Start together, %d s; server gone %d s; back on the same port, %d s.\n", options.startS,
                    options.outageS, options.afterS);
    else
        std::printf("Start together without the server, which comes up %d s later; then %d s.\n",
                    options.outageS, options.afterS);
    std::fflush(stdout);

    const std::optional<Run> before = runFleet(options, RetrySpread(), false, QStringLiteral("exact"));
    if (!before)
        return 1;
    QRandomGenerator generator(options.seed);
    const std::optional<Run> after =
        runFleet(options, RetrySpread::from(generator), true, QStringLiteral("spread"));
    if (!after)
        return 1;

    std::printf("\n  %-46s %22s %22s\n", "", "exact waits (before)", "spread waits (after)");
    const auto startWindow = [&](const Run& run) {
        return windowOf(run, run.startNs, run.startNs + qint64(options.startS) * 1'000'000'000, options.seed);
    };
    const auto returnWindow = [&](const Run& run) {
        return windowOf(run, run.returnNs, run.returnNs + qint64(options.afterS) * 1'000'000'000,
                        options.seed);
    };
    printRow("starting every display in this process, ms",
             QString::number(double(before->dispatchNs) / 1e6, 'f', 0),
             QString::number(double(after->dispatchNs) / 1e6, 'f', 0));
    if (options.startS > 0)
        printWindow(qPrintable(QStringLiteral("The first %1 s after the start").arg(options.startS)),
                    startWindow(*before), startWindow(*after));
    printWindow(qPrintable(QStringLiteral("The first %1 s after the server came %2")
                               .arg(options.afterS)
                               .arg(options.startS > 0 ? QStringLiteral("back") : QStringLiteral("up"))),
                returnWindow(*before), returnWindow(*after));

    const Waits b = waitsOf(*before, options.displays);
    const Waits a = waitsOf(*after, options.displays);
    // Each display's phase is its own, so a display's wait with exact ticks is no reference for the same
    // display with spread ones; the exact schedule's worst case is: a display whose tick had just
    // passed when the server came back waits one period, and two exact ticks are one period apart.
    const double period = double(kHeartbeatPeriodMs) / 1000;
    std::printf(
        "The longest wait of any display, s; the exact schedule's worst case; what the spread added\n");
    std::printf("  %-46s %10s %10s %12s %8s\n", "", "exact", "spread", "worst exact", "added");
    double added = 0;
    const auto waitRow = [&](const char* name, double exact, double spread, double worstExact) {
        std::printf("  %-46s %10.2f %10.2f %12.2f %8.2f\n", name, exact, spread, worstExact,
                    spread - worstExact);
        added = std::max(added, spread - worstExact);
    };
    if (options.startS > 0)
        waitRow("for a first answer, from the start", b.firstAnswer, a.firstAnswer, b.firstAnswer);
    waitRow("for an answered heartbeat after the return", b.answerAfterReturn, a.answerAfterReturn,
            std::max(period, b.answerAfterReturn));
    waitRow("between two answered heartbeats", b.heartbeatGap, a.heartbeatGap,
            std::max(period, b.heartbeatGap));
    std::printf("  %-46s %10d %10d\n", "displays left without an answer in a phase", b.unanswered,
                a.unanswered);
    std::printf("Worst added wait: %.2f s (%s one heartbeat period of %.0f s)\n", added,
                added <= period ? "within" : "MORE than", period);
    return 0;
}
