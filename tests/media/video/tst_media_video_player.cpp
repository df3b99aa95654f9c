// The real players on QtMultimedia with the generated clips (scripts/make-test-videos.sh): good files
// and streams open, bad ones fail with the views' log lines and leave nothing behind, a body that is no
// video fails by its own error, a server that holds the video back is ended by the open time-out, a
// short clip reports its end once and keeps looping, and a prepared player shows its first picture at
// once.
#include "EventLoopIdle.h"
#include "LogCapture.h"
#include "VideoTestRig.h"
#include "media/video/MediaVideoPlayer.h"
#include "media/video/MediaVideoPlayerFactory.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

Q_DECLARE_METATYPE(SimulatedResponse)

namespace {
constexpr int kOpenTimeoutMs = 20000;

QString videoDir()
{
    return qEnvironmentVariable("VELQUOR_TEST_VIDEOS");
}

QString clip(const QString& name)
{
    return QDir(videoDir()).filePath(name);
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(0);
}

// Waits for a log line while the cache's clock moves on (its pause between downloads). A backend that
// never answers is ended by the players' open time-out, on their own clock.
bool waitForLine(const LogCapture& log, const QString& text, VideoTestRig& rig, ManualClock& playerClock)
{
    for (int i = 0; i < 200 && !log.anyContains(text); ++i) {
        rig.platform.clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
        QTest::qWait(50);
    }
    // A pipeline that neither opens nor fails is ended by the player's own time-out; the player may
    // only be created once the cache has answered, so give the time-out a few chances.
    for (int attempt = 0; attempt < 3 && !log.anyContains(text); ++attempt) {
        playerClock.advanceBy(MediaVideoPlayer::kInitializeTimeoutMs);
        (void)QTest::qWaitFor([&] { return log.anyContains(text); }, 3000);
    }
    return log.anyContains(text);
}
} // namespace

class TestMediaVideoPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (videoDir().isEmpty() || !QFile::exists(clip(QStringLiteral("clip-720p.mp4"))))
            QSKIP("VELQUOR_TEST_VIDEOS does not name the generated clips (scripts/make-test-videos.sh)");
    }

    void cleanup()
    {
        flushDeletes();
        QTRY_COMPARE(VideoPlayer::liveCount(), 0);
    }

    void goodVideosOpen_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide file") << QStringLiteral("file") << QStringLiteral("clip-720p.mp4")
                                   << QSize(1280, 720);
        QTest::newRow("portrait file")
            << QStringLiteral("file") << QStringLiteral("clip-portrait.mp4") << QSize(720, 1280);
        QTest::newRow("mp4 over http")
            << QStringLiteral("http") << QStringLiteral("clip-480p.mp4") << QSize(854, 480);
        QTest::newRow("hls stream over http")
            << QStringLiteral("http") << QStringLiteral("live/index.m3u8") << QSize(1280, 720);
    }
    void goodVideosOpen()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        VideoTestRig rig;
        rig.simulator.setMediaDirectory(videoDir());
        MediaVideoPlayerFactory factory(rig.platform.clock);
        QObject owner;
        VideoPlayer* player = where == QStringLiteral("file")
                                  ? factory.createFilePlayer(clip(name), &owner)
                                  : factory.createNetworkPlayer(QUrl(rig.mediaUrl(name)), &owner);
        QSignalSpy opened(player, &VideoPlayer::initializeFinished);
        player->initialize();
        QVERIFY(opened.wait(kOpenTimeoutMs));
        QCOMPARE(opened.first().first().toString(), QString());
        QVERIFY(player->isInitialized());
        QTRY_VERIFY_WITH_TIMEOUT(player->durationMs() > 1000, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(player->naturalSize(), size, 5000);
    }

    void badVideoLeavesTheViewBlack_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::newRow("404 from the server") << QStringLiteral("http:/media/missing.mp4");
        QTest::newRow("not a video") << QStringLiteral("bad-not-video.mp4");
        QTest::newRow("truncated file") << QStringLiteral("bad-truncated.mp4");
        QTest::newRow("unsupported codec") << QStringLiteral("bad-unknown-codec.mp4");
        QTest::newRow("text served as a video") << QStringLiteral("http:/media/bad-not-video.mp4");
    }
    void badVideoLeavesTheViewBlack()
    {
        QFETCH(QString, reference);
        LogCapture log;
        VideoTestRig rig(&m_factoryHolder.emplace(m_clock));
        rig.simulator.setMediaDirectory(videoDir());
        const bool overHttp = reference.startsWith(QStringLiteral("http:"));
        const QString url = overHttp ? rig.mediaUrl(reference.mid(QStringLiteral("http:/media/").size()))
                                     : rig.mediaUrl(QStringLiteral("cached-") + reference);
        if (!overHttp) {
            QFile bad(clip(reference));
            QVERIFY(bad.open(QIODevice::ReadOnly));
            rig.placeInCache(url, bad.readAll());
        }
        int ends = 0;
        {
            auto view = rig.makeView(url, true, [&] { ++ends; });
            const QString line = QStringLiteral("[SingleMedia] Error initializing video controller: ");
            QVERIFY(waitForLine(log, line, rig, m_clock));
            const QString logged = log.linesContaining(line).first();
            QVERIFY2(logged.endsWith(QStringLiteral(" (URL: ") + url + QStringLiteral(")")),
                     qPrintable(logged));
            QVERIFY2(logged.size() > line.size() + url.size() + 8, qPrintable(logged)); // names the error
            QVERIFY(!view->showsVideo());
            QVERIFY(!view->isReady());
            QVERIFY(!view->currentPlayer());
            // A stream that failed is tried once more from the copy the cache kept of it, if it kept
            // one (text under a video type is no page it could tell apart); that fails the same way.
            for (int i = 0; i < 200 && rig.cache->isWorkerRunning(); ++i) {
                rig.platform.clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
                QTest::qWait(10);
            }
            const int attempts = overHttp && rig.cache->findCachedFile(url) ? 2 : 1;
            QTRY_COMPARE_WITH_TIMEOUT(log.linesContaining(line).size(), attempts, kOpenTimeoutMs);
            QTest::qWait(200);
            QCOMPARE(ends, 0);
            QCOMPARE(log.linesContaining(line).size(), attempts);
            QVERIFY(!view->isReady());
        }
        // The preloader skips it the same way.
        log.clear();
        rig.preload->prepare(url);
        const bool skipped =
            waitForLine(log, QStringLiteral("[VideoPreload] Note: preload skipped for ") + url, rig, m_clock);
        QVERIFY2(skipped, qPrintable(log.lines().join(QLatin1Char('\n'))));
        QVERIFY(rig.preload->preparedKeys().isEmpty());
        flushDeletes();
        QTRY_COMPARE(VideoPlayer::liveCount(), 0);
    }

    // What a web server may send for a video address that is no video: the player fails to open, by the
    // backend's own error and not by the time-out, however early the download buffer reports full.
    void networkBodyThatIsNoVideoFailsToOpen_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        const QByteArray text("this is a text file, not a video\n");
        QTest::newRow("short text") << QByteArray("video/mp4") << text.repeated(10);
        QTest::newRow("64 KiB of text") << QByteArray("video/mp4") << text.repeated(2000);
        QTest::newRow("html error page")
            << QByteArray("text/html; charset=utf-8")
            << QByteArray("<!DOCTYPE html><html><body><h1>Service unavailable</h1></body></html>");
        QTest::newRow("64 KiB of zeros") << QByteArray("video/mp4") << QByteArray(65536, '\0');
        QTest::newRow("empty body") << QByteArray("video/mp4") << QByteArray();
    }
    void networkBodyThatIsNoVideoFailsToOpen()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        simulator.addFile(QStringLiteral("/media/no-video.mp4"), body, contentType);
        ManualClock clock;
        MediaVideoPlayerFactory factory(clock);
        QObject owner;
        VideoPlayer* player =
            factory.createNetworkPlayer(simulator.url(QStringLiteral("/media/no-video.mp4")), &owner);
        QSignalSpy opened(player, &VideoPlayer::initializeFinished);
        player->initialize();
        QVERIFY(opened.wait(kOpenTimeoutMs));
        QCOMPARE(opened.size(), 1);
        const QString error = opened.first().first().toString();
        QVERIFY2(!error.isEmpty(), "a body that is no video was taken for an open video");
        QVERIFY2(!error.contains(QStringLiteral("did not open within")), qPrintable(error));
        QVERIFY(!player->isInitialized());
        QCOMPARE(clock.activeTimerCount(), 0);
        player->release();
        flushDeletes();
        QCOMPARE(VideoPlayer::liveCount(), 0);
    }

    // A server that accepts the request and then holds back the video keeps the backend loading for
    // ever; the open time-out on the player's clock ends it, and the player goes away when released.
    void openThatNeverCompletesTimesOut_data()
    {
        QTest::addColumn<SimulatedResponse>("response");
        QTest::newRow("no answer at all") << SimulatedResponse::silence();
        QFile source(clip(QStringLiteral("clip-720p.mp4")));
        const QByteArray bytes = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
        SimulatedResponse firstByte = SimulatedResponse::raw(200, "video/mp4", bytes);
        firstByte.stallAfterBodyBytes = 1;
        firstByte.delayMidBodyMs = -1;
        QTest::newRow("headers and one byte, then nothing") << firstByte;
        SimulatedResponse start = firstByte;
        start.stallAfterBodyBytes = 2048; // the file type and part of the index, no picture
        QTest::newRow("the start of a clip, then nothing") << start;
    }
    void openThatNeverCompletesTimesOut()
    {
        QFETCH(SimulatedResponse, response);
        const QString path = QStringLiteral("/media/held-back.mp4");
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        simulator.setRoute("GET", path, response);
        ManualClock clock;
        MediaVideoPlayerFactory factory(clock);
        QObject owner;
        VideoPlayer* player = factory.createNetworkPlayer(simulator.url(path), &owner);
        QSignalSpy opened(player, &VideoPlayer::initializeFinished);
        player->initialize();
        QTRY_VERIFY_WITH_TIMEOUT(simulator.requestCount(path) > 0, kOpenTimeoutMs);
        // Everything the server sends is out of its socket (on loopback: in the backend's), and the
        // server has stopped.
        QTRY_VERIFY_WITH_TIMEOUT(simulator.waitingConnectionCount() > 0, kOpenTimeoutMs);

        clock.advanceBy(MediaVideoPlayer::kInitializeTimeoutMs - 1);
        processEventsUntilIdle();
        QVERIFY2(opened.isEmpty(),
                 qPrintable(opened.isEmpty() ? QString() : opened.first().first().toString()));
        clock.advanceBy(1);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), QStringLiteral("the video did not open within 30 s"));
        QVERIFY(!player->isInitialized());
        player->release();
        flushDeletes();
        QCOMPARE(VideoPlayer::liveCount(), 0);
    }

    void shortClipEndsOnceAndLoops()
    {
        LogCapture log;
        VideoTestRig rig(&m_factoryHolder.emplace(m_clock));
        const QString url = rig.mediaUrl(QStringLiteral("four-seconds.mp4"));
        QFile source(clip(QStringLiteral("clip-1080p-c.mp4")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        rig.placeInCache(url, source.readAll());
        QList<qint64> endedAt;
        std::unique_ptr<SingleMedia> view;
        view = rig.makeView(url, true, [&] { endedAt.append(view->currentPlayer()->positionMs()); });
        QVERIFY(log.anyContains(QStringLiteral("[SingleMedia] Playing video locally from cache: ")));
        QTRY_VERIFY_WITH_TIMEOUT(view->isReady(), kOpenTimeoutMs);
        VideoPlayer* player = view->currentPlayer();
        QVERIFY(player->isLooping());
        QTRY_VERIFY_WITH_TIMEOUT(!endedAt.isEmpty(), 10000);
        const qint64 duration = player->durationMs();
        // Positions arrive every 100 ms or so; the report comes with the first one past duration - 250.
        QVERIFY2(endedAt.first() >= duration - 250 && endedAt.first() <= duration,
                 qPrintable(QString::number(endedAt.first())));
        // Past the loop it plays on from the start and does not report again.
        QTRY_VERIFY_WITH_TIMEOUT(player->positionMs() > 200 && player->positionMs() < duration - 500, 10000);
        QVERIFY(player->isPlaying());
        QCOMPARE(endedAt.size(), 1);
    }

    // A server that cannot seek and a clip whose index is at its end: the stream cannot be opened, the
    // cache's download of the same address a moment later can. The view plays that file, although it
    // never comes round again (a playlist of one video keeps its view).
    void aStreamThatCannotSeekPlaysItsFileOnceCached()
    {
        LogCapture log;
        VideoTestRig rig(&m_factoryHolder.emplace(m_clock));
        rig.simulator.setRangeRequests(false);
        QFile source(clip(QStringLiteral("clip-index-last-large.mp4")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        rig.simulator.addFile(QStringLiteral("/media/unseekable.mp4"), source.readAll(), "video/mp4");
        const QString url = rig.mediaUrl(QStringLiteral("unseekable.mp4"));

        auto view = rig.makeView(url);
        const QString failed = QStringLiteral("[SingleMedia] Error initializing video controller: ");
        QVERIFY(waitForLine(log, failed, rig, m_clock));
        QVERIFY2(log.linesContaining(failed).first().contains(QStringLiteral("seek")),
                 qPrintable(log.linesContaining(failed).first()));
        QVERIFY(waitForLine(log, QStringLiteral("[MediaCache V2] Cached successfully: "), rig, m_clock));

        QTRY_VERIFY_WITH_TIMEOUT(view->isReady(), kOpenTimeoutMs);
        QCOMPARE(log.linesContaining(QStringLiteral("[SingleMedia] Playing video locally from cache: ") +
                                     *rig.cache->findCachedFile(url))
                     .size(),
                 1);
        QVERIFY(view->showsVideo());
        QTRY_VERIFY_WITH_TIMEOUT(view->currentPlayer()->positionMs() > 500, 10000);
        QCOMPARE(log.linesContaining(failed).size(), 1);
    }

    void preparedPlayerShowsItsFirstPictureAtOnce()
    {
        VideoTestRig rig(&m_factoryHolder.emplace(m_clock));
        const QString url = rig.mediaUrl(QStringLiteral("prepared.mp4"));
        QFile source(clip(QStringLiteral("clip-720p.mp4")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        rig.placeInCache(url, source.readAll());
        rig.preload->prepare(url);
        QTRY_COMPARE_WITH_TIMEOUT(rig.preload->preparedKeys(), QStringList{url}, kOpenTimeoutMs);
        // The paused pipeline hands its preroll picture to the player's own sink.
        const auto* prepared = rig.preload->findChild<MediaVideoPlayer*>();
        QVERIFY(prepared);
        const auto* ownSink = prepared->findChild<QVideoSink*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(ownSink);
        QTRY_VERIFY_WITH_TIMEOUT(ownSink->videoFrame().isValid(), kOpenTimeoutMs);

        QVideoSink sink;
        auto view = rig.makeView(url);
        QVERIFY(view->isReady());
        view->setVideoSink(&sink);
        QVERIFY(sink.videoFrame().isValid());
        QCOMPARE(sink.videoFrame().size(), QSize(1280, 720));
        QVERIFY(view->showsVideo());
        // And it goes on delivering while it plays.
        QSignalSpy frames(&sink, &QVideoSink::videoFrameChanged);
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() > 5, 10000);
    }

private:
    ManualClock m_clock;
    std::optional<MediaVideoPlayerFactory> m_factoryHolder;
};

QTEST_GUILESS_MAIN(TestMediaVideoPlayer)
#include "tst_media_video_player.moc"
