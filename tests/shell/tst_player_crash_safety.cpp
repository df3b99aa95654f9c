// The player killed with SIGKILL fifty times in a row while it downloads a long playlist: at random
// moments after a download, and at exact moments of the cache's writes (in the middle of an index
// write, just before an index replaces the old one, just before a download is renamed into place),
// through a preloaded library. After every kill the files on disk are checked (the index loads, no
// file under a final name or in the index is partial) and the next start must load the index and
// complete a download. The outcomes are counted and printed.
#include "ManagementSimulator.h"
#include "TestProfile.h"
#include "adapters/CredentialFileStore.h"
#include "adapters/JsonFilePreferenceStore.h"
#include "cache/CacheFileName.h"
#include "cache/CacheIndex.h"
#include "cache/StoredConfiguration.h"
#include "state/PreferenceKeys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kClips = 160;
constexpr int kKills = 50;
constexpr qsizetype kClipBytes = 64 * 1024;
// Every killed run finishes at most this many downloads: the kill comes no later than that (at random,
// or at the n-th write). Counted in downloads, not in time, so that however fast or slow the machine,
// the fifty kills leave clips over for the last run to download.
constexpr int kMostDownloadsPerRun = 3;
static_assert(kClips > kKills * kMostDownloadsPerRun);
// How long one step of the player (starting, one download, reaching a kill point) may take before it
// counts as stuck: a process on a busy machine, or under the sanitizers, is slow, not hung.
constexpr int kStepPatienceMs = 90000;

