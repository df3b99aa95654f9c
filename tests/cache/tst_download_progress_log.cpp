#include "MediaCacheFixture.h"
#include "cache/DownloadProgressLog.h"

using namespace Qt::StringLiterals;

namespace {

const QString kVideo = u"/media/long.mp4"_s;
constexpr qint64 kBytes = 2000000;
constexpr int kPiece = int(kBytes / 20);

// A video of 20 pieces of 5 % each, sent one at a time on the test's word.
void serveHeld(ManagementSimulator& simulator, bool announceLength)
{
    SimulatedResponse held = SimulatedResponse::raw(200, "video/mp4", QByteArray(kBytes, 'v'));
    held.held = true;
    held.trickleChunkBytes = kPiece;
    held.chunked = !announceLength;
    simulator.setRoute("GET", kVideo, held);
}

// Releases one more piece and waits until the cache has stored it.
bool nextPiece(MediaCacheFixture& f, qint64 expectedBytes)
{
    // The request may still be on its way: the first piece goes once it has arrived.
    if (!QTest::qWaitFor([&] { return f.simulator.releasePiece() > 0; }, 10000))
        return false;
    return QTest::qWaitFor(
        [&] {
            const auto progress = f.cache->currentDownload();
            return progress && progress->received >= expectedBytes;
        },
        10000);
}

} // namespace

// The progress lines of long downloads: none for a short one, then one per tenth or per 30 s at most.
class TestDownloadProgressLog : public QObject {
    Q_OBJECT

private slots:
    void aLongDownloadWritesALinePerTenth()
    {
        MediaCacheFixture f;
        serveHeld(f.simulator, true);
        DownloadProgressLog progress(*f.cache, f.clock);
        MediaFetch* fetch = f.cache->fetchMedia(f.url(kVideo));
        const qint64 piece = kPiece;
        QVERIFY(nextPiece(f, piece));
        // Short so far: nothing.
        QCOMPARE(f.log.linesContaining(u"Downloading "_s).size(), 0);
        f.clock.advanceBy(DownloadProgressLog::kLongAfterMs);
        for (int i = 2; i <= 19; ++i)
            QVERIFY(nextPiece(f, piece * i));
        const QStringList lines = f.log.linesContaining(u"[MediaCache V2] Downloading "_s);
        // The first line at once (10 %), then 20 % ... 90 %: never two in one tenth.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.first(),
                 u"[MediaCache V2] Downloading "_s + f.url(kVideo) + u": 0.2 of 1.9 MB (10%)"_s);
        QCOMPARE(lines.last(),
                 u"[MediaCache V2] Downloading "_s + f.url(kVideo) + u": 1.7 of 1.9 MB (90%)"_s);
        f.simulator.releasePiece();
        QVERIFY(f.await(fetch).has_value());
    }

    void withoutALengthAReminderEveryThirtySeconds()
    {
        MediaCacheFixture f;
        serveHeld(f.simulator, false);
        DownloadProgressLog progress(*f.cache, f.clock);
        (void)f.cache->fetchMedia(f.url(kVideo));
        const qint64 piece = kPiece;
        f.clock.advanceBy(DownloadProgressLog::kLongAfterMs);
        QVERIFY(nextPiece(f, piece));
        QVERIFY(nextPiece(f, piece * 2));
        f.clock.advanceBy(DownloadProgressLog::kReminderMs - 1);
        QVERIFY(nextPiece(f, piece * 3));
        f.clock.advanceBy(1);
        QVERIFY(nextPiece(f, piece * 4));
        const QStringList lines = f.log.linesContaining(u"[MediaCache V2] Downloading "_s);
        QCOMPARE(lines, (QStringList{u"[MediaCache V2] Downloading "_s + f.url(kVideo) + u": 0.1 MB"_s,
                                     u"[MediaCache V2] Downloading "_s + f.url(kVideo) + u": 0.4 MB"_s}));
    }

    // A long download set aside for the files behind it goes on, and so do its lines: the picture that
    // starts meanwhile does not take its place.
    void aDownloadSetAsideKeepsItsLines()
    {
        MediaCacheFixture f;
        serveHeld(f.simulator, true);
        const QString picture = f.url(u"/media/a.png"_s);
        f.simulator.addFile(u"/media/a.png"_s, MediaCacheFixture::bytes(300000), "image/png");
        DownloadProgressLog progress(*f.cache, f.clock);
        MediaFetch* video = f.cache->fetchMedia(f.url(kVideo));
        QVERIFY(nextPiece(f, kPiece));
        MediaFetch* behind = f.cache->fetchMedia(picture, false, true);
        f.clock.advanceBy(MediaCache::kSetAsideAfterMs);
        QCOMPARE(f.cache->setAsideKeys(), QStringList{f.url(kVideo)});
        f.clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
        const auto pictureFile = f.await(behind);
        QVERIFY(pictureFile && pictureFile->has_value());

        f.clock.advanceBy(DownloadProgressLog::kLongAfterMs);
        for (int i = 2; i <= 4; ++i)
            QVERIFY(nextPiece(f, qint64(kPiece) * i));
        const QStringList lines = f.log.linesContaining(u"[MediaCache V2] Downloading "_s);
        QCOMPARE(lines, (QStringList{
                            u"[MediaCache V2] Downloading "_s + f.url(kVideo) + u": 0.2 of 1.9 MB (10%)"_s,
                            u"[MediaCache V2] Downloading "_s + f.url(kVideo) + u": 0.4 of 1.9 MB (20%)"_s}));
        for (int i = 5; i <= 20; ++i)
            f.simulator.releasePiece();
        QVERIFY(f.await(video).has_value());
    }

    void aShortDownloadWritesNone()
    {
        MediaCacheFixture f;
        f.simulator.addFile(u"/media/a.png"_s, MediaCacheFixture::bytes(300000), "image/png");
        DownloadProgressLog progress(*f.cache, f.clock);
        QVERIFY(f.fetch(f.url(u"/media/a.png"_s)).has_value());
        QCOMPARE(f.log.linesContaining(u"Downloading "_s).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDownloadProgressLog)
#include "tst_download_progress_log.moc"
