// A full disk, for real: the player's data and configuration on a scratch tmpfs of a few megabytes that
// the test fills. A download or an index write that runs out of space leaves no partial file, keeps the
// old index, logs one line, and touches neither the preferences nor the credentials; what is cached
// stays playable. Skipped where the test may not mount (it needs root, as in CI).
#include "EventLoopIdle.h"
#include "LogCapture.h"
#include "ManagementSimulator.h"
#include "ManualClock.h"
#include "ScratchVolume.h"
#include "adapters/CredentialFileStore.h"
#include "adapters/JsonFilePreferenceStore.h"
#include "adapters/StorageDiskSpace.h"
#include "cache/CacheFileName.h"
#include "cache/MediaCache.h"
#include "cache/MediaFetch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <memory>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray body(qsizetype size, char fill)
{
    return QByteArray(size, fill);
}

} // namespace

class TestCacheDiskFull : public QObject {
    Q_OBJECT

    struct Rig {
        explicit Rig(qint64 volumeBytes)
            : volume(volumeBytes)
        {
        }
        ScratchVolume volume;
        ManualClock clock;
        ManagementSimulator simulator;
        LogCapture log;
        std::unique_ptr<StorageDiskSpace> disk;
        std::unique_ptr<MediaCache> cache;

        [[nodiscard]] QString data() const { return volume.path() + QStringLiteral("/data"); }
        [[nodiscard]] QString config() const { return volume.path() + QStringLiteral("/config"); }
        [[nodiscard]] QString url(const QString& path) const { return simulator.url(path).toString(); }
        [[nodiscard]] QString cacheFolder() const { return data() + QStringLiteral("/signage_media_cache"); }
        [[nodiscard]] QString indexPath() const
        {
            return cacheFolder() + QStringLiteral("/cache_index.json");
        }

        void openCache(qint64 floorBytes, bool freeSpaceKnown = true)
        {
            disk = freeSpaceKnown ? std::make_unique<StorageDiskSpace>(data()) : nullptr;
            MediaCache::Sources sources;
            const QString base = simulator.baseUrlText();
            sources.serverBaseUrl = [base] { return base; };
            sources.freeMegabytes = [this] { return disk ? disk->freeMegabytes() : std::nullopt; };
            cache = std::make_unique<MediaCache>(clock, std::move(sources));
            cache->setStorageLocations({data(), volume.path() + QStringLiteral("/cache")});
            cache->setDownloadLimits({64 * 1024 * 1024, floorBytes});
            cache->ensureReady();
        }

        // The fetch's file, or nothing; the pauses between downloads pass on the clock.
        std::optional<QString> fetch(const QString& address, bool isImage = false)
        {
            std::optional<std::optional<QString>> result;
            QObject guard;
            QObject::connect(cache->fetchMedia(address, false, isImage), &MediaFetch::finished, &guard,
                             [&result](const std::optional<QString>& file) { result = file; });
            QElapsedTimer elapsed;
            elapsed.start();
            while (!result && elapsed.elapsed() < 10000) {
                if (cache->isPausing())
                    clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
                else
                    QTest::qWait(1);
            }
            return result ? *result : std::nullopt;
        }