// A body that names its clip at every offset, so a cut or a mix-up shows.
QByteArray clipBytes(int clip)
{
    QByteArray bytes(kClipBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('A' + (clip * 7 + i) % 53);
    return bytes;
}

QString clipPath(int clip)
{
    return QStringLiteral("/media/clip-%1.mp4").arg(clip, 3, 10, QLatin1Char('0'));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPlayerCrashSafety : public QObject {
    Q_OBJECT

    struct Disk {
        QString problem; // empty: all is well
        int complete = 0;
        int leftovers = 0;
    };

    TestProfile m_profile; // HOME and the XDG folders, for this process and the player it starts
    QTemporaryDir m_root;
    ManagementSimulator m_server;
    QHash<QString, int> m_clipOfFile; // cache file name -> clip

    [[nodiscard]] QString config() const { return m_root.path() + QStringLiteral("/config"); }
    [[nodiscard]] QString data() const { return m_root.path() + QStringLiteral("/data"); }
    [[nodiscard]] QString cacheFolder() const { return data() + QStringLiteral("/signage_media_cache"); }

    // What a restarted player would find, read without touching anything.
    [[nodiscard]] Disk inspect() const
    {
        Disk disk;
        QStringList problems;
        CacheIndex index;
        const QString indexPath = cacheFolder() + QStringLiteral("/cache_index.json");
        if (const QString error = index.load(indexPath); !error.isEmpty())
            problems << QStringLiteral("the index does not load: ") + error;
        for (const QString& key : index.keys()) {
            const CacheEntry* entry = index.find(key);
            const int clip = m_clipOfFile.value(QFileInfo(entry->filePath).fileName(), -1);
            if (clip < 0 || readFile(entry->filePath) != clipBytes(clip))
                problems << QStringLiteral("the index names a partial or foreign file: ") + entry->filePath;
        }
        const QDir folder(cacheFolder());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
            if (name.endsWith(u".tmp") || name.startsWith(QStringLiteral("cache_index.json."))) {
                ++disk.leftovers; // never served; removed when the cache opens
                continue;
            }
            if (!name.startsWith(u"media_"))
                continue;
            const int clip = m_clipOfFile.value(name, -1);
            if (clip < 0 || readFile(folder.filePath(name)) != clipBytes(clip))
                problems << QStringLiteral("a partial file under a final name: ") + name;
            else
                ++disk.complete;
        }
        if (QFileInfo::exists(folder.filePath(StoredConfiguration::kFileName))) {
            const QString dir = cacheFolder();
            const StoredConfiguration::Owner owner{m_server.baseUrlText(), m_server.issuedToken()};
            if (!StoredConfiguration([dir] { return dir; }, [owner] { return owner; }).load())
                problems << QStringLiteral("the stored configuration does not load");
        }
        disk.problem = problems.join(QStringLiteral("; "));
        return disk;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        QVERIFY(m_server.start());
        Json items = Json::array();
        for (int clip = 0; clip < kClips; ++clip) {
            // Trickled, so a download takes a while and a kill often lands inside one.
            SimulatedResponse slow = SimulatedResponse::raw(200, "video/mp4", clipBytes(clip));
            slow.trickleChunkBytes = 16 * 1024;
            slow.trickleIntervalMs = 10;
            m_server.setRoute("GET", clipPath(clip), slow);
            items.push_back({{"id", clip + 1},
                             {"type", "video"},
                             {"duration", 10},
                             {"url", clipPath(clip).toStdString()}});
            const QString key = m_server.url(clipPath(clip)).toString();
            m_clipOfFile.insert(cacheFileName(key, false), clip);
        }
        m_server.setConfiguration(
            {{"screen", {{"id", 1}, {"revision", 1}}}, {"playlist", {{"id", 1}, {"items", items}}}}, 1);

        // A paired display whose server is the simulator, written by the player's own stores.
        JsonFilePreferenceStore preferences(config() + QStringLiteral("/preferences.json"));
        preferences.setValue(PreferenceKeys::serverBaseUrl, m_server.baseUrlText());
        QVERIFY(preferences.flush());
        CredentialFileStore credentials(config() + QStringLiteral("/credentials"));
        std::optional<bool> written;
        QObject context;
        credentials.write(PreferenceKeys::deviceToken, m_server.issuedToken(), &context,
                          [&written](bool ok) { written = ok; });
        QTRY_VERIFY(written.has_value());
        QVERIFY(*written);
    }

    void killedFiftyTimesInARow()
    {
        // The schedule: every other kill at a random moment, the rest at exact points of the writes.
        const QStringList exact = {QStringLiteral("index-write"), QStringLiteral("index-commit"),
                                   QStringLiteral("media-rename"), QStringLiteral("index-write"),
                                   QStringLiteral("index-commit")};
        QMap<QString, int> outcomes;
        QStringList failures;
        int previousComplete = 0;
        int leftForTheLastRun = 0;
        auto* random = QRandomGenerator::global();

        for (int kill = 0; kill <= kKills; ++kill) {
            const bool last = kill == kKills; // the run that is left to finish the playlist
            const bool atRandom = kill % 2 == 0;
            const QString point = exact.at((kill / 2) % exact.size());
            const int occurrence = 1 + random->bounded(kMostDownloadsPerRun);

            QProcess player;
            QStringList lines;
            connect(&player, &QProcess::readyReadStandardOutput, &player, [&] {
                while (player.canReadLine())
                    lines << QString::fromUtf8(player.readLine()).trimmed();
            });
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // A sanitizer build checks that its runtime is loaded first; the preloaded library is not. A
            // process killed on purpose is not checked for leaks, nor needs its allocations' whole stacks.
            environment.insert(
                QStringLiteral("ASAN_OPTIONS"),
                environment.value(QStringLiteral("ASAN_OPTIONS")) +
                    QStringLiteral(":verify_asan_link_order=0:detect_leaks=0:fast_unwind_on_malloc=1"));
            if (!last && !atRandom) {
                environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELQUOR_KILL_AT_LIBRARY));
                environment.insert(QStringLiteral("VELQUOR_KILL_AT"),
                                   point + u':' + QString::number(occurrence));
            }
            player.setProcessEnvironment(environment);
            player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            player.start(QStringLiteral(VELQUOR_PLAYER_CRASH_HELPER),
                         {config(), data(), m_root.path() + QStringLiteral("/cache")});
            QVERIFY(player.waitForStarted());

            // The restart: the index loads.
            const auto logged = [&lines](const QString& text) { return !lines.filter(text).isEmpty(); };
            const auto downloaded = [&lines] {
                return static_cast<int>(lines.filter(QStringLiteral("Cached successfully")).size());
            };
            QVERIFY2(QTest::qWaitFor([&] { return logged(QStringLiteral("Storage initialized at")); },
                                     kStepPatienceMs),
                     qPrintable(lines.join(u'\n')));
            if (logged(QStringLiteral("Error loading index")))
                failures << QStringLiteral("kill %1: the index did not load at the restart").arg(kill);

            QString outcome;
            if (last) {
                leftForTheLastRun = kClips - previousComplete;
                // Left alone, it finishes the playlist: the files are looked at after each download, and
                // only a download that does not come is a failure, however long the whole takes.
                bool done = false;
                for (int seen = 0;; seen = downloaded()) {
                    done = inspect().complete == kClips;
                    if (done || !QTest::qWaitFor([&] { return downloaded() > seen; }, kStepPatienceMs))
                        break;
                }
                player.kill();
                player.waitForFinished();
                if (!done)
                    failures << QStringLiteral("the last run did not finish the playlist");
                outcome = QStringLiteral("(last run, left to finish)");
            } else if (atRandom) {
                // A random moment after this run's first finished download, before its fourth.
                QVERIFY2(QTest::qWaitFor([&] { return downloaded() > 0; }, kStepPatienceMs),
                         qPrintable(lines.join(u'\n')));
                (void)QTest::qWaitFor([&] { return downloaded() >= kMostDownloadsPerRun; },
                                      static_cast<int>(random->bounded(250)));
                const bool downloading =
                    !QDir(cacheFolder()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty();
                player.kill();
                QVERIFY(player.waitForFinished());
                outcome = downloading ? QStringLiteral("random moment, a download under way")
                                      : QStringLiteral("random moment, between downloads");
            } else {
                const bool died =
                    QTest::qWaitFor([&] { return player.state() == QProcess::NotRunning; }, kStepPatienceMs);
                if (!died) {
                    player.kill();
                    player.waitForFinished();
                    failures << QStringLiteral("kill %1: %2:%3 was never reached")
                                    .arg(kill)
                                    .arg(point)
                                    .arg(occurrence);
                }
                // The preloaded library says where it struck; anything else was not the planned kill.
                if (!logged(QStringLiteral("[KillAt] ") + point))
                    failures << QStringLiteral("kill %1: died elsewhere than at %2").arg(kill).arg(point);
                outcome = QStringLiteral("exact: ") + point;
            }
            if (!last && player.exitStatus() != QProcess::CrashExit)
                failures << QStringLiteral("kill %1: the player ended by itself").arg(kill);

            const Disk disk = inspect();
            if (!disk.problem.isEmpty())
                failures << QStringLiteral("kill %1 (%2): %3").arg(kill).arg(outcome, disk.problem);
            // The next fetch after the restart completed: a new whole file came.
            if (disk.complete <= previousComplete)
                failures << QStringLiteral("kill %1: no download completed after the restart").arg(kill);
            previousComplete = disk.complete;
            if (!last) {
                ++outcomes[outcome];
                if (disk.leftovers > 0)
                    ++outcomes[QStringLiteral("  of which left a partial temporary file (never served)")];
            }
        }

        std::printf("\nPlayer killed with SIGKILL %d times in a row (%d clips of %lld bytes):\n", kKills,
                    kClips, static_cast<long long>(kClipBytes));
        for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
            std::printf("  %-58s %3d\n", qPrintable(it.key()), it.value());
        std::printf("  %-58s %3d\n", "clips left for the last run", leftForTheLastRun);
        std::printf("  %-58s %3d\n", "restarts whose index did not load",
                    static_cast<int>(failures.filter(QStringLiteral("did not load")).size()));
        std::printf("  %-58s %3d\n", "partial files shown or in the index",
                    static_cast<int>(failures.filter(QStringLiteral("partial")).size()));
        std::printf("  %-58s %3d\n", "restarts without a completed download",
                    static_cast<int>(failures.filter(QStringLiteral("no download")).size()));
        std::fflush(stdout);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestPlayerCrashSafety)
#include "tst_player_crash_safety.moc"
