#include "LogCapture.h"
#include "ManagementSimulator.h"
#include "MediaCacheFixture.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('A' + i % 19);
    return bytes;
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp"), QStringLiteral("cache_index.json.*")},
                                  QDir::Files);
}

} // namespace

// The cache survives being killed: a download cut by SIGKILL never turns into a served file, and an
// index cut in the middle of its write still loads after the restart.
class TestCacheCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedInTheMiddleOfADownload()
    {
        MediaCacheFixture f;
        const QByteArray body = pattern(4 * 1024 * 1024);
        SimulatedResponse slow = SimulatedResponse::raw(200, "video/mp4", body);
        slow.trickleChunkBytes = 64 * 1024;
        slow.trickleIntervalMs = 10;
        f.simulator.setRoute("GET", QStringLiteral("/media/big.mp4"), slow);
        const QString key = f.url(QStringLiteral("/media/big.mp4"));
        const QString finalPath = f.cachedPath(key, QStringLiteral(".mp4"));
        const QString tmp = finalPath + QStringLiteral(".tmp");

        QProcess helper;
        helper.start(QStringLiteral(VELQUOR_CRASH_HELPER),
                     {QStringLiteral("download"), f.dataFolder(), f.tempFolder(), f.serverBaseUrl, key});
        QVERIFY(helper.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(tmp).size() > 256 * 1024, 10000);
        helper.kill(); // SIGKILL: no destructor, no clean-up
        QVERIFY(helper.waitForFinished());
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFileInfo(tmp).size() < body.size());
        QVERIFY(!QFileInfo::exists(finalPath));

        // The next run: the partial file is neither served nor kept, and the download starts afresh.
        f.restart();
        QCOMPARE(f.cache->findCachedFile(key), std::nullopt);
        QVERIFY(!QFileInfo::exists(tmp));
        f.simulator.clearRoutes();
        f.simulator.addFile(QStringLiteral("/media/big.mp4"), body, "video/mp4");
        const auto file = f.fetch(key);
        QCOMPARE(file.value_or(QString()), finalPath);
        QFile stored(finalPath);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), body);
    }

    void killedInTheMiddleOfAnIndexWrite()
    {
        // The helper spends most of its time writing the index and reports "saving N" before each write
        // and "saved N" after it, so a kill between the two cut a write. The first kills are aimed, by a
        // preloaded library, into the middle of a chosen write (half of it on disk), so the case is always
        // there; the rest land at random moments. (On Linux the temporary file has no name until it is
        // committed, so nothing is left.)
        const QList<int> aimedAt = {1, 7, 23};
        int cutWrites = 0;
        int randomCuts = 0;
        for (int attempt = 0; attempt < aimedAt.size() + 6 && randomCuts < 2; ++attempt) {
            const bool aimed = attempt < aimedAt.size();
            MediaCacheFixture f;
            QProcess helper;
            if (aimed) {
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                // A sanitizer build checks that its runtime is loaded first; the preloaded library is not. A
                // process killed on purpose is not checked for leaks, nor needs its allocations' whole
                // stacks.
                environment.insert(
                    QStringLiteral("ASAN_OPTIONS"),
                    environment.value(QStringLiteral("ASAN_OPTIONS")) +
                        QStringLiteral(":verify_asan_link_order=0:detect_leaks=0:fast_unwind_on_malloc=1"));
                environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELQUOR_KILL_AT_LIBRARY));
                environment.insert(QStringLiteral("VELQUOR_KILL_AT"),
                                   QStringLiteral("index-write:") + QString::number(aimedAt.at(attempt)));
                environment.insert(QStringLiteral("VELQUOR_KILL_AT_FROM"), QStringLiteral("start"));
                helper.setProcessEnvironment(environment);
            }
            helper.start(QStringLiteral(VELQUOR_CRASH_HELPER),
                         {QStringLiteral("index"), f.dataFolder(), f.tempFolder(), f.serverBaseUrl,
                          QStringLiteral("400")});
            QVERIFY(helper.waitForStarted());
            int saving = 0;
            int saved = 0;
            bool struck = false;
            const auto readLines = [&] {
                while (helper.canReadLine()) {
                    const QByteArray line = helper.readLine().trimmed();
                    if (line.startsWith("saving "))
                        saving = line.mid(7).toInt();
                    else if (line.startsWith("saved "))
                        saved = line.mid(6).toInt();
                    else if (line.startsWith("[KillAt] index-write"))
                        struck = true;
                }
            };
            if (aimed) {
                QVERIFY(helper.waitForFinished(20000));
            } else {
                const int killAfter = 15 + QRandomGenerator::global()->bounded(25);
                while (saving < killAfter) {
                    QVERIFY(helper.waitForReadyRead(20000));
                    readLines();
                }
                QTest::qWait(QRandomGenerator::global()->bounded(10));
                helper.kill(); // SIGKILL
                QVERIFY(helper.waitForFinished());
            }
            QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
            readLines();
            if (aimed)
                QVERIFY2(struck && saving > saved,
                         qPrintable(QStringLiteral("aimed at write %1: saving %2, saved %3")
                                        .arg(aimedAt.at(attempt))
                                        .arg(saving)
                                        .arg(saved)));
            if (saving > saved) {
                ++cutWrites;
                randomCuts += aimed ? 0 : 1;
            }

            // Whatever the moment, the index loads whole: every entry saved, perhaps the one in flight,
            // and no error.
            f.log.clear();
            f.restart();
            f.cache->ensureReady();
            QVERIFY2(!f.log.anyContains(QStringLiteral("Error loading index")),
                     qPrintable(f.log.lines().join(u'\n')));
            QVERIFY2(
                f.cache->index().size() >= saved && f.cache->index().size() <= saving,
                qPrintable(QStringLiteral("%1 entries, %2 saved").arg(f.cache->index().size()).arg(saved)));
            QCOMPARE(leftovers(f.cacheFolder()), QStringList());
        }
        QVERIFY2(cutWrites >= aimedAt.size(), "no kill landed inside an index write");
        qInfo("%d kills landed inside an index write (%d at random moments)", cutWrites, randomCuts);
    }
};

QTEST_GUILESS_MAIN(TestCacheCrashSafety)
#include "tst_cache_crash_safety.moc"