        [[nodiscard]] QStringList leftovers() const
        {
            return QDir(cacheFolder())
                .entryList({QStringLiteral("*.tmp"), QStringLiteral("cache_index.json.*")},
                           QDir::Files | QDir::Hidden);
        }
    };

private slots:
    void failedWritesForLackOfSpaceLoseNothing_data()
    {
        QTest::addColumn<QString>("what");         // "download" or "index write"
        QTest::addColumn<bool>("freeSpaceKnown");  // the platform can tell the free space
        QTest::addColumn<bool>("lengthAnnounced"); // the media answer has a Content-Length
        QTest::addColumn<qint64>("floorBytes");    // the free-space floor of the cache
        QTest::addColumn<QString>("expectedLine"); // the one line the failure logs

        QTest::newRow("a download runs out of space")
            << QStringLiteral("download") << false << false << qint64(0)
            << QStringLiteral("No space left on device");
        QTest::newRow("an announced length that does not fit is refused before writing")
            << QStringLiteral("download") << true << true << qint64(0)
            << QStringLiteral("Not enough free space for 1048576 bytes");
        QTest::newRow("the floor stops a download before the disk is full")
            << QStringLiteral("download") << true << false << qint64(64 * 1024)
            << QStringLiteral("would fall below its floor of 65536 bytes");
        QTest::newRow("the index write runs out of space")
            << QStringLiteral("index write") << true << true << qint64(0)
            << QStringLiteral("Error saving index");
    }
    void failedWritesForLackOfSpaceLoseNothing()
    {
        QFETCH(QString, what);
        QFETCH(bool, freeSpaceKnown);
        QFETCH(bool, lengthAnnounced);
        QFETCH(qint64, floorBytes);
        QFETCH(QString, expectedLine);
        Rig r(4 * 1024 * 1024);
        if (!r.volume.isMounted())
            QSKIP(qPrintable(r.volume.reason()));
        QVERIFY(r.simulator.start());

        // A paired display: its preferences, its credentials and one video cached under an index that is
        // large (long addresses), so rewriting it needs more room than a small picture does.
        const QString prefsPath = r.config() + QStringLiteral("/preferences.json");
        {
            JsonFilePreferenceStore preferences(prefsPath);
            preferences.setValue(QStringLiteral("server_base_url"), r.simulator.baseUrlText());
            preferences.setValue(QStringLiteral("app_volume_level"), 0.5);
            QVERIFY(preferences.flush());
        }
        CredentialFileStore credentials(r.config() + QStringLiteral("/credentials"));
        bool written = false;
        QObject context;
        credentials.write(QStringLiteral("device_sanctum_token"), QStringLiteral("tok-disk-full"), &context,
                          [&written](bool ok) { written = ok; });
        QTRY_VERIFY(written);
        r.openCache(floorBytes, freeSpaceKnown);
        r.simulator.addFile(QStringLiteral("/media/old.mp4"), body(40000, 'o'), "video/mp4");
        const QString old = r.url(QStringLiteral("/media/old.mp4"));
        const std::optional<QString> oldFile = r.fetch(old);
        QVERIFY(oldFile);
        const QString padding(2000, u'p');
        for (int i = 0; i < 150; ++i) {
            const QString key =
                r.url(QStringLiteral("/media/") + padding + QString::number(i) + QStringLiteral(".png"));
            QFile picture(r.cacheFolder() + u'/' + cacheFileName(key, true));
            QVERIFY(picture.open(QIODevice::WriteOnly) && picture.write(body(100, 'i')) == 100);
            picture.close();
            QVERIFY(r.cache->findCachedFile(key, true));
        }
        processEventsUntilIdle(); // the probe saves the index from the event loop
        const QByteArray indexBefore = readFile(r.indexPath());
        QVERIFY(indexBefore.size() > 250 * 1024);
        const QByteArray prefsBefore = readFile(prefsPath);
        const QByteArray credentialsBefore = readFile(credentials.filePath());

        // The disk fills up (the OS, another program's logs ...).
        const bool indexWrite = what == u"index write";
        QVERIFY(r.volume.fillLeaving(indexWrite ? 120 * 1024 : 200 * 1024));
        r.log.clear();
        const QString address =
            indexWrite ? r.url(QStringLiteral("/media/new.png")) : r.url(QStringLiteral("/media/new.mp4"));
        SimulatedResponse video = SimulatedResponse::raw(200, "video/mp4", body(1024 * 1024, 'n'));
        video.chunked = !lengthAnnounced;
        r.simulator.setRoute("GET", QStringLiteral("/media/new.mp4"), video);
        r.simulator.addFile(QStringLiteral("/media/new.png"), body(8000, 'n'), "image/png");
        const std::optional<QString> file = r.fetch(address, indexWrite);

        // Whatever ran out of space: one line, no partial file, the old index and the other files as
        // they were.
        const QStringList lines = r.log.linesContaining(QStringLiteral("[MediaCache V2]"));
        const QStringList failures = lines.filter(QRegularExpression(QStringLiteral("failed|Error")));
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.constFirst().contains(expectedLine), qPrintable(failures.constFirst()));
        QCOMPARE(r.leftovers(), QStringList());
        QCOMPARE(readFile(r.indexPath()), indexBefore);
        QCOMPARE(readFile(prefsPath), prefsBefore);
        QCOMPARE(readFile(credentials.filePath()), credentialsBefore);
        if (indexWrite) {
            // The picture itself fitted and is whole; it is found again even without its index entry.
            QVERIFY(file);
            QCOMPARE(readFile(*file), body(8000, 'n'));
        } else {
            QCOMPARE(file, std::nullopt);
            QVERIFY(QDir(r.cacheFolder()).entryList({QStringLiteral("*new*")}).isEmpty());
        }
        QCOMPARE(r.cache->findCachedFile(old), oldFile);
        QCOMPARE(readFile(*oldFile), body(40000, 'o'));

        // Other writes that fail on the full disk leave their files as they were.
        {
            JsonFilePreferenceStore preferences(prefsPath);
            preferences.setValue(QStringLiteral("app_volume_level"), 0.25);
            preferences.setValue(QStringLiteral("padding"), QString(300 * 1024, u'x'));
            QVERIFY(!preferences.flush());
        }
        QVERIFY(readFile(prefsPath) == prefsBefore);
        std::optional<bool> pinWritten;
        credentials.write(QStringLiteral("device_admin_security_pin"), QString(300 * 1024, u'7'), &context,
                          [&pinWritten](bool ok) { pinWritten = ok; });
        QTRY_VERIFY(pinWritten.has_value());
        QVERIFY(!*pinWritten);
        QVERIFY(readFile(credentials.filePath()) == credentialsBefore);

        // After a restart, once space is back, the cache opens with its old index and downloads again.
        r.volume.drain();
        r.log.clear();
        r.openCache(floorBytes, freeSpaceKnown);
        QVERIFY(!r.log.anyContains(QStringLiteral("Error loading index")));
        QCOMPARE(r.cache->findCachedFile(old), oldFile);
        const std::optional<QString> again = r.fetch(address, indexWrite);
        QVERIFY(again);
    }
};

QTEST_GUILESS_MAIN(TestCacheDiskFull)
#include "tst_cache_disk_full.moc"
