/*
 * Checks the numbers and Arabic lines that StorageFacts derives from a media cache fed by a
 * simulated server. The tests that need a cache build their own fixture, hand its cache, folders
 * and clock to a StorageFacts, then change the cache and read the same object again, so the facts
 * have to follow it. Progress depends on order: start the fetch, let a piece arrive, move the
 * clock, release more. The line formatter is static and is tested with plain byte counts.
 */
#include "MediaCacheFixture.h"
#include "screens/StorageFacts.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

const QString kVideo = u"/media/long.mp4"_s;
// Sizes inside Arabic text are isolated so they read left to right.
const QString kLri = QString(QChar(0x2066));
// Closes the isolate that kLri opens. The expected texts are compared character by character, so
// both invisible marks have to be there.
const QString kPdi = QString(QChar(0x2069));

} // namespace

// What the settings panel tells about storage: whether it can be written, what is cached, what is
// coming in.
class TestStorageFacts : public QObject {
    Q_OBJECT

private slots:
    void countsTheCachedFilesAndTheirSize()
    {
        MediaCacheFixture f;
        f.simulator.addFile(u"/media/a.png"_s, MediaCacheFixture::bytes(1048576), "image/png");
        f.simulator.addFile(u"/media/b.png"_s, MediaCacheFixture::bytes(524288), "image/png");
        StorageFacts facts(*f.cache, {f.dataFolder(), f.tempFolder()}, f.clock);
        QVERIFY(facts.isWritable());
        QCOMPARE(facts.storageText(), u"قابلة للكتابة"_s);
        QCOMPARE(facts.cachedText(), u"0 ملف • "_s + kLri + u"0.0 MB"_s + kPdi);

        QVERIFY(f.fetch(f.url(u"/media/a.png"_s)).has_value());
        QVERIFY(f.fetch(f.url(u"/media/b.png"_s)).has_value());
        QCOMPARE(facts.cachedFileCount(), 2);
        // 1048576 + 524288 = 1572864 bytes, which divided by 1048576 gives the 1.5 MB in the next
        // check.
        QCOMPARE(facts.cachedBytes(), 1572864);
        QCOMPARE(facts.cachedText(), u"2 ملف • "_s + kLri + u"1.5 MB"_s + kPdi);

        (void)f.cache->clearStorage();
        QCOMPARE(facts.cachedFileCount(), 0);
    }

    void showsTheDownloadInProgress()
    {
        MediaCacheFixture f;
        SimulatedResponse held = SimulatedResponse::raw(200, "video/mp4", QByteArray(4000000, 'v'));
        held.held = true;
        held.trickleChunkBytes = 1000000;
        f.simulator.setRoute("GET", kVideo, held);
        StorageFacts facts(*f.cache, {f.dataFolder(), f.tempFolder()}, f.clock);
        QSignalSpy changed(&facts, &StorageFacts::downloadChanged);
        QVERIFY(!facts.isDownloading());

        (void)f.cache->fetchMedia(f.url(kVideo));
        // The request has to reach the simulator before there is a piece to release, hence the
        // polling.
        QVERIFY(QTest::qWaitFor([&] { return f.simulator.releasePiece() > 0; }, 10000));
        QVERIFY(QTest::qWaitFor(
            [&] { return f.cache->currentDownload() && f.cache->currentDownload()->received > 0; }));
        // Moves the fixture's clock one redraw interval on before the second piece comes, so the
        // new count is due to be shown. Two pieces make 2000000 of 4000000 bytes: 50%, or 1.9 of
        // 3.8 MB.
        f.clock.advanceBy(StorageFacts::kRedrawMs);
        QVERIFY(f.simulator.releasePiece() > 0);
        QVERIFY(QTest::qWaitFor([&] { return facts.downloadText().contains(u"(50%)"_s); }, 10000));
        QVERIFY(facts.isDownloading());
        QCOMPARE(facts.downloadText(), u"long.mp4 — 1.9 / 3.8 MB (50%)"_s);

        // Hands out the remaining pieces; the short wait runs the event loop so that the cache can
        // take them in.
        while (f.simulator.releasePiece() > 0)
            QTest::qWait(10);
        QVERIFY(QTest::qWaitFor([&] { return !f.cache->currentDownload(); }, 10000));
        QVERIFY(f.cache->isCached(f.url(kVideo)));
        QVERIFY(!facts.isDownloading());
        QCOMPARE(facts.cachedFileCount(), 1);
    }

    void aFolderThatCannotBeWrittenIsSaid()
    {
        MediaCacheFixture f;
        // Root writes anywhere; a file where the data folder should be stops everyone alike.
        QFile blocker(f.dataFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StorageFacts facts(*f.cache, {f.dataFolder(), f.tempFolder()}, f.clock);
        QVERIFY(!facts.isWritable());
        QCOMPARE(facts.storageText(), u"تعذرت الكتابة، لا عرض دون اتصال: "_s + kLri + f.dataFolder() +
                                          u" (cannot be created)"_s + kPdi);
    }

    void theDownloadLineReadsLeftToRight_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<QString>("line");
        // 1572864 / 8388608 is 18.75%, and the line says 18%: the percentage is cut, not rounded.
        QTest::newRow("with a length")
            << qint64(1572864) << qint64(8388608) << u"clip.mp4 — 1.5 / 8.0 MB (18%)"_s;
        // An expected size of -1 stands for an unknown length, so both the total and the
        // percentage are left out.
        QTest::newRow("without") << qint64(1572864) << qint64(-1) << u"clip.mp4 — 1.5 MB"_s;
    }
    void theDownloadLineReadsLeftToRight()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, expected);
        QFETCH(QString, line);
        QCOMPARE(StorageFacts::downloadLine(u"http://s.test/media/clip.mp4"_s, received, expected), line);
    }
};

QTEST_GUILESS_MAIN(TestStorageFacts)
#include "tst_storage_facts.moc"
